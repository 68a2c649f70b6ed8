// Turns the spawn table of a mission without a timeline into spawn records, all in one update on
// the second battle frame. Unlike the timeline it counts no bosses and sets no drop averages, so
// such a mission never ends by boss kills.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/Game/MissionParams.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "platform/ecs/System.h"

namespace app {
struct MonsterSpawnDeploy;
}

namespace battle {

class SpawnMonsterInitialSystem : public platform::ecs::SystemBase {
public:
    // The record of one row, mode data included; the mission parameters replace the ids (a test
    // monster) and cap the RandomPoint count. A Mode outside the table logs and leaves the mode
    // data empty.
    static SpawnMonsterProperties MakeRecord(const app::MonsterSpawnDeploy& row, const app::MissionParams& params,
                                             float missionTime);
    // Empty when the row can be played; else what is wrong with it.
    static std::string CheckRow(const app::MonsterSpawnDeploy& row);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Build(GlobalAspect& global);
};

}  // namespace battle
