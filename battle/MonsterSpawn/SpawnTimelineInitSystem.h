#pragma once

#include <cstdint>
#include <vector>

#include "app/Game/ECreatureType.h"
#include "app/Game/ESpawnMode.h"
#include "app/Game/ESpawnShape.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/reflect/Reflect.h"

namespace app {
struct MissionDeploy;
struct SpawnTimelineDeploy;
}  // namespace app

namespace battle {

// Turns a timeline mission's timeline tables into spawn records, all at once, a little over a
// second into the battle.
class SpawnTimelineInitSystem : public platform::ecs::SystemBase {
public:
    // The monsters that carry a drop and the ones counted towards the mission's end.
    struct Totals {
        int32_t DropExp = 0;
        int32_t DropGold = 0;
        int32_t Normal = 0;
        int32_t Boss = 0;
    };
    struct DropValues {
        float ExpDropProb = 0;
        float ExpFactor = 0;
        float GoldDropProb = 0;
        float GoldFactor = 0;
    };

    // The normal pool of a row: of a pool row drawn from its RandomNormalPool, else the mission's.
    static std::vector<int32_t> GetNormalPool(GlobalAspect& global, const app::SpawnTimelineDeploy& row,
                                              const platform::reflect::Json& pools);
    static app::ESpawnShape GetShape(const GlobalAspect& global, const app::MissionDeploy& mission, float distance,
                                     float& width, float& height, float& overDist);
    // A record for a new entity made from the empty template; the record is not yet added.
    static SpawnMonsterProperties CreateSpawnPoint(GlobalAspect& global, app::ECreatureType monsterType,
                                                   app::ESpawnMode mode, platform::ecs::CommandBuffer& cmd,
                                                   int32_t& idSeq, const std::vector<int32_t>& monsterIdx,
                                                   const std::vector<int32_t>& monsterIdList, float sec, float hp,
                                                   float atk, float speed, const DropValues& drops, bool& dropExp,
                                                   bool& dropGold, platform::ecs::Entity& spawnEntity);
    // The Linear record of one group of a row's normal monsters.
    static void CreateNormalMonster(GlobalAspect& global, int32_t count, const std::vector<int32_t>& monsterIndex,
                                    const std::vector<int32_t>& monsterIdList, const app::SpawnTimelineDeploy& row,
                                    const app::MissionDeploy& mission, platform::ecs::CommandBuffer& cmd,
                                    int32_t& idSeq, float startSec, float sec, int32_t& dropExpCount,
                                    int32_t& dropGoldCount);
    // Plays one template of a row from its start.
    void DoTemplate(GlobalAspect& global, platform::ecs::CommandBuffer& cmd, int32_t templateId,
                    const platform::reflect::Json& missionPool, const app::MissionDeploy& mission, float startSec,
                    float baseHp, platform::ecs::Entity hero, int32_t& idSeq, Totals& totals);
    // The living monsters of a resumed battle, one RandomPoint record each.
    static void AddRestoredMonsters(GlobalAspect& global, const app::MissionDeploy& mission,
                                    platform::ecs::CommandBuffer& cmd, int32_t& idSeq, float hp, float speed,
                                    Totals& totals);
    // A tuning value by id; a missing id reads 0 and is logged.
    static float Param(int32_t id);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Build(GlobalAspect& global, platform::ecs::Entity hero, platform::ecs::CommandBuffer& cmd);

    RuleLookups Rules_;
};

}  // namespace battle
