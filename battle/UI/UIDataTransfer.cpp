#include "battle/UI/UIDataTransfer.h"

#include "app/TS/JSEventChannel.h"

namespace battle {

namespace {

void Send(const char* name, const app::JSEventParam& param = {}) { app::JSEventChannel::DispatchJSEvent(name, param); }

UIEventData_ToTS Params(double p1, double p2 = 0, double p3 = 0) {
    UIEventData_ToTS data;
    data.Param1 = p1;
    data.Param2 = p2;
    data.Param3 = p3;
    return data;
}

}  // namespace

void UIDataTransfer::UpdateGold(int32_t gold) { Send("onAddGold", gold); }
void UIDataTransfer::UpdateExp(int32_t exp) { Send("onAddExp", exp); }

void UIDataTransfer::KillMonster(int32_t count, int32_t killBossCount) {
    if (killBossCount > 0) Send("onKillBoss", killBossCount);
    Send("onAddKillCount", count);
}

void UIDataTransfer::Dead() { Send("onDead"); }
void UIDataTransfer::OpenGoldBox() { Send("onGoldBox"); }
void UIDataTransfer::OpenSkillBox() { Send("onSkillBox"); }

void UIDataTransfer::PickupItem(int32_t dropId, int32_t type) {
    Send("onPickupItem", Params(dropId, type == 3 ? 1.0 : 0.0));
}

void UIDataTransfer::OnBattleNotice(int32_t noticeId) { Send("onNotice", noticeId); }

void UIDataTransfer::OnPickupMapItem(int32_t dropItemId, int32_t slotId) {
    Send("onPickupMapItem", Params(dropItemId, slotId));
}

void UIDataTransfer::OnBossBorn(int32_t monsterId) { Send("OnBossBorn", monsterId); }
void UIDataTransfer::OnBossDead(int32_t monsterId) { Send("OnBossDead", monsterId); }
void UIDataTransfer::SyncGlobalTime(float time) { Send("onSyncGlobalTime", Params(time)); }

void UIDataTransfer::SyncBossStatus(bool inBossFight, int32_t bossId, float bossHpPercent) {
    Send("onSyncBossStatus", Params(inBossFight ? 1.0 : 0.0, bossId, bossHpPercent));
}

void UIDataTransfer::AddTotalReselectCount(int32_t addCount) { Send("addTotalReselectCount", Params(addCount)); }
void UIDataTransfer::AddUpgradeReselectCount(int32_t addCount) { Send("addUpgradeReselectCount", Params(addCount)); }
void UIDataTransfer::AddMaxSkillTypeCount(int32_t addCount) { Send("addMaxSkillTypeCount", Params(addCount)); }
void UIDataTransfer::AddUpgradeLearnCountAdd(int32_t addCount) { Send("addUpgradeLearnCountAdd", Params(addCount)); }

}  // namespace battle

namespace battle {

void UIDataTransfer::SetHpInfo(int32_t curr, int32_t max, int32_t extra) {
    HpInfo.Current = curr;
    HpInfo.Max = max;
    HpInfo.Extra = extra;
}

void UIDataTransfer::SetItemArrows(const platform::ecs::DynamicBuffer<PlayerMapItemInfo>& mapItems) {
    const int32_t n = mapItems.IsCreated() ? mapItems.Length() : 0;
    bool same = static_cast<size_t>(n) == DropItemArrows.size();
    for (int32_t i = 0; same && i < n; ++i) {
        const MapDropItemInfo& item = mapItems[i].Value;
        const UIDropItemArrow& arrow = DropItemArrows[static_cast<size_t>(i)];
        same = arrow.DropItemId == item.DropItemId && arrow.Position.x == item.Pos.x &&
               arrow.Position.y == item.Pos.y && arrow.Position.z == item.Pos.z;
    }
    if (same) return;
    DropItemArrows.clear();
    for (int32_t i = 0; i < n; ++i) DropItemArrows.push_back({mapItems[i].Value.DropItemId, mapItems[i].Value.Pos});
}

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
