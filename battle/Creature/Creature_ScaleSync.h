// Keeps a creature's uniform size in step with its base size, its size buffs and the pop of a
// knock-back slide. It also runs while the battle is paused, so a size change arriving then still
// shows; a change inside the dead band is not written, so still creatures are not marked changed.
#pragma once

#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureRepelPosition.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Transforms.h"
#include "platform/ecs/System.h"

namespace battle {

class Creature_ScaleSync : public platform::ecs::SystemBase {
public:
    static constexpr float DeadBand = 0.01f;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const CreatureTag, platform::ecs::EntityTransform> Creatures_;
    RuleLookups Rules_;
    platform::ecs::ComponentLookup<CreatureRepelPosition> Slides_;
};

}  // namespace battle
