// The config tables: missions, bullets, buffs, drop items, characters and monsters. The skill rules
// are in TableCheckSkill.cpp, the spawn timelines in TableCheckSpawnTimeLine.cpp.
#include "app/EditorPreview/TableCheck.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "app/EditorPreview/TableCheckSupport.h"
#include "app/Game/BuffDeploy.h"
#include "app/Game/BuffType.h"
#include "app/Game/BulletBehaviourDeploy.h"
#include "app/Game/BulletDeploy.h"
#include "app/Game/CharacterDeploy.h"
#include "app/Game/DropItemDeploy.h"
#include "app/Game/EElement.h"
#include "app/Game/ElementDeploy.h"
#include "app/Game/ESpawnMode.h"
#include "app/Game/MissionDeploy.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Game/SoundDeploy.h"

namespace app {

namespace table_check {

// Walks the config tables row by row and reports ids that lead to no row, plus parameters outside
// their range, as lines of text in one shared error list. CheckTable runs the table passes in a
// fixed order and then the skill rules, where it also notes which skill ids had findings. A failed
// rule adds its line and the pass goes on, so one row can give several. Number gives the findings
// one spelling for doubles: NaN and the infinities are written out by hand, because fmt would
// print them as nan and inf.
std::string Number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return fmt::format("{}", value);
}

}  // namespace table_check

namespace {

using namespace table_check;

void CheckMissions(ErrorList& errors) {
    for (const auto& mission : MissionDeploy::GetDeployList()) {
        // The unload has to come before the getters below, so that they fetch the table again
        // instead of handing back a copy loaded earlier in the same session. An empty name means
        // the mission has no such table, and there is nothing to unload.
        if (!mission->SpawnTab.empty()) TableDatabase::UnLoad("MonsterSpawn/" + mission->SpawnTab);
        if (!mission->SpawnTimeline.empty()) TableDatabase::UnLoad("MonsterSpawn/" + mission->SpawnTimeline);
        const TableT<MonsterSpawnDeploy> spawn = mission->GetSpawnTable(&errors);
        const TableT<SpawnTimelineDeploy> timeline = mission->GetSpawnTimeLine(&errors);
        // One of the two sources is enough: a mission with just a timeline passes, and the finding
        // appears when both are missing. The getters were given the error list as well, so their
        // own lines can stand before this one.
        if (!spawn && !timeline)
            errors.push_back(fmt::format(
                "Mission.tab 配置错误, id:{0} 配置的SpawnTab 或 SpawnTimeLine 不存在", mission->id));
        for (const auto& row : spawn) {
            // UINotice rows are left out, so their MonsterId may hold anything. For every other
            // mode the id is required: there is no test for zero, and an unset MonsterId is looked
            // up like any other.
            if (!row || row->Mode == ESpawnMode::UINotice) continue;
            if (!Exists<MonsterDeploy>(row->MonsterId))
                errors.push_back(fmt::format("{0} 配置错误, id:{1} 配置的MonsterId不存在:{2}", mission->SpawnTab,
                                             mission->id, row->MonsterId));
        }
        TableDatabase::UnLoad("Map/" + mission->MapResourceTab);
        if (!mission->GetMapResourceTable(&errors))
            errors.push_back(fmt::format("Mission.tab 配置错误, id:{0} 配置的MapResourceTab不存在:{1}", mission->id,
                                         mission->MapResourceTab));
    }
}

// Reference columns follow one convention here: zero or less means "not set" and passes, and a
// positive id must have a row in the table it points to. With HitSound 0 nothing is looked up;
// with HitSound 40 and no sound row 40 the finding names both the bullet and 40.
void CheckBullets(ErrorList& errors) {
    for (const auto& row : LoadChecked<BulletDeploy>(BulletDeploy::TableName, errors)) {
        // Rows with id 0 are passed over along with null ones, so nothing in them is checked.
        if (!row || row->id == 0) continue;
        const int32_t id = row->id;
        // Required for every bullet, unlike the optional ids below, so a column left at 0 is
        // reported.
        if (!(row->DamageInterval > 0))
            errors.push_back(fmt::format("Bullet.tab 配置错误, id:{0} DamageInterval <= 0??", id));
        if (row->BombSound > 0 && !Exists<SoundDeploy>(row->BombSound))
            errors.push_back(fmt::format("Bullet.tab 配置错误, id:{0} 配置了不存在的 BombSound:{1}", id, row->BombSound));
        if (row->HitSound > 0 && !Exists<SoundDeploy>(row->HitSound))
            errors.push_back(fmt::format("Bullet.tab 配置错误, id:{0} 配置了不存在的 HitSound:{1}", id, row->HitSound));
        if (row->ResourceId > 0 && !Exists<ResourceDeploy>(row->ResourceId))
            errors.push_back(
                fmt::format("Bullet.tab 配置错误, id:{0} 配置了不存在的ResourceId:{1}", id, row->ResourceId));
        if (row->AttachBuffId > 0 && !Exists<BuffDeploy>(row->AttachBuffId))
            errors.push_back(fmt::format("Bullet.tab 配置错误, id:{0} 配置了不存在的HitBuffId:{1}", id, row->AttachBuffId));
        if (row->BombEffectId > 0 && !Exists<ResourceDeploy>(row->BombEffectId))
            errors.push_back(
                fmt::format("Bullet.tab 配置错误, id:{0} 配置了不存在的BombEffectId:{1}", id, row->BombEffectId));
        if (row->HitEffectId > 0 && !Exists<ResourceDeploy>(row->HitEffectId))
            errors.push_back(
                fmt::format("Bullet.tab 配置错误, id:{0} 配置了不存在的HitEffectId:{1}", id, row->HitEffectId));
        if (row->Behaviour > 0 && !Exists<BulletBehaviourDeploy>(row->Behaviour))
            errors.push_back(fmt::format("Bullet.tab 配置错误, id:{0} 配置了不存在的 Behaviour:{1}", id, row->Behaviour));
    }
}

// The rule of one buff parameter: `exists` answers for the truncated id; the finding shows the
// parameter as written.
struct BuffParamRule {
    // Both members are references, so a rule may not outlive the row and the list it was built
    // from. CheckBuffParams makes one on the stack for each call.
    const BuffDeploy& Row;
    ErrorList& Errors;

