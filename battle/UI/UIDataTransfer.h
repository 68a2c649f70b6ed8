// The bridge's static state between the battle and the scripts: the scripts' command queue, the
// polled state the bridge refreshes every frame, the answers of the data commands, and the senders
// of the battle's named events. Each sender dispatches at once through the script event channel,
// which drops the event when no script host runs. Process-wide and never replaced (the scripts hold
// the objects); main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Game/FightRecords.h"
#include "battle/Player/PlayerMapItemInfo.h"
#include "battle/UI/UIEventData_ToCSharp.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct UIHpInfo {
    int32_t Current = 0;
    int32_t Max = 0;
    int32_t Extra = 0;
};

struct UIDropItemArrow {
    int32_t DropItemId = 0;
    platform::engine::float3 Position;
};

// Damage per second of one source: the hero (0) or a servant's monster id.
struct DpsInfo {
    int32_t SummonId = 0;
    float Dps = 0;
    float Damage = 0;
};

class UIDataTransfer {
public:
    // Appended by the scripts, executed and emptied by the bridge once per frame.
    static inline std::vector<UIEventData_ToCSharp> UIEvents;
    static inline std::vector<int32_t> SkillList;
    static inline UIHpInfo HpInfo;
    static inline std::vector<UIDropItemArrow> DropItemArrows;
    static inline std::vector<DpsInfo> Dps;
    static inline platform::engine::float3 PlayerPos;
    static inline platform::engine::float3 PlayerFace;
    static inline int32_t CurBossCount = 0;
    static inline bool InPause = false;
    static inline bool InFight = false;
    static inline std::vector<app::TSMonsterInfo> MonsterInfos;
    static inline int32_t TotalDropGold = 0;
    static inline int32_t TotalDropExp = 0;
    static inline float CameraFov = 0;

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

    // The shared objects themselves.
    static UIHpInfo& GetHpInfo() { return HpInfo; }
    static std::vector<UIDropItemArrow>& GetItemArrows() { return DropItemArrows; }
    static std::vector<app::TSMonsterInfo>& GetMonsterInfos() { return MonsterInfos; }

    static void SetHpInfo(int32_t curr, int32_t max, int32_t extra);
    // Rebuilds the arrows from the hero's map items whenever they differ in number, id or
    // position, so an arrow never points at an item collected in a frame another one appeared.
    static void SetItemArrows(const platform::ecs::DynamicBuffer<PlayerMapItemInfo>& mapItems);
    // Between battles: keeps UIEvents, CurBossCount, InFight, CameraFov and HpInfo.Extra.
    static void Clear();
};

}  // namespace battle
