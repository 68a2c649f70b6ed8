// Enters and leaves the freeze state (freeze, paralysis, stun) on the buff life cycle's one-shot
// requests. A freeze makes the body a hundred times heavier; every kind stops the body and the
// frame animation (not during the birth animation, which owns the animation speed). Both passes
// read the enable bits as they stood when the update began: the enter pass's changes are played
// back with the command buffer at its end, so a remove request written together with the first
// enter request takes effect one frame later.
#pragma once

#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Creature/CreatureFps.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/EnterFreezeTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Creature/RemoveFreezeTag.h"
#include "platform/physics/BodyComponents.h"

namespace battle {

class Creature_Freeze : public CreatureSystem {
public:
    // Inverse mass of a frozen body: a mass of 100.
    static constexpr float FrozenInverseMass = 0.01f;

protected:
    void OnCreate() override;
    bool Idle() override { return Enter_.IsEmpty() && Remove_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    void StopBody(platform::ecs::Entity e) const;

    platform::ecs::EntityQuery<const EnterFreezeTag, const CreatureProperties, CreatureFps> Enter_;
    platform::ecs::EntityQuery<const InFreezeTag, const CreatureProperties, CreatureFps> Remove_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InBornTag> Born_;
    platform::ecs::ComponentLookup<MaterialFpsFactor> Fps_;
    platform::ecs::ComponentLookup<platform::physics::BodyMass> Masses_;
    platform::ecs::ComponentLookup<platform::physics::BodyVelocity> Velocities_;
};

}  // namespace battle
