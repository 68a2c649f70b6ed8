// Picks, every frame afresh, what each monster and servant is after: monsters a taunt point or the
// hero, servants walking straight at enemies the nearest enemy within 10. Writes MonsterTarget in
// place from a parallel job; no memory, no threat table.
#pragma once

#include "battle/Creature/CreatureForceTargetTag.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Monster/MonsterMove.h"
#include "battle/Monster/MonsterTarget.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class MonsterHatredSystem : public platform::ecs::SystemBase {
public:
    // How far a servant looks for an enemy.
    static constexpr float ServantSearchRadius = 10;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<MonsterTarget, const CreatureProperties> Creatures_;
    platform::ecs::ComponentLookup<CreatureTag> Tags_;
    platform::ecs::ComponentLookup<InDeadTag> Deads_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
    platform::ecs::ComponentLookup<CreatureForceTargetTag> ForceTargets_;
    platform::ecs::ComponentLookup<MonsterMove> Moves_;
    platform::ecs::ComponentLookup<DisableAutoTargetTag> AutoTargetBans_;
};

}  // namespace battle
