// UIDataTransfer for the scripts: the command queue as a list object (UIEvents.Add({Command,
// Param1, ...}) with the fields left out at 0), the event senders, and UIEventToCSharp's members
// as numbers.
#include "app/TS/RecordFields.h"
#include "app/TS/ScriptBindings.h"
#include "battle/UI/UIDataTransfer.h"

namespace app {

using battle::UIDataTransfer;
using battle::UIEventData_ToCSharp;
using battle::UIEventToCSharp;
using platform::js::ClassBinding;
using platform::js::JsEnvironment;
using platform::js::ScriptValue;
using namespace script_records;

namespace {

const RecordFields<UIEventData_ToCSharp>& CommandFields() {
    static const RecordFields<UIEventData_ToCSharp> fields = {
        Member("Command", &UIEventData_ToCSharp::Command), Member("Param1", &UIEventData_ToCSharp::Param1),
        Member("Param2", &UIEventData_ToCSharp::Param2), Member("Param3", &UIEventData_ToCSharp::Param3),
        Member("Param4", &UIEventData_ToCSharp::Param4)};
    return fields;
}

}  // namespace

ClassBinding UIDataTransferBinding(JsEnvironment& env) {
    ClassBinding b("UIDataTransfer");
    ListProperty(
        b, env, "UIDataTransfer", "UIEvents", UIDataTransfer::UIEvents,
        [](const ScriptValue& v, std::string& error) -> std::optional<UIEventData_ToCSharp> {
            UIEventData_ToCSharp command;
            if (!ReadRecord(CommandFields(), v, command, error)) return std::nullopt;
            return command;
        },
        [](const std::vector<UIEventData_ToCSharp>& commands) {
            return ScriptValue(ToJsonArray(CommandFields(), commands));
        });
    b.Function("UpdateGold", &UIDataTransfer::UpdateGold)
        .Function("UpdateExp", &UIDataTransfer::UpdateExp)
        .Function("KillMonster", &UIDataTransfer::KillMonster)
        .Function("Dead", &UIDataTransfer::Dead)
        .Function("OpenGoldBox", &UIDataTransfer::OpenGoldBox)
        .Function("OpenSkillBox", &UIDataTransfer::OpenSkillBox)
        .Function("PickupItem", &UIDataTransfer::PickupItem)
        .Function("OnBattleNotice", &UIDataTransfer::OnBattleNotice)
        .Function("OnPickupMapItem", &UIDataTransfer::OnPickupMapItem)
        .Function("OnBossBorn", &UIDataTransfer::OnBossBorn)
        .Function("OnBossDead", &UIDataTransfer::OnBossDead)
        .Function("SyncGlobalTime", &UIDataTransfer::SyncGlobalTime)
        .Function("SyncBossStatus", &UIDataTransfer::SyncBossStatus)
        .Function("AddTotalReselectCount", &UIDataTransfer::AddTotalReselectCount)
        .Function("AddUpgradeReselectCount", &UIDataTransfer::AddUpgradeReselectCount)
        .Function("AddMaxSkillTypeCount", &UIDataTransfer::AddMaxSkillTypeCount)
        .Function("AddUpgradeLearnCountAdd", &UIDataTransfer::AddUpgradeLearnCountAdd);
    return b;
}

ClassBinding UIEventToCSharpBinding() {
    ClassBinding b("UIEventToCSharp");
    for (const platform::reflect::EnumMember& m : EnumMembers(UIEventToCSharp{}))
        b.Constant(std::string(m.Name), static_cast<int32_t>(m.Value));
    return b;
}

}  // namespace app