    // For optional parameters: zero, negative and NaN count as unset and pass. A fraction such as
    // 0.5 is positive, so it is looked up, and by then it has been truncated to id 0. The template
    // parameter hides the Exists lookup of table_check inside this method.
    template <typename Exists>
    void Positive(double value, Exists exists, std::string_view label) const {
        if (value > 0) Always(value, exists, label);
    }
    // For required parameters: the lookup runs whatever the value, so 0 is reported unless the
    // lookup accepts id 0. A value of 12.7 is looked up as 12 but printed as 12.7, which is what
    // the table's editor will search for. The format string places the label, argument 3, ahead of
    // the value, argument 2.
    template <typename Exists>
    void Always(double value, Exists exists, std::string_view label) const {
        if (exists(ToId(value))) return;
        Errors.push_back(fmt::format("Buff.tab 配置错误, id:{0} type:{1} 配置的 {3} 不存在：{2}", Row.id,
                                     Name(Row.BuffType), Number(value), label));
    }
    // Returns early on a positive value instead of testing for <= 0, so NaN is reported too.
    void MustBePositive(double value, std::string_view param) const {
        if (value > 0) return;
        Errors.push_back(fmt::format("Buff.tab 配置错误, id:{0} type:{1} 配置的 {2} <= 0?", Row.id,
                                     Name(Row.BuffType), param));
    }
};

// These four give each lookup the same shape, a plain function from int32_t to bool, so that
// BuffParamRule can take any of them as an argument. ElementExists needs the cast because the
// element table is keyed by the enumeration.
bool BulletExists(int32_t id) { return Exists<BulletDeploy>(id); }
bool BuffExists(int32_t id) { return Exists<BuffDeploy>(id); }
bool ElementExists(int32_t id) { return Exists<ElementDeploy>(static_cast<EElement>(id)); }
bool IsBuffType(int32_t id) { return TableCheck::CheckBuffType(id); }

// What Param1 to Param5 mean depends on BuffType, so each case states which of them are ids and
// into which table. The labels are just text for the finding; a parameter moved to another column
// needs both its argument and its label changed.
void CheckBuffParams(const BuffDeploy& row, ErrorList& errors) {
    const BuffParamRule rule{row, errors};
    switch (row.BuffType) {
        case BuffType::Lighting:
            rule.MustBePositive(row.Param1, "Param1");
            rule.MustBePositive(row.Param2, "Param2");
            break;
        case BuffType::Crit:
        case BuffType::CritDamage:
            rule.Positive(row.Param2, BulletExists, "BulletId (Param2)");
            break;
        case BuffType::AttachElement:
            rule.Positive(row.Param2, ElementExists, "ElementId (Param2)");
            rule.Positive(row.Param3, ElementExists, "ElementId (Param3)");
            rule.Positive(row.Param4, ElementExists, "ElementId (Param4)");
            rule.Positive(row.Param5, ElementExists, "ElementId (Param5)");
            break;
        case BuffType::BulletDamage:
            rule.Positive(row.Param3, BulletExists, "BulletId (Param3)");
            // Param2 is retired for this type and the bullet id is read from Param3. Any value but
            // 0, negative ones included, is therefore reported as a likely slip.
            if (row.Param2 != 0)
                errors.push_back(fmt::format(
                    "Buff.tab 配置错误, id:{0} type:{1} 配置的 BulletId (Param2) 目前废弃状态，是否配错了", row.id,
                    Name(row.BuffType)));
            break;
        case BuffType::BulletHitForce:
            rule.Positive(row.Param3, BulletExists, "BulletId (Param3)");
            break;
        case BuffType::DamageByEnemyBuff:
            rule.Positive(row.Param2, IsBuffType, "BuffType (Param2)");
            rule.Positive(row.Param4, BulletExists, "BulletId (Param4)");
            break;
        case BuffType::AttackerAttachBuff:
            rule.Positive(row.Param1, IsBuffType, "BuffType (Param1)");
            // The buff to attach is required here, while the buff type in Param1 may stay unset. A
            // row with both at 0 passes the first rule and has id 0 looked up by the second.
            rule.Always(row.Param2, BuffExists, "BuffId (param2)");
            break;
        case BuffType::AttackerBuffDamage:
        case BuffType::AttackerBuffTime:
            rule.Positive(row.Param2, IsBuffType, "BuffType (param2)");
            break;
        case BuffType::AppendBuffToBullet:
            rule.Positive(row.Param1, BulletExists, "BulletId (param1)");
            rule.Positive(row.Param2, BuffExists, "BuffId (param2)");
            rule.Positive(row.Param3, BuffExists, "BuffId (Param3)");
            rule.Positive(row.Param4, BuffExists, "BuffId (Param4)");
            rule.Positive(row.Param5, BuffExists, "BuffId (Param5)");
            break;
        // Types without a case pass silently, so a new buff type whose parameters hold ids needs
        // its own case to be checked at all.
        default:
            break;
    }
}

void CheckBuffs(ErrorList& errors) {
    for (const auto& row : LoadChecked<BuffDeploy>(BuffDeploy::TableName, errors)) {
        if (!row || row->id == 0) continue;
        const int32_t id = row->id;
        // The row still goes on to the effect checks and to CheckBuffParams, where None has no
        // case and adds nothing more.
        if (row->BuffType == BuffType::None)
            errors.push_back(fmt::format("Buff.tab 配置错误, id:{0} 没配置BuffType?", id));
        if (row->EffectId > 0 && !Exists<ResourceDeploy>(row->EffectId))
            errors.push_back(fmt::format("Buff.tab 配置错误, id:{0} 配置了不存在的 EffectId:{1}", id, row->EffectId));
        if (row->RemoveEffectId > 0 && !Exists<ResourceDeploy>(row->RemoveEffectId))
            errors.push_back(
                fmt::format("Buff.tab 配置错误, id:{0} 配置了不存在的 RemoveEffectId:{1}", id, row->RemoveEffectId));
        CheckBuffParams(*row, errors);
    }
}

void CheckDropItems(ErrorList& errors) {
    for (const auto& row : LoadChecked<DropItemDeploy>(DropItemDeploy::TableName, errors)) {
        // Null rows are the only ones skipped; a row with id 0 is checked like the rest.
        if (!row) continue;
        if (row->PickSound > 0 && !Exists<SoundDeploy>(row->PickSound))
            errors.push_back(
                fmt::format("DropItem.tab 配置错误, id:{0} 配置了不存在的 PickSound:{1}", row->id, row->PickSound));
        if (row->ResourceId > 0 && !Exists<ResourceDeploy>(row->ResourceId))
            errors.push_back(
                fmt::format("DropItem.tab 配置错误, id:{0} 配置了不存在的ResourceId:{1}", row->id, row->ResourceId));
    }
}

void CheckCharacters(ErrorList& errors) {
    for (const auto& row : LoadChecked<CharacterDeploy>(CharacterDeploy::TableName, errors)) {
        if (!row) continue;
        const int32_t id = row->id;
        // The two lambdas differ in the table they search. Both take the column name for the
        // finding, so UpgradeSound 7 without a sound row ends in "UpgradeSound:7".
        auto sound = [&](int32_t value, std::string_view column) {
            if (value > 0 && !Exists<SoundDeploy>(value))
                errors.push_back(
                    fmt::format("Character.tab 配置错误, id:{0} 配置了不存在的 {2}:{1}", id, value, column));
        };
        auto resource = [&](int32_t value, std::string_view column) {
            if (value > 0 && !Exists<ResourceDeploy>(value))
                errors.push_back(
                    fmt::format("Character.tab 配置错误, id:{0} 配置了不存在的 {2}:{1}", id, value, column));
        };
        sound(row->UpgradeSound, "UpgradeSound");
        sound(row->DieSound, "DieSound");
        sound(row->HitSound, "HitSound");
        resource(row->UpgradeEffect, "UpgradeEffect");
        resource(row->HitEffect, "HitEffect");
        resource(row->DieEffect, "DieEffect");
        // List entries have no "not set" value: a 0 in Skills is looked up like any other id,
        // where the sound and effect columns above would let it pass.
        for (const int32_t skill : row->Skills)
            if (!Exists<SkillDeploy>(skill))
                errors.push_back(fmt::format("Character.tab 配置错误, id:{0} 配置了不存在的Skill:{1}", id, skill));
    }
}

void CheckMonsters(ErrorList& errors) {
    for (const auto& row : LoadChecked<MonsterDeploy>(MonsterDeploy::TableName, errors)) {
        if (!row || row->id == 0) continue;
        const int32_t id = row->id;
        // The columns are copied into an array so that the index can supply the column number: a
        // bad id at i = 2 is reported as Skill3. The loop bound is written out separately, so a
        // sixth column means changing both.
        const int32_t skills[] = {row->Skill1, row->Skill2, row->Skill3, row->Skill4, row->Skill5};
        for (int i = 0; i < 5; ++i)
            if (skills[i] > 0 && !Exists<SkillDeploy>(skills[i]))
                errors.push_back(
                    fmt::format("Monster.tab 配置错误, id:{0} 配置了不存在的Skill{2}:{1}", id, skills[i], i + 1));
        if (row->ResId > 0 && !Exists<ResourceDeploy>(row->ResId))
            errors.push_back(fmt::format("Monster.tab 配置错误, id:{0} 配置了不存在的Move动作ID:{1}", id, row->ResId));
        if (row->DieResId > 0 && !Exists<ResourceDeploy>(row->DieResId))
            errors.push_back(fmt::format("Monster.tab 配置错误, id:{0} 配置了不存在的Die动作ID:{1}", id, row->DieResId));
        // The column name is used for the text of the findings alone; the list behind the pointer
        // is what gets checked.
        TableCheck::CheckMonsterDropItem(*row, "Drop1", &row->Drop1, errors);
        TableCheck::CheckMonsterDropItem(*row, "Drop2", &row->Drop2, errors);
        TableCheck::CheckMonsterDropItem(*row, "Drop3", &row->Drop3, errors);
    }
}

}  // namespace

