// FightData for the scripts: the numbers of the fight input as properties, the property blocks
// and mission parameters as live records (FightData.PlayerProps.Atk = 12), and each list as a
// list object with Add(item), Clear(), Count and ToArray() (a fresh view on every read, always of
// the live list). Items of the record lists are plain objects named by field; assigning an array
// replaces a list's contents. Clear() resets the whole input for a new battle.
#include "app/Game/FightData.h"
#include "app/TS/RecordFields.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::JsEnvironment;
using platform::js::JsonText;
using platform::js::Marshal;
using platform::js::NativeCall;
using platform::js::ScriptValue;
using namespace script_records;

namespace {

const RecordFields<FightProps>& FightPropsFields() {
    static const RecordFields<FightProps> fields = {
        Member("Atk", &FightProps::Atk),
        Member("Def", &FightProps::Def),
        Member("Hp", &FightProps::Hp),
        Member("Crit", &FightProps::Crit),
        Member("CritDamage", &FightProps::CritDamage),
        Member("DamageFactor", &FightProps::DamageFactor),
        Member("ReduceFactor", &FightProps::ReduceFactor),
        Member("Dodge", &FightProps::Dodge),
        Member("SpeedFac", &FightProps::SpeedFac),
        Member("CureFactor", &FightProps::CureFactor),
        Member("DmgIntervalFactor", &FightProps::DmgIntervalFactor),
        Member("FlySpeedFactor", &FightProps::FlySpeedFactor),
        Member("ContTimeFactor", &FightProps::ContTimeFactor),
        Member("AtkRangeFactor", &FightProps::AtkRangeFactor),
        Member("CdFactor", &FightProps::CdFactor),
        Member("RepelCd", &FightProps::RepelCd),
    };
    return fields;
}

const RecordFields<MissionParams>& MissionParamsFields() {
    static const RecordFields<MissionParams> fields = {
        Member("KeyboardMode", &MissionParams::KeyboardMode),
        Member("StartSec", &MissionParams::StartSec),
        Member("StartExp", &MissionParams::StartExp),
        Member("StartGold", &MissionParams::StartGold),
        Member("PlayerBornPos", &MissionParams::PlayerBornPos),
        Member("CameraFOV", &MissionParams::CameraFOV),
        Member("StartDropExp", &MissionParams::StartDropExp),
        Member("StartGoldBox", &MissionParams::StartGoldBox),
        Member("TestMonsterId", &MissionParams::TestMonsterId),
        Member("MonsterStopDist", &MissionParams::MonsterStopDist),
        Member("MonsterCountLimit", &MissionParams::MonsterCountLimit),
        Member("MonsterForceMoveSpeed", &MissionParams::MonsterForceMoveSpeed),
        Member("TestPlayerLevel", &MissionParams::TestPlayerLevel),
        Member("AutoRevive", &MissionParams::AutoRevive),
    };
    return fields;
}

const RecordFields<ServantProps>& ServantPropsFields() {
    static const RecordFields<ServantProps> fields = {Member("Atk", &ServantProps::Atk),
                                                      Member("MonsterId", &ServantProps::MonsterId)};
    return fields;
}

const RecordFields<ServantSkills>& ServantSkillsFields() {
    static const RecordFields<ServantSkills> fields = {Member("MonsterId", &ServantSkills::MonsterId),
                                                       Member("SkillId", &ServantSkills::SkillId)};
    return fields;
}

const RecordFields<MissionItemInfo>& MissionItemInfoFields() {
    static const RecordFields<MissionItemInfo> fields = {
        Member("DropItemId", &MissionItemInfo::DropItemId), Member("X", &MissionItemInfo::X),
        Member("Y", &MissionItemInfo::Y), Member("Slot", &MissionItemInfo::Slot)};
    return fields;
}

const RecordFields<MissionItemDrop>& MissionItemDropFields() {
    static const RecordFields<MissionItemDrop> fields = {Member("DropItemId", &MissionItemDrop::DropItemId),
                                                         Member("Count", &MissionItemDrop::Count)};
    return fields;
}

const RecordFields<TSMonsterInfo>& TSMonsterInfoFields() {
    static const RecordFields<TSMonsterInfo> fields = {Member("MonsterId", &TSMonsterInfo::MonsterId),
                                                       Member("Count", &TSMonsterInfo::Count),
                                                       Member("Type", &TSMonsterInfo::Type)};
    return fields;
}

void IdList(ClassBinding& b, JsEnvironment& env, const std::string& name, std::vector<int32_t>& list) {
    ListProperty(
        b, env, "FightData", name, list,
        [](const ScriptValue& v, std::string& error) { return Marshal<int32_t>::From(v, error); },
        [](const std::vector<int32_t>& ids) { return ScriptValue(JsonText{nlohmann::ordered_json(ids).dump()}); });
}

template <typename T>
void RecordList(ClassBinding& b, JsEnvironment& env, const std::string& name, const RecordFields<T>& fields,
                std::vector<T>& list) {
    ListProperty(
        b, env, "FightData", name, list,
        [&fields](const ScriptValue& v, std::string& error) -> std::optional<T> {
            T item{};
            if (!ReadRecord(fields, v, item, error)) return std::nullopt;
            return item;
        },
        [&fields](const std::vector<T>& items) { return ScriptValue(ToJsonArray(fields, items)); });
}

}  // namespace

ClassBinding FightDataBinding(JsEnvironment& env) {
    ClassBinding b("FightData");
    b.Field("MissionId", FightData::MissionId)
        .Field("CharacterId", FightData::CharacterId)
        .Field("GoldDropCount", FightData::GoldDropCount)
        .Function("Clear", &FightData::Clear);
    RecordList(b, env, "ServantProps", ServantPropsFields(), FightData::ServantProps);
    RecordList(b, env, "ServantSkills", ServantSkillsFields(), FightData::ServantSkills);
    IdList(b, env, "PlayerFeatures", FightData::PlayerFeatures);
    IdList(b, env, "PlayerSkills", FightData::PlayerSkills);
    IdList(b, env, "SmallSkills", FightData::SmallSkills);
    IdList(b, env, "EliteSkills", FightData::EliteSkills);
    IdList(b, env, "BossSkills", FightData::BossSkills);
    RecordList(b, env, "MapItems", MissionItemInfoFields(), FightData::MapItems);
    RecordList(b, env, "MonsterList", TSMonsterInfoFields(), FightData::MonsterList);
    RecordProperty(b, env, "FightData", "PlayerProps", FightPropsFields(), FightData::PlayerProps);
    RecordProperty(b, env, "FightData", "MonsterProps", FightPropsFields(), FightData::MonsterProps);
    RecordProperty(b, env, "FightData", "Params", MissionParamsFields(), FightData::Params);
    RecordList(b, env, "NormalItemDrop", MissionItemDropFields(), FightData::NormalItemDrop);
    RecordList(b, env, "BossItemDrop", MissionItemDropFields(), FightData::BossItemDrop);
    return b;
}

}  // namespace app
