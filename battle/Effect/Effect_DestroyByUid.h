// Late in the frame, ends the child effects whose uids a creature has listed on its enabled
// DestroyEffectChild. The list is walked from its newest entry back; each entry takes the last
// child in XChild whose EffectProperties carries that (non-zero) uid, queues it on
// EntityDestroyBuffer and leaves the list. One entry ends at most one effect. An entry without a
// match stays, since its effect may not have been made yet; to keep a long-lived creature's list
// bounded only the newest MaxEntries survive the walk. An emptied list is disabled. Runs while
// paused.
#pragma once

#include <cstdint>

#include "battle/Common/XChild.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Effect/EffectProperties.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/System.h"

namespace battle {

class Effect_DestroyByUid : public platform::ecs::SystemBase {
public:
    static constexpr int32_t MaxEntries = 64;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<DestroyEffectChild>> Owners_;
    platform::ecs::BufferLookup<XChild> Children_;
    platform::ecs::ComponentLookup<EffectProperties> Effects_;
};

}  // namespace battle