// Both lists are appended to and not cleared, so a caller that reuses them for a second run gets
// the old findings as well.
void TableCheck::CheckTable(ErrorList& errorList, std::vector<int32_t>& errorSkillId) {
    CheckMissions(errorList);
    CheckBullets(errorList);
    CheckBuffs(errorList);
    CheckDropItems(errorList);
    CheckCharacters(errorList);
    CheckMonsters(errorList);
    // Parse errors of the skill table go straight to errorList. They belong to no row here, so
    // they add nothing to errorSkillId.
    for (const auto& row : LoadChecked<SkillDeploy>(SkillDeploy::TableName, errorList)) {
        if (!row || row->id == 0) continue;
        // A list for this row alone is what shows whether the skill failed any rule; errorList
        // already holds lines from other tables and rows.
        ErrorList found;
        if (row->CastCount < 1) found.push_back(fmt::format("Skill.tab 配置错误, id:{0} CastCount <= 0?", row->id));
        CheckSkillTrigger(*row, found);
        CheckSkillTarget(*row, found);
        CheckSkillCast(*row, found);
        const SkillDeploy& s = *row;
        // The six end actions share one rule set. Each call passes its own column name, so a
        // finding tells which of the six is meant.
        CheckSkillEndAction(s, "EndAction1", s.End_1, s.End_1_Param1, s.End_1_Param2, s.End_1_Param3,
                            s.End_1_Param4, found);
        CheckSkillEndAction(s, "EndAction2", s.End_2, s.End_2_Param1, s.End_2_Param2, s.End_2_Param3,
                            s.End_2_Param4, found);
        CheckSkillEndAction(s, "EndAction3", s.End_3, s.End_3_Param1, s.End_3_Param2, s.End_3_Param3,
                            s.End_3_Param4, found);
        CheckSkillEndAction(s, "EndAction4", s.End_4, s.End_4_Param1, s.End_4_Param2, s.End_4_Param3,
                            s.End_4_Param4, found);
        CheckSkillEndAction(s, "EndAction5", s.End_5, s.End_5_Param1, s.End_5_Param2, s.End_5_Param3,
                            s.End_5_Param4, found);
        CheckSkillEndAction(s, "EndAction6", s.End_6, s.End_6_Param1, s.End_6_Param2, s.End_6_Param3,
                            s.End_6_Param4, found);
        // Reached after all rules have run, so a skill with five findings adds five lines but its
        // id once.
        if (found.empty()) continue;
        errorList.insert(errorList.end(), found.begin(), found.end());
        errorSkillId.push_back(row->id);
    }
}

