// Builds the queued visual effects, newest first. The only factory that waits while the battle
// is paused: its requests keep their places until the first unpaused frame. A delayed request
// stays queued until the battle clock has run its delay since it was asked for; a request whose
// owner died, or already asked for that effect to go, is dropped. Main thread.
#pragma once

#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Creature/InDeadTag.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

struct EffectCreateBuffer;

class FactoryEffectSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // True for a request that is removed without an effect.
    bool IsDropped(const EffectCreateBuffer& request) const;

    platform::ecs::ComponentLookup<CreatureTag> CreatureTags_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
    platform::ecs::BufferLookup<DestroyEffectChild> DestroyChildren_;
};

}  // namespace battle
