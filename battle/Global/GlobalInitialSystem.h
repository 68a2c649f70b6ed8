// Completes the global entity once per battle, on the first frame both the baked global entity
// and the built config cache exist: clocks, map limits, counters, the shared generator, the
// wanted-experience and wanted-gold curves and the shuffled drop lists, from the fight input, the
// mission row and the user's settings. It also fixes the physics step, gives the resource
// templates their post matrix and hands over to spawning with one spawn set-up tag. Everything is
// recorded into one command buffer, so the entity is either fully set up or left as baked.
#pragma once

#include <vector>

#include "app/Game/FightRecords.h"
#include "app/Game/MissionDeploy.h"
#include "battle/Global/GlobalData.h"
#include "platform/ecs/Entity.h"
#include "platform/ecs/System.h"

namespace battle {

class GlobalInitialSystem : public platform::ecs::SystemBase {
public:
    // Records GlobalData, PlayerFeatures, GlobalMonsterPauseData and GlobalBossInfo; returns the
    // GlobalData recorded.
    static GlobalData InitGlobalData(const app::MissionDeploy& mission, platform::ecs::CommandBuffer& cmd,
                                     platform::ecs::Entity global);
    // Records DynamicExpData, DynamicGoldData, BossDropItems and NormalDropItems, shuffling the
    // fight input's drop lists. False, with nothing recorded, when a "Level" row the timeline
    // needs is missing; `missingLevel` names it.
    static bool InitDynamicDrop(const GlobalData& data, const app::MissionDeploy& mission,
                                platform::ecs::CommandBuffer& cmd, platform::ecs::Entity global,
                                int32_t& missingLevel);
    static void RandomSort(std::vector<app::MissionItemDrop>& list);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // The global entity whose missing rows were last reported: a battle that cannot start logs
    // its reason once, not every frame it retries.
    platform::ecs::Entity Reported_;
};

}  // namespace battle
