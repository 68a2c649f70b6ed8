// Poses every attachment from its parent each frame: the parent's x/y plus the unrotated offset,
// depth from the child's own class plus the offset's z (a shadow: just behind its owner, plus the
// offset's z), the parent's scale times the local factor, and parent x local rotation. A child
// whose parent is gone is unlinked and queued for destruction. Parents are read as they were before
// this update, so a grandchild lags one frame. Runs while paused.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/Common/EntityType.h"
#include "battle/Common/XLocal.h"
#include "battle/Common/XParent.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class XLocalSyncSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const EntityType, const XParent, const XLocal> Children_;
    // The same attachments with their own transform in the query: when that is all of them, both
    // queries list the same rows in the same order, and the poses are written without a look-up.
    platform::ecs::EntityQuery<platform::ecs::EntityTransform, const EntityType, const XParent, const XLocal> Posed_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
    platform::ecs::ComponentLookup<EntityType> Types_;
    platform::ecs::ComponentLookup<XParent> Linked_;
    platform::ecs::ComponentLookup<platform::ecs::Parent> EngineParented_;
    // The poses of one update, by index in the query, written once every parent was read; or, on
    // one thread while each pose is written as it is made, the poses they replaced.
    struct Pose {
        platform::ecs::EntityTransform Value;
        bool Placed = false;
    };
    std::vector<Pose> Poses_;
};

}  // namespace battle
