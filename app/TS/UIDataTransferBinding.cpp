// UIDataTransfer for the scripts: the command queue as a list object (UIEvents.Add({Command,
// Param1, ...}) with the fields left out at 0), the event senders, the polled state (HpInfo a live
// record, the lists as list objects, the rest plain values), Clear and SetHpInfo, and
// UIEventToCSharp's members as numbers.
#include "app/TS/RecordFields.h"
#include "app/TS/ScriptBindings.h"
#include "battle/UI/UIDataTransfer.h"

namespace app {

using battle::DpsInfo;
using battle::UIDataTransfer;
using battle::UIDropItemArrow;
using battle::UIHpInfo;
using battle::UIEventData_ToCSharp;
using battle::UIEventToCSharp;
using platform::js::ClassBinding;
using platform::js::JsEnvironment;
using platform::js::ScriptValue;
using namespace script_records;

namespace {

// The table is a function-local static: built on the first call, then shared by every read and
// write of the queue. The returned reference stays valid until the program ends. The strings are
// the keys the scripts see, so changing one changes the script interface even when the C++ member
// keeps its name.
const RecordFields<UIEventData_ToCSharp>& CommandFields() {
    static const RecordFields<UIEventData_ToCSharp> fields = {
        Member("Command", &UIEventData_ToCSharp::Command), Member("Param1", &UIEventData_ToCSharp::Param1),
        Member("Param2", &UIEventData_ToCSharp::Param2), Member("Param3", &UIEventData_ToCSharp::Param3),
        Member("Param4", &UIEventData_ToCSharp::Param4)};
    return fields;
}

// Unlike the other tables here, this one describes a single record and not the elements of a list.
const RecordFields<UIHpInfo>& HpInfoFields() {
    static const RecordFields<UIHpInfo> fields = {Member("Current", &UIHpInfo::Current), Member("Max", &UIHpInfo::Max),
                                                  Member("Extra", &UIHpInfo::Extra)};
    return fields;
}

const RecordFields<UIDropItemArrow>& ArrowFields() {
    static const RecordFields<UIDropItemArrow> fields = {Member("DropItemId", &UIDropItemArrow::DropItemId),
                                                         Member("Position", &UIDropItemArrow::Position)};
    return fields;
}

// The list property and one member of its records are both called Dps, so a script meets the name
// at two levels.
const RecordFields<DpsInfo>& DpsFields() {
    static const RecordFields<DpsInfo> fields = {Member("SummonId", &DpsInfo::SummonId), Member("Dps", &DpsInfo::Dps),
                                                 Member("Damage", &DpsInfo::Damage)};
    return fields;
}

const RecordFields<app::TSMonsterInfo>& MonsterInfoFields() {
    static const RecordFields<app::TSMonsterInfo> fields = {Member("MonsterId", &app::TSMonsterInfo::MonsterId),
                                                            Member("Count", &app::TSMonsterInfo::Count),
                                                            Member("Type", &app::TSMonsterInfo::Type)};
    return fields;
}

// Binds a vector of records as a list property, using one field table for both directions. The
// lambdas hold the table by reference, so it must outlive the binding; the accessors above ensure
// that with their statics, while a temporary table would leave the reference dangling.
template <typename T>
void RecordList(ClassBinding& b, JsEnvironment& env, const std::string& name, const RecordFields<T>& fields,
                std::vector<T>& list) {
    ListProperty(
        b, env, "UIDataTransfer", name, list,
        [&fields](const ScriptValue& v, std::string& error) -> std::optional<T> {
            // Value-initialisation matters here: a member that ReadRecord does not write holds its
            // default or zero, not an indeterminate value.
            T item{};
            // A record that cannot be read yields no item at all, never a half-filled one; the
            // reason travels back through error.
            if (!ReadRecord(fields, v, item, error)) return std::nullopt;
            return item;
        },
        [&fields](const std::vector<T>& items) { return ScriptValue(ToJsonArray(fields, items)); });
}

}  // namespace

// Ties the script object to the statics of UIDataTransfer themselves, so the scripts and the
// native code work on the same state. The list and record properties also need env; the plain
// fields and functions do without it.
ClassBinding UIDataTransferBinding(JsEnvironment& env) {
    ClassBinding b("UIDataTransfer");
    // Works like RecordList, but its lambdas fetch the table through CommandFields() on each call
    // and so capture nothing.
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
    RecordProperty(b, env, "UIDataTransfer", "HpInfo", HpInfoFields(), UIDataTransfer::HpInfo);
    // T is deduced from both the table and the vector, so pairing a list with the table of another
    // record type does not compile.
    RecordList(b, env, "DropItemArrows", ArrowFields(), UIDataTransfer::DropItemArrows);
    RecordList(b, env, "Dps", DpsFields(), UIDataTransfer::Dps);
    RecordList(b, env, "MonsterInfos", MonsterInfoFields(), UIDataTransfer::MonsterInfos);
    // The elements are bare numbers, so no field table is involved: Marshal converts each incoming
    // value, and the whole vector goes out as JSON text. Ids 3 and 7 give [3,7], and an empty
    // vector gives [].
    ListProperty(
        b, env, "UIDataTransfer", "SkillList", UIDataTransfer::SkillList,
        [](const ScriptValue& v, std::string& error) { return platform::js::Marshal<int32_t>::From(v, error); },
        [](const std::vector<int32_t>& ids) {
            return ScriptValue(platform::js::JsonText{nlohmann::ordered_json(ids).dump()});
        });
    // Among these plain values InFight alone is bound with Field, which lets a script assign it;
    // the others can be read but not set from a script.
    b.ReadOnlyField("PlayerPos", UIDataTransfer::PlayerPos)
        .ReadOnlyField("PlayerFace", UIDataTransfer::PlayerFace)
        .ReadOnlyField("CurBossCount", UIDataTransfer::CurBossCount)
        .ReadOnlyField("InPause", UIDataTransfer::InPause)
        .Field("InFight", UIDataTransfer::InFight)
        .ReadOnlyField("TotalDropGold", UIDataTransfer::TotalDropGold)
        .ReadOnlyField("TotalDropExp", UIDataTransfer::TotalDropExp)
        .ReadOnlyField("CameraFov", UIDataTransfer::CameraFov)
        .Function("Clear", &UIDataTransfer::Clear)
        .Function("SetHpInfo", &UIDataTransfer::SetHpInfo);
    // These are bound by function pointer with no argument count given, so the C++ signature
    // decides what a script must pass. Changing a parameter there changes the script call too.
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

// The constants come from the enum's reflected members, so a member added to that list reaches the
// scripts without an edit here.
ClassBinding UIEventToCSharpBinding() {
    ClassBinding b("UIEventToCSharp");
    for (const platform::reflect::EnumMember& m : EnumMembers(UIEventToCSharp{}))
        b.Constant(std::string(m.Name), static_cast<int32_t>(m.Value));
    return b;
}

}  // namespace app
