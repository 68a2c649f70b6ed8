// Late-phase pruning of the parents' XChild lists: entries whose entity is gone are removed and an
// emptied list is disabled until a new child is bound. Runs while paused.
#pragma once

#include "battle/Common/XChild.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class XChildSync : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<XChild>> Parents_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
};

}  // namespace battle