// Compares against the enumeration's members one by one, so gaps between the defined values are
// rejected, which a range test would miss. BuffParamRule::Positive and TriggerBuffType skip values
// of zero or less before asking.
bool TableCheck::CheckBuffType(int32_t source) {
    for (const auto& member : platform::reflect::MembersOf<BuffType>())
        if (member.Value == source) return true;
    return false;
}

void TableCheck::CheckMonsterDropItem(const MonsterDeploy& deploy, std::string_view columnName,
                                      const std::vector<std::vector<int32_t>>* dropInfo, ErrorList& errorList) {
    if (!dropInfo) return;
    for (const auto& entry : *dropInfo) {
        // An entry must hold three numbers, the first being the drop item id. {12, 1, 50} goes on
        // to the lookup of 12, while {12, 1} is reported and skipped. The skip also keeps entry[0]
        // below from reading an empty entry.
        if (entry.size() != 3) {
            errorList.push_back(fmt::format("Monster.tab 配置错误, id:{0} {1} 中的内容数组数量目前不为3", deploy.id,
                                            columnName));
            continue;
        }
        // The id is required, so 0 is looked up too. The other two numbers are not examined.
        if (!Exists<DropItemDeploy>(entry[0]))
            errorList.push_back(fmt::format("Monster.tab 配置错误, id:{0} {1} 配置的DropItemId不存在, DropItemId:{2}",
                                            deploy.id, columnName, entry[0]));
    }
}

}  // namespace app
