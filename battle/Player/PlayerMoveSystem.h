// Turns the move input into one obstacle-aware step of the local hero each frame, with its speed,
// walking flag and facing, the distance count of the movement trigger and the mission's wind.
// Main thread; does nothing while the battle is paused.
#pragma once

#include <optional>

#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Player/InputProperties.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class PlayerMoveSystem : public platform::ecs::SystemBase {
public:
    static constexpr float ObstacleSkin = 0.2f;

    // The unit step direction and the deflection of an input that asks for a step; empty when it
    // asks for none. The stick is outside input: anything not finite counts as no step, and the
    // deflection is held to [0, 1].
    struct Step {
        platform::engine::float3 Direction;
        float Percent = 0;
    };
    static std::optional<Step> StepOf(const InputProperties& input);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InDashingTag> Dashing_;
    platform::ecs::ComponentLookup<InFreezeTag> Frozen_;
    platform::ecs::ComponentLookup<DisableMoveTag> Locked_;
    platform::ecs::ComponentLookup<InBornTag> Born_;
    RuleLookups Rules_;
};

}  // namespace battle
