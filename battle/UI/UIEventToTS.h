// The kinds of battle events queued for the scripts.
#pragma once

#include <cstdint>

namespace battle {

enum class UIEventToTS : int32_t {
    None = 0,
    Gold = 1,
    Exp = 2,
    OnKillMonster = 3,
    Dead = 4,
    SkillGox = 5,
    GoldBox = 6,
    AddItem = 7,
    OnPickupMapItem = 8,
    OnBattleNotice = 9,
    OnBossBorn = 10,
    OnBossDead = 11,
    SmallMonsterToElite = 12,
    TS_MaxSkillTypeCount = 13,
    TS_MissionTimeRate = 14,
    TS_UpgradeReselect = 15,
    TS_TotalReselect = 16,
    TS_UpgradeLearnSkillCount = 17,
};

}  // namespace battle
