// Drains the monster death events: the living-boss count and the boss bar, the boss death event
// for the scripts, the kill count per monster kind, the spawn records' living counts, and the
// removal of a finished spawn record together with the monsters that depend on it. Main thread;
// keeps running while the battle is paused.
#pragma once

#include "battle/Creature/EnterDieTag.h"
#include "battle/Monster/MonsterDestroyBySpawnPointId.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "platform/ecs/System.h"

namespace battle {

class MonsterDieEventSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<SpawnMonsterProperties> SpawnPoints_;
    platform::ecs::EntityQuery<MonsterDestroyBySpawnPointId> Dependents_;
};

}  // namespace battle
