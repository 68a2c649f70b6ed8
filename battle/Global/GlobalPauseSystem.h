// Keeps the battle clocks, turns the one-shot pause and unpause requests into sweeps over the
// animated entities, and runs the monsters-only freeze down, telling the hero's skills when it
// ends. Main thread; keeps running while the battle is paused (only the clocks hold).
#pragma once

#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Creature/CreatureFps.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"

namespace battle {

class GlobalPauseSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void PauseSweep();
    void UnpauseSweep(bool inMonsterPause);
    void FreezeMonsters();
    void RestoreMonsters();

    // A: non-creature animations; B: creature animations; C: moving things; D: non-monster
    // animations; E: creatures; F: monsters.
    platform::ecs::EntityQuery<MaterialFpsFactor> NonCreatures_;
    platform::ecs::EntityQuery<MaterialFpsFactor, CreatureFps> CreatureAnimations_;
    platform::ecs::EntityQuery<CreatureMove> Movers_;
    platform::ecs::EntityQuery<MaterialFpsFactor> NonMonsters_;
    platform::ecs::EntityQuery<const CreatureTag, MaterialFpsFactor, CreatureFps> Creatures_;
    platform::ecs::EntityQuery<const CreatureTag, MaterialFpsFactor, CreatureFps> Monsters_;
    RuleLookups Rules_;  // the hero's skill list and the skills' tags, for the trigger delivery
};

}  // namespace battle
