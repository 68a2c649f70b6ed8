// The bridge's static state between the battle and the scripts: the scripts' command queue and
// the senders of the battle's named events. Each sender dispatches at once through the script
// event channel, which drops the event when no script host runs. Process-wide; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/UI/UIEventData_ToCSharp.h"

namespace battle {

class UIDataTransfer {
public:
    // Appended by the scripts, executed and emptied by the bridge once per frame. Never replaced.
    static inline std::vector<UIEventData_ToCSharp> UIEvents;

    static void UpdateGold(int32_t gold);
    static void UpdateExp(int32_t exp);
    // "onKillBoss" first when bosses fell, then "onAddKillCount".
    static void KillMonster(int32_t count, int32_t killBossCount);
    static void Dead();
    static void OpenGoldBox();
    static void OpenSkillBox();
    // Param2 is 1 for a boss's drop (creature type 3), else 0.
    static void PickupItem(int32_t dropId, int32_t type);
    static void OnBattleNotice(int32_t noticeId);
    static void OnPickupMapItem(int32_t dropItemId, int32_t slotId);
    static void OnBossBorn(int32_t monsterId);
    static void OnBossDead(int32_t monsterId);
    static void SyncGlobalTime(float time);
    static void SyncBossStatus(bool inBossFight, int32_t bossId, float bossHpPercent);
    static void AddTotalReselectCount(int32_t addCount);
    static void AddUpgradeReselectCount(int32_t addCount);
    static void AddMaxSkillTypeCount(int32_t addCount);
    static void AddUpgradeLearnCountAdd(int32_t addCount);
};

}  // namespace battle
