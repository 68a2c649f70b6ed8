// The fight input: what the scripts fill before they load the battle scene, read by the battle's
// set-up on its first frame and a few fields again during the battle. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Game/FightProps.h"
#include "app/Game/FightRecords.h"
#include "app/Game/MissionParams.h"

namespace app {

class FightData {
public:
    static inline int32_t MissionId = 0;
    static inline int32_t CharacterId = 0;
    static inline std::vector<app::ServantProps> ServantProps;
    static inline std::vector<app::ServantSkills> ServantSkills;
    static inline std::vector<int32_t> PlayerFeatures;
    static inline std::vector<int32_t> PlayerSkills;
    static inline std::vector<int32_t> SmallSkills;
    static inline std::vector<int32_t> EliteSkills;
    static inline std::vector<int32_t> BossSkills;
    static inline std::vector<MissionItemInfo> MapItems;
    static inline std::vector<TSMonsterInfo> MonsterList;
    static inline FightProps PlayerProps;
    static inline FightProps MonsterProps;
    static inline MissionParams Params;
    static inline std::vector<MissionItemDrop> NormalItemDrop;
    static inline std::vector<MissionItemDrop> BossItemDrop;
    static inline int32_t GoldDropCount = 0;  // scales the wanted-gold curve; 0 gives zeros
};

}  // namespace app
