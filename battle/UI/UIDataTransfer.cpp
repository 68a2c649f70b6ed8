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
