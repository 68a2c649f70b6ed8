// Builds what the battle asks for outside the spawn timeline, in one update and this order: the
// clear-monsters sweep a timeline boss asked for, then monsters, summons, formations, hit-point
// bars and shadows, each queue newest first and all of it while paused too. What it builds exists
// after its playback, so the sweep never reaches the monsters of the same update. A request for a
// monster without a config row builds nothing and changes nothing else. Main thread: draws the
// shared generator.
#pragma once

#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/System.h"

namespace battle {

struct GlobalAspect;
class CacheAspect;

class FactoryMonsterSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void ClearMonsters(platform::ecs::Entity globalEntity, platform::ecs::CommandBuffer& cmd);
    void CreateMonsters(GlobalAspect& global, const CacheAspect& cache, platform::ecs::CommandBuffer& cmd);
    void CreateSummons(GlobalAspect& global, const CacheAspect& cache, platform::ecs::CommandBuffer& cmd);
    void SpawnFormations(GlobalAspect& global, const CacheAspect& cache, platform::ecs::CommandBuffer& cmd);
    void CreateBarsAndShadows(GlobalAspect& global, platform::ecs::CommandBuffer& cmd);

    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<EnterDieTag> EnterDie_;
    RuleLookups Rules_;
    platform::ecs::EntityQuery<const MonsterProperties, const CreatureProperties> Monsters_;
    const SpawnMonsterProperties NoSpawn_{};  // the empty spawn record of a factory-made monster
};

}  // namespace battle
