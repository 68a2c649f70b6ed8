#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Game/ECreatureType.h"
#include "app/Game/ESpawnMode.h"
#include "app/Game/ESpawnShape.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/UI/EBattleNotice.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/reflect/Reflect.h"

namespace app {
struct MissionDeploy;
struct SpawnTimelineDeploy;
struct SpawnTemplateDeploy;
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
    // Plays one template of a row from its start, with the row's hit points and speed.
    void DoTemplate(GlobalAspect& global, const CacheAspect& cache, platform::ecs::CommandBuffer& cmd,
                    int32_t templateId, const platform::reflect::Json& missionPool, const app::MissionDeploy& mission,
                    float startSec, float baseHp, float speed, platform::ecs::Entity hero, int32_t& idSeq,
                    Totals& totals);
    // A record that raises a battle notice at `sec`.
    static void CreateNotice(GlobalAspect& global, platform::ecs::CommandBuffer& cmd, float sec,
                             EBattleNotice noticeId);
    // Point data on the mission's shape at `distance`; without `withOverDist` no teleport back.
    static SpawnMonsterPoint MakePointData(const GlobalAspect& global, const app::MissionDeploy& mission,
                                           float distance, int32_t totalCount, float randomRange, float timeInterval,
                                           float distInterval, bool withOverDist);
    // A single random monster on the mission's shape.
    static SpawnMonsterPoint CreateRandomPointData(const GlobalAspect& global, const app::MissionDeploy& mission,
                                                   float distance) {
        return MakePointData(global, mission, distance, 1, 0.5f, 100, 0, true);
    }
    // The templates a row's score budget buys, in the order chosen: the dearest group still holding
    // templates first each round, so the last choice may overdraw the budget.
    static std::vector<const app::SpawnTemplateDeploy*> ChooseByScore(
        int32_t missionId, int32_t budget, const std::vector<std::shared_ptr<const app::SpawnTemplateDeploy>>& table);
    // Spreads the drops of `items` over `count` kills: item i at a random kill of the i-th of the
    // equal stretches.
    template <class T>
    static void OrderDrops(GlobalAspect& global, platform::ecs::DynamicBuffer<T>& items, int32_t count,
                           const char* logText);
    // The square of fence monsters round the hero that dies with the repetition's last boss.
    static void AddBossFence(GlobalAspect& global, platform::ecs::CommandBuffer& cmd, int32_t& idSeq, float sec,
                             int32_t bossRecordId);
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
    void Build(GlobalAspect& global, const CacheAspect& cache, platform::ecs::Entity hero,
               platform::ecs::CommandBuffer& cmd);

    RuleLookups Rules_;
};

}  // namespace battle
