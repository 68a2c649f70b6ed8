/*
 * Turns the battle's calls into named script events and maintains part of the state the scripts
 * poll. Every sender goes through Send with a payload that is a plain number, a UIEventData_ToTS
 * record or nothing. The setters change the static fields in place, and Clear empties the lists
 * and resets most of the values between battles.
 */
#include "battle/UI/UIDataTransfer.h"

#include <string>

#include "app/TS/JSEventChannel.h"

namespace battle {

namespace {

// The events' names, made once: the bridge sends some of them every frame, and a name built per
// send would take the heap for the longer ones.
const std::string kOnAddGold = "onAddGold";
const std::string kOnAddExp = "onAddExp";
const std::string kOnKillBoss = "onKillBoss";
const std::string kOnAddKillCount = "onAddKillCount";
const std::string kOnDead = "onDead";
const std::string kOnGoldBox = "onGoldBox";
const std::string kOnSkillBox = "onSkillBox";
const std::string kOnPickupItem = "onPickupItem";
const std::string kOnNotice = "onNotice";
const std::string kOnPickupMapItem = "onPickupMapItem";
const std::string kOnBossBorn = "OnBossBorn";
const std::string kOnBossDead = "OnBossDead";
const std::string kOnSyncGlobalTime = "onSyncGlobalTime";
const std::string kOnSyncBossStatus = "onSyncBossStatus";
const std::string kAddTotalReselectCount = "addTotalReselectCount";
const std::string kAddUpgradeReselectCount = "addUpgradeReselectCount";
const std::string kAddMaxSkillTypeCount = "addMaxSkillTypeCount";
const std::string kAddUpgradeLearnCountAdd = "addUpgradeLearnCountAdd";

// The empty default payload serves events that carry no arguments, such as onDead and onGoldBox.
void Send(const std::string& name, const app::JSEventParam& param = {}) {
    app::JSEventChannel::DispatchJSEvent(name, param);
}

// Type stays None because the event's name already tells the kind. An int32_t widens to double
// without loss, so ids and counts arrive exact.
UIEventData_ToTS Params(double p1, double p2 = 0, double p3 = 0) {
    UIEventData_ToTS data;
    data.Param1 = p1;
    data.Param2 = p2;
    data.Param3 = p3;
    return data;
}

}  // namespace

void UIDataTransfer::UpdateGold(int32_t gold) { Send(kOnAddGold, gold); }
void UIDataTransfer::UpdateExp(int32_t exp) { Send(kOnAddExp, exp); }

// The kill count goes out even when it is 0, the boss count only above 0: (5, 1) sends two events,
// (5, 0) sends one.
void UIDataTransfer::KillMonster(int32_t count, int32_t killBossCount) {
    if (killBossCount > 0) Send(kOnKillBoss, killBossCount);
    Send(kOnAddKillCount, count);
}

void UIDataTransfer::Dead() { Send(kOnDead); }
void UIDataTransfer::OpenGoldBox() { Send(kOnGoldBox); }
void UIDataTransfer::OpenSkillBox() { Send(kOnSkillBox); }

void UIDataTransfer::PickupItem(int32_t dropId, int32_t type) {
    Send(kOnPickupItem, Params(dropId, type == 3 ? 1.0 : 0.0));
}

void UIDataTransfer::OnBattleNotice(int32_t noticeId) { Send(kOnNotice, noticeId); }

void UIDataTransfer::OnPickupMapItem(int32_t dropItemId, int32_t slotId) {
    Send(kOnPickupMapItem, Params(dropItemId, slotId));
}

void UIDataTransfer::OnBossBorn(int32_t monsterId) { Send(kOnBossBorn, monsterId); }
void UIDataTransfer::OnBossDead(int32_t monsterId) { Send(kOnBossDead, monsterId); }
void UIDataTransfer::SyncGlobalTime(float time) { Send(kOnSyncGlobalTime, Params(time)); }

// The record holds only doubles, so the flag travels as 1.0 or 0.0.
void UIDataTransfer::SyncBossStatus(bool inBossFight, int32_t bossId, float bossHpPercent) {
    Send(kOnSyncBossStatus, Params(inBossFight ? 1.0 : 0.0, bossId, bossHpPercent));
}

void UIDataTransfer::AddTotalReselectCount(int32_t addCount) { Send(kAddTotalReselectCount, Params(addCount)); }
void UIDataTransfer::AddUpgradeReselectCount(int32_t addCount) { Send(kAddUpgradeReselectCount, Params(addCount)); }
void UIDataTransfer::AddMaxSkillTypeCount(int32_t addCount) { Send(kAddMaxSkillTypeCount, Params(addCount)); }
void UIDataTransfer::AddUpgradeLearnCountAdd(int32_t addCount) { Send(kAddUpgradeLearnCountAdd, Params(addCount)); }

}  // namespace battle

namespace battle {

// Writes field by field into the shared object, so a reference taken from GetHpInfo sees the new
// numbers.
void UIDataTransfer::SetHpInfo(int32_t curr, int32_t max, int32_t extra) {
    HpInfo.Current = curr;
    HpInfo.Max = max;
    HpInfo.Extra = extra;
}

void UIDataTransfer::SetItemArrows(const platform::ecs::DynamicBuffer<PlayerMapItemInfo>& mapItems) {
    // A buffer that was not created counts as empty, which clears the old arrows.
    const int32_t n = mapItems.IsCreated() ? mapItems.Length() : 0;
    // The size check must come first: it keeps the index into DropItemArrows in range. The loop
    // stops at the first difference, and positions are compared exactly, so the slightest move
    // causes a rebuild.
    bool same = static_cast<size_t>(n) == DropItemArrows.size();
    for (int32_t i = 0; same && i < n; ++i) {
        const MapDropItemInfo& item = mapItems[i].Value;
        const UIDropItemArrow& arrow = DropItemArrows[static_cast<size_t>(i)];
        same = arrow.DropItemId == item.DropItemId && arrow.Position.x == item.Pos.x &&
               arrow.Position.y == item.Pos.y && arrow.Position.z == item.Pos.z;
    }
    if (same) return;
    // Refilled in place, since GetItemArrows hands out a reference to this very vector.
    DropItemArrows.clear();
    for (int32_t i = 0; i < n; ++i) DropItemArrows.push_back({mapItems[i].Value.DropItemId, mapItems[i].Value.Pos});
}

// Empties the vectors instead of replacing them, so references from the getters stay bound to the
// live objects; references to single elements do not survive.
void UIDataTransfer::Clear() {
    DropItemArrows.clear();
    MonsterInfos.clear();
    SkillList.clear();
    Dps.clear();
    HpInfo.Current = 0;
    HpInfo.Max = 0;
    PlayerPos = {};
    PlayerFace = {};
    InPause = false;
    TotalDropGold = 0;
    TotalDropExp = 0;
}

}  // namespace battle
