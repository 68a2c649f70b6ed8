// The table check over small broken tables: the exact findings, their order and the refused skills.
#include "app/EditorPreview/TableCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/TableTextSource.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::LogCapture;
using platform::engine::LogLevel;

// Fixture for the tests that need table rows. It points the loader at the "tablecheck" fixtures
// before each test and unloads after it, so rows loaded in one test do not reach the next. Log is
// a member and therefore exists before SetUp runs and until TearDown has finished.
class TableCheckTest : public testing::Test {
protected:
    // Sets the content root first and unloads second, so that lookups made afterwards load from
    // the new folder. A test may call it again to leave the default fixtures; without the unload,
    // rows already loaded from the former root could still answer.
    void Use(const std::string& root) {
        SetTableContentRoot(std::string(GAME_FIXTURES_DIR) + "/" + root);
        TableDatabase::UnLoadAll();
    }
    void SetUp() override { Use("tablecheck"); }
    // Drops the rows but leaves the content root set. The next fixture test sets the root again in
    // SetUp, while the plain TEST cases in this file do not touch it.
    void TearDown() override { TableDatabase::UnLoadAll(); }
    LogCapture Log;
};

// Compared element by element, so order, spacing and mixed punctuation belong to the contract. The
// groups run spawn, mission, bullet, buff, drop item, character, monster, skill; a new rule needs
// its line at the place where CheckTable reaches it. Ids read from double columns are printed as
// configured and not as looked up, hence 1003.9 and 1e+30. One row can give several findings:
// bullet 1002 alone gives eight.
const std::vector<std::string> kFindings = {
    "Spawn_1 配置错误, id:1 配置的MonsterId不存在:999",
    "Mission.tab 配置错误, id:2 配置的SpawnTab 或 SpawnTimeLine 不存在",
    "Mission.tab 配置错误, id:3 配置的SpawnTab 或 SpawnTimeLine 不存在",
    "Mission.tab 配置错误, id:3 配置的MapResourceTab不存在:Map_Missing",
    "Bullet.tab 配置错误, id:1002 DamageInterval <= 0??",
    "Bullet.tab 配置错误, id:1002 配置了不存在的 BombSound:9",
    "Bullet.tab 配置错误, id:1002 配置了不存在的 HitSound:8",
    "Bullet.tab 配置错误, id:1002 配置了不存在的ResourceId:7",
    "Bullet.tab 配置错误, id:1002 配置了不存在的HitBuffId:66",
    "Bullet.tab 配置错误, id:1002 配置了不存在的BombEffectId:5",
    "Bullet.tab 配置错误, id:1002 配置了不存在的HitEffectId:4",
    "Bullet.tab 配置错误, id:1002 配置了不存在的 Behaviour:3",
    "Buff.tab 配置错误, id:2 没配置BuffType?",
    "Buff.tab 配置错误, id:2 配置了不存在的 EffectId:99",
    "Buff.tab 配置错误, id:2 配置了不存在的 RemoveEffectId:98",
    "Buff.tab 配置错误, id:3 type:Lighting 配置的 Param1 <= 0?",
    "Buff.tab 配置错误, id:3 type:Lighting 配置的 Param2 <= 0?",
    "Buff.tab 配置错误, id:5 type:CritDamage 配置的 BulletId (Param2) 不存在：1003.9",
    "Buff.tab 配置错误, id:6 type:AttachElement 配置的 ElementId (Param3) 不存在：77",
    "Buff.tab 配置错误, id:7 type:BulletDamage 配置的 BulletId (Param3) 不存在：1009",
    "Buff.tab 配置错误, id:7 type:BulletDamage 配置的 BulletId (Param2) 目前废弃状态，是否配错了",
    "Buff.tab 配置错误, id:9 type:DamageByEnemyBuff 配置的 BuffType (Param2) 不存在：93",
    "Buff.tab 配置错误, id:9 type:DamageByEnemyBuff 配置的 BulletId (Param4) 不存在：2000",
    "Buff.tab 配置错误, id:10 type:AttackerAttachBuff 配置的 BuffType (Param1) 不存在：200",
    "Buff.tab 配置错误, id:10 type:AttackerAttachBuff 配置的 BuffId (param2) 不存在：0",
    "Buff.tab 配置错误, id:12 type:AttackerBuffTime 配置的 BuffType (param2) 不存在：95",
    "Buff.tab 配置错误, id:13 type:AppendBuffToBullet 配置的 BulletId (param1) 不存在：5000",
    "Buff.tab 配置错误, id:13 type:AppendBuffToBullet 配置的 BuffId (Param3) 不存在：50",
    "Buff.tab 配置错误, id:13 type:AppendBuffToBullet 配置的 BuffId (Param4) 不存在：1e+30",
    "DropItem.tab 配置错误, id:2 配置了不存在的 PickSound:5",
    "DropItem.tab 配置错误, id:2 配置了不存在的ResourceId:55",
    "Character.tab 配置错误, id:2 配置了不存在的 UpgradeSound:9",
    "Character.tab 配置错误, id:2 配置了不存在的 DieSound:8",
    "Character.tab 配置错误, id:2 配置了不存在的 HitSound:7",
    "Character.tab 配置错误, id:2 配置了不存在的 UpgradeEffect:99",
    "Character.tab 配置错误, id:2 配置了不存在的 HitEffect:98",
    "Character.tab 配置错误, id:2 配置了不存在的 DieEffect:97",
    "Character.tab 配置错误, id:2 配置了不存在的Skill:0",
    "Character.tab 配置错误, id:2 配置了不存在的Skill:7777",
    "Monster.tab 配置错误, id:102 配置了不存在的Skill2:8888",
    "Monster.tab 配置错误, id:102 配置了不存在的Move动作ID:99",
    "Monster.tab 配置错误, id:102 配置了不存在的Die动作ID:98",
    "Monster.tab 配置错误, id:102 Drop1 中的内容数组数量目前不为3",
    "Monster.tab 配置错误, id:102 Drop1 配置的DropItemId不存在, DropItemId:7",
    "Skill.tab 配置错误, id:1002 TargetMethod:None, TargetMethod = None ? ",
    "Skill.tab 配置错误, id:1002 CastMethod:None, CastMethod = None ? ",
    "Skill.tab 配置错误, id:1003 TriggerAction:Interval, 前摇时间param4 >= cd时间param1 了",
    "Skill.tab 配置错误, id:1005 EndAction2:AddBuff, 当前技能配置的TargetMethod 为 Position, 无法操作 Buff",
    "Skill.tab 配置错误, id:1006 EndAction6:CastSkillRandom, param1 配置的skillID不存在:5?",
    "Skill.tab 配置错误, id:1006 EndAction6:CastSkillRandom, param3 配置的skillID不存在:7?",
    "Skill.tab 配置错误, id:1007 CastCount <= 0?",
    "Skill.tab 配置错误, id:1007 CastMethod:Bullet, param1 配置的子弹ID不存在:0",
    "Skill.tab 配置错误, id:1008 TriggerAction:OnCrit, Param3配置的Bullet不存在:4444",
    "1Skill.tab 配置错误, id:1008 EndAction1:AddBuffRange, param1: BuffId不存在55",
    "Skill.tab 配置错误, id:1009 EndAction1:CastSkill, SkillId 不存在",
    "Skill.tab 配置错误, id:1009 EndAction2:AddRandomBuff, param3: BuffId不存在66",
};

// Runs the complete check over the broken fixtures and compares both outputs, the messages and the
// ids of the refused skills.
TEST_F(TableCheckTest, FindsEveryBrokenReferenceInTableOrderAndRefusesTheBrokenSkills) {
    ErrorList findings;
    std::vector<int32_t> refused;
    TableCheck::CheckTable(findings, refused);
    EXPECT_EQ(findings, kFindings);
    // Each broken skill is listed once, however many findings it has: 1002 and 1006 have two each
    // in kFindings and still one entry here. Broken rows of other tables add nothing; buff 2 and
    // monster 102 have findings but are not in this list.
    EXPECT_EQ(refused, (std::vector<int32_t>{1002, 1003, 1005, 1006, 1007, 1008, 1009}));
    // Missing tables are the loader's to report, in the error log and not among the findings.
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "配置表不存在:MonsterSpawn/Spawn_Missing"));
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "配置表不存在:Map/Map_Missing"));
}

// CheckTable must add to the lists and not clear them, so a caller can collect several checks into
// one list.
TEST_F(TableCheckTest, AppendsToWhatTheListsAlreadyHold) {
    ErrorList findings = {"earlier"};
    std::vector<int32_t> refused = {7};
    TableCheck::CheckTable(findings, refused);
    // One earlier entry plus the full set. It is an ASSERT so that front() below is not reached
    // with an empty list.
    ASSERT_EQ(findings.size(), kFindings.size() + 1);
    EXPECT_EQ(findings.front(), "earlier");
    EXPECT_EQ(refused.front(), 7);
}

// CheckSpawnTimeLine takes no list and reports through the error log, so this test compares the
// captured log and not an ErrorList. The loader's own conversion errors are written to the same
// log and show up between the check's lines.
TEST_F(TableCheckTest, SpawnTimelinesLogEachBadIndexTemplateAndPoolColumn) {
    TableCheck::CheckSpawnTimeLine();
    const std::string noPool1 = "SpawnTimeLine MonsterIdIndex1 配置的索引在SpawnMonster/Pool.tab的 poolNormal == null?, 索引:";
    const std::string noPool2 = "SpawnTimeLine MonsterIdIndex2 配置的索引在SpawnMonster/Pool.tab的 poolNormal == null?, 索引:";
    // This text has an extra "s" before 配置 that the one for MonsterIdIndex2 lacks. The prefixes
    // are therefore written out one by one; building them from a single pattern with the number
    // filled in would not match.
    const std::string beyond1 = "SpawnTimeLine MonsterIdIndex1 s配置的索引在SpawnMonster/Pool.tab的Normal中未提供, 索引:";
    const std::string beyond2 = "SpawnTimeLine MonsterIdIndex2 配置的索引在SpawnMonster/Pool.tab的Normal中未提供, 索引:";
    const std::string noTemplate =
        "SpawnTimeLine配置的索引在SpawnMonster/Pool.tab的DefaultTemplateId不存在，检查Template.tab, missionId:";
    const std::string noColumn = "Template中配置的PoolName:Missing 在Pool.tab中不存在(无这个列),  missionId:";
    // The lines follow the missions in ascending order. Mission 5 shows how one bad cell spreads:
    // its pool cell "many" cannot be converted to int[], which is logged once, and then the
    // indices 0, 1, 2 and 4 over timelines 1 and 2 each report a null pool. Mission 1 has a
    // readable pool, so its indices 3 and 5 are reported as beyond the pool instead. Mission 4 has
    // no pool row and gives a single line.
    const std::vector<std::string> expected = {
        beyond1 + "3 missionId:1 timelineId:1",
        beyond2 + "5 missionId:1 timelineId:1",
        noColumn + "1",
        "将Pool.tab内容转换为int[]失败, 当前配置内容:5",
        "Template中配置的PoolName:Bad,Pool.tab中不为数组? missionId:1",
        noTemplate + "1 timelineId:1 templateId:9",
        noColumn + "1",
        "SpawnMonster/Pool.tab中找不到关卡ID:4, 没配置?",
        "将Pool.tab内容转换为int[]失败, 当前配置内容:\"many\"",
        noPool1 + "0 missionId:5 timelineId:1",
        noPool1 + "1 missionId:5 timelineId:1",
        noPool2 + "2 missionId:5 timelineId:1",
        noPool1 + "4 missionId:5 timelineId:2",
        beyond1 + "2 missionId:6 timelineId:1",
        beyond1 + "3 missionId:6 timelineId:1",
        beyond2 + "5 missionId:6 timelineId:1",
        noColumn + "6",
        noTemplate + "6 timelineId:1 templateId:9",
        noColumn + "6",
    };
    // Compares the complete error log, so one additional error from the loader or the check makes
    // the test fail.
    EXPECT_EQ(Log.Texts(LogLevel::Error), expected);
}

// A cell that does not match its column type becomes a finding at the place of its table: the
// bullet cell "fast" comes before the rule finding for bullet 5, and the monster cell "abc" comes
// after both. These messages name the table and the value but no row id.
TEST_F(TableCheckTest, MalformedCellsAreFindingsWhereTheirTableIsCheckedAndMissingTablesEndNothing) {
    Use("tablecheck_malformed");
    const std::vector<std::string> expected = {
        "Bullet.tab 配置错误, Value与定义的类型不匹配: fast",
        "Bullet.tab 配置错误, id:5 DamageInterval <= 0??",
        "Monster.tab 配置错误, Value与定义的类型不匹配: abc",
    };
    // Nothing is unloaded by the test between the runs. A check that reported a bad cell just on
    // the first load would leave the second list short.
    for (int run = 0; run < 2; ++run) {  // a second run (the preview's reload) finds the same
        ErrorList findings;
        std::vector<int32_t> refused;
        TableCheck::CheckTable(findings, refused);
        EXPECT_EQ(findings, expected) << "run " << run;
        // The bad cells are in the bullet and monster tables, so no skill is refused.
        EXPECT_TRUE(refused.empty());
    }
    // The missing Character table is logged and gives no finding. In kFindings, characters are
    // checked before monsters, so the Monster finding above shows that the check went on past the
    // missing table.
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "配置表不存在:Character"));
    // Has no expectation on its output: the call just has to return with these tables.
    TableCheck::CheckSpawnTimeLine();
}

// With no tables to read, both checks must return normally. The log line for Mission is the
// evidence that the check really tried to load something, since empty lists alone would also
// result from a check that did nothing.
TEST_F(TableCheckTest, AnEmptyContentRootGivesNoFindingAndNoCrash) {
    Use("tablecheck_absent");
    ErrorList findings;
    std::vector<int32_t> refused;
    TableCheck::CheckTable(findings, refused);
    TableCheck::CheckSpawnTimeLine();
    EXPECT_TRUE(findings.empty());
    EXPECT_TRUE(refused.empty());
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "配置表不存在:Mission"));
}

// Tests both edges of the range: 0 and 92 are accepted, -1 and 93 are not. Zero counts as defined
// here, so rules that need a real type must test for it themselves, as the KillEnemyViaBuff
// trigger does with its own message for 0. No fixture is used because the answer needs no table.
TEST(TableCheckBuffType, AcceptsExactlyTheDefinedValues) {
    for (int32_t v : {0, 2, 44, 92}) EXPECT_TRUE(TableCheck::CheckBuffType(v)) << v;
    for (int32_t v : {-1, 93, std::numeric_limits<int32_t>::max()}) EXPECT_FALSE(TableCheck::CheckBuffType(v)) << v;
}

TEST(TableCheckTarget, PointTargetsAreNoCreatureTargets) {
    // Raw enum numbers of the targets that are a place and not a creature. A target missing from
    // this list is expected to count as a creature target.
    const std::vector<int> points = {2, 5, 12, 14, 15, 20, 21, 22, 23, 24, 26, 27, 28, 30, 32};
    // The sweep goes past 32, the last point target, so the numbers 33 to 40 must count as
    // creature targets too. A new point target within the sweep has to be added to the list above.
    for (int v = 0; v <= 40; ++v) {
        SkillDeploy skill;
        skill.TargetMethod = static_cast<ESkillTarget>(v);
        const bool point = std::find(points.begin(), points.end(), v) != points.end();
        EXPECT_EQ(TableCheck::CheckIsCreatureTargetMethod(skill), !point) << v;
    }
}

// One end action against the fixture tables (bullet 1001, buff 1, skill 1001, resource 10,
// monster 101, drop item 1, sound 1 exist; nothing has id 0).
struct ActionCase {
    // Selects the rule under test and also supplies the action name in the expected message,
    // through EnumName.
    ESkillAction Action;
    ESkillTarget Target;
    // Passed on as param1 to param4. They are doubles, so a row can hold fractions, NaN and values
    // too large for an int32 id.
    double P1, P2, P3, P4;
    std::vector<std::string> Expected;  // after "Skill.tab 配置错误, id:7 EndAction3:<action>, "
};

// Calls the end action check directly, one action per row. Ids are looked up without their
// fraction but printed with it: 1001.9 finds bullet 1001 and gives no finding, while an unknown
// 4.25 is reported as 4.25. The value 1e12 fits no int32 and must be reported as missing, printed
// in full.
TEST_F(TableCheckTest, EndActionRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Shared by the buff actions when the target is a place. Cure and StopMove have their own
    // wording, so their rows spell it out.
    const std::string position = "当前技能配置的TargetMethod 为 Position, 无法操作 Buff";
    using A = ESkillAction;
    using T = ESkillTarget;
    // Whether 0 means "not set" depends on the action. Dash accepts 0 for its effect and skill,
    // and CastSkillRandom skips a 0, but Explosion and PlaySound report it as a missing id. Some
    // parameters lift the place restriction: AddBuff at RandomPoint passes with param3 = 1 but not
    // with 0.5, RemoveBuff passes with param2 = 1, and StopMove already passes with param3 = 0.5.
    const std::vector<ActionCase> cases = {
        {A::None, T::RandomPoint, 0, 0, 0, 0, {}},
        {A::BindBullet, T::Self, 1001, 0, 0, 0, {}},
        {A::BindBullet, T::SelfCircle, 2, 0, 0, 0, {"BulletId 不存在", position}},
        {A::ShootLaser, T::Self, 3, 0, -1, 12.5, {"param1 配置的BulletId不存在:3?", "param2 <= 0?", "param3 <= 0?", "param4 配置的特效ID不存在:12.5"}},
        {A::ShootLaser, T::Self, 1001.9, 1, 1, 10, {}},
        {A::Explosion, T::Self, 0, 0, 0, 0, {"BulletId 不存在"}},
        {A::AddBuff, T::RandomPoint, 1, 0, 1, 0, {}},
        {A::AddBuff, T::RandomPoint, 90, 0, 0.5, 0, {"BuffId 不存在", position}},
        {A::AddBuff, T::NearEnemy, 1, 0, 0, 0, {}},
        {A::AddRandomBuff, T::ScreenEdge, 0, 80, 0, 1, {"param2: BuffId不存在80", position}},
        {A::AddBuffRange, T::Self, -5, 0, 0, 0, {}},
        {A::RemoveBuff, T::CritPos, 1, 0, 0, 0, {position}},
        {A::RemoveBuff, T::CritPos, 1, 1, 0, 0, {}},
        {A::CastSkill, T::Self, nan, 0, 0, 0, {"SkillId 不存在"}},  // NaN reads as id 0
        {A::CastSkillRandom, T::Self, 0, 3, 1001, 4.25, {"param2 配置的skillID不存在:3?", "param4 配置的skillID不存在:4.25?"}},
        {A::CircleBullet, T::Self, 1001, 0, 0, 0, {"子弹数量 <= 0?"}},
        {A::Cure, T::HatredEnemyBack, 0, 0, 0, 0, {"当前技能配置的TargetMethod 为 Position, 无法进行加血"}},
        {A::Cure, T::HatredEnemy, 0, 0, 0, 0, {}},
        {A::PlayEffect, T::Self, 5, 0, 0, 0, {"param1: ResourceId 不存在"}},
        {A::Dash, T::Self, 0, 5, 0, 6, {"Param2: ResourceId 不存在", "Param4: SkillId 不存在"}},
        {A::Dash, T::Self, 0, 0, 0, 0, {}},
        {A::SummonMonster, T::Self, 7, 0, 0, 0, {"Param1: MonsterId 不存在"}},
        {A::DirectDamage, T::Self, 0, 5, 6, 0, {"param2: ResourceId 不存在", "param3: ResourceId 不存在"}},
        {A::DamageAoe, T::Self, 8, 0, 0, 0, {"param1: BulletId不存在8"}},
        {A::StopMove, T::RandomPoint, 0, 0, 0, 0, {"当前技能配置的TargetMethod 为 Position, 无法 StopMove", "param1: 延迟时间 <= 0?"}},
        {A::StopMove, T::RandomPoint, 1, 0, 0.5, 0, {}},
        {A::WarningLine, T::Self, 0, 0, 0, 0, {"param1: 预警 <= 0?", "param2: ResourceId 不存在"}},
        {A::WarningCircle, T::Self, 1, 10, 0, 0, {}},
        {A::AbsorbEnemy, T::Self, 0, 0, 0, 0, {"param1: radius <= 0?"}},
        {A::Taunt, T::Self, 2, 0, 0, 0, {}},
        {A::Hatch, T::Self, 103, 0, 0, 0, {"param1: MonsterId不存在： 103"}},
        {A::AddExtraHp, T::Self, 0, 0, 0, 0, {"param1 <= 0?"}},
        {A::TheWorld, T::Self, -1, 0, 0, 0, {"param1 <= 0?"}},
        {A::AddShield, T::Self, 0, 0, 3, 0, {"param3: Resource不存在： 3"}},
        {A::DropItem, T::Self, 0, 0, 0, 0, {"DropItemId 不存在:0"}},
        {A::PlaySound, T::Self, 2, 0, 0, 0, {"SoundId 不存在:2"}},
        {A::PlayAnimation, T::Self, 0, 0, 0, 0, {"param1 <= 0?"}},
        {A::AddSkill, T::Self, 1e12, 0, 0, 0, {"SkillId不存在:1000000000000"}},
        {A::UnbindSkill, T::Self, 1001, 0, 0, 0, {}},
        {A::PlayEffectPrefabSlot, T::Self, 12, 0, 0, 0, {"param1: Resource不存在： 12"}},
        {A::ShootBulletPrefabSlot, T::Self, 13, 0, 0, 0, {"param1: Bullet不存在： 13"}},
        {A::ChangeScale, T::Self, 0, 0, 0, 0, {"param1 == 0?"}},
        {A::ChangeScale, T::Self, -0.5, 0, 0, 0, {}},
        {A::SpawnFormation, T::Self, 14, 0, 0, 0, {"param1 MonsterId不存在:14"}},
    };
    for (const ActionCase& c : cases) {
        // A fresh row for each case, with just the id and target set. The action and its
        // parameters are passed as arguments, so "EndAction3" serves as the label in the message
        // and the row's own end action fields stay at their defaults.
        SkillDeploy skill;
        skill.id = 7;
        skill.TargetMethod = c.Target;
        ErrorList found;
        TableCheck::CheckSkillEndAction(skill, "EndAction3", c.Action, c.P1, c.P2, c.P3, c.P4, found);
        std::vector<std::string> expected;
        for (const std::string& tail : c.Expected) {
            // Findings of AddBuffRange start with an extra "1", as the one for skill 1008 in
            // kFindings does. A row that expects a finding for this action needs the prefix to
            // match.
            const std::string prefix = c.Action == A::AddBuffRange ? "1" : "";
            expected.push_back(prefix + "Skill.tab 配置错误, id:7 EndAction3:" + std::string(EnumName(c.Action)) + ", " + tail);
        }
        EXPECT_EQ(found, expected) << EnumName(c.Action) << " p1=" << c.P1;
    }
}

// Trigger and target rules of one skill row.
struct RuleCase {
    ESkillTrigger Trigger;
    // There is no T5: TriggerParam5 keeps its default in these rows.
    double T1, T2, T3, T4, T6;
    ESkillTarget Target;
    double G1, G2, G3;
    // Holds complete messages, unlike ActionCase, because a row may mix trigger and target
    // findings with different prefixes.
    std::vector<std::string> Expected;
};

// Most rows isolate one side: T::Self adds no target finding, and E::None adds no trigger finding.
// The remaining rows pair a target with the trigger it requires and so also show that the pairing
// is accepted.
TEST_F(TableCheckTest, TriggerAndTargetRules) {
    using E = ESkillTrigger;
    using T = ESkillTarget;
    const std::string trig = "Skill.tab 配置错误, id:7 TriggerAction:";
    const std::string targ = "Skill.tab 配置错误, id:7 TargetMethod:";
    // A failed rule does not stop the next: IntervalDual with zeros gives three findings. The
    // distances sit in different parameters. NearEnemyRandomPoint with 0, 5, 0 has near 5 in
    // param2 and far 0 in param3, so far is both below near and not positive. ScreenForward with
    // 5, 0 gives the same two findings from param1 and param2. RandomEnemy with 1, 5, 0 gives
    // none.
    const std::vector<RuleCase> cases = {
        {E::Delay, 0, 0, 0, 0, 0, T::Self, 0, 0, 0, {trig + "Delay, 参数的延迟时间小于等于0?"}},
        {E::Interval, 0, 0, 0, 0, 0, T::Self, 0, 0, 0, {trig + "Interval, CD小于等于0?"}},
        {E::Interval, 2, 0, 0, 0, 0, T::Self, 0, 0, 0, {}},
        {E::IntervalDual, 0, 0, 0, 0, 0, T::Self, 0, 0, 0,
         {trig + "IntervalDual, 主CD param1 <= 0?", trig + "IntervalDual, 子CD param2 <= 0?",
          trig + "IntervalDual, 释放次数 param3 <= 0?"}},
        {E::BulletHitEnemy, 0, 0, 9, 0, 93, T::BulletHitCreature, 0, 0, 0,
         {trig + "BulletHitEnemy, Param3配置的Bullet不存在:9", trig + "BulletHitEnemy, Param6配置的BuffType不存在:93"}},
        {E::AddBuffToEnemy, 0, 1, 100, 2.5, 0, T::AddedBuffEnemy, 0, 0, 0,
         {trig + "AddBuffToEnemy, 触发几率为0?", trig + "AddBuffToEnemy, Param3配置的BuffType不存在:100"}},
        {E::KillEnemy, 0, 0, 99, 5, 0, T::KilledEnemy, 0, 0, 0,
         {trig + "KillEnemy, Param3配置的BuffType不存在:99", trig + "KillEnemy, Param4配置的Bullet不存在:5"}},
        {E::KillEnemyViaBuff, 0, 0, 0, 0, 0, T::Self, 0, 0, 0, {trig + "KillEnemyViaBuff, buffType为0?"}},
        {E::KillEnemyViaBuff, 0, 200, 0, 0, 0, T::Self, 0, 0, 0, {trig + "KillEnemyViaBuff, Param2配置的BuffType不存在:200"}},
        {E::OnMove1M, 0, 0, 0, 0, 0, T::Self, 0, 0, 0, {trig + "OnMove1M, Param2 <= 0?"}},
        {E::OnNearbyHatred, 0, 1, 0, 0, 0, T::Self, 0, 0, 0, {}},
        {E::None, 0, 0, 0, 0, 0, T::NearEnemy, 0, 0, 0, {targ + "NearEnemy, 距离 <= 0 ?"}},
        {E::None, 0, 0, 0, 0, 0, T::NearEnemyRandomPoint, 0, 5, 0,
         {targ + "NearEnemyRandomPoint, Param1 <= 0?", targ + "NearEnemyRandomPoint, Param2 最远距离 < 最近距离?",
          targ + "NearEnemyRandomPoint, Param3 最远距离 <= 0 ?"}},
        {E::None, 0, 0, 0, 0, 0, T::ScreenForward, 5, 0, 0,
         {targ + "ScreenForward, 最远距离 < 最近距离?", targ + "ScreenForward, 最远距离 <= 0 ?"}},
        {E::None, 0, 0, 0, 0, 0, T::RandomEnemy, 1, 5, 0, {}},
        {E::None, 0, 0, 0, 0, 0, T::BulletHitCreature, 0, 0, 0,
         {targ + "BulletHitCreature 必须与 Trigger: BulletHitEnemy 配对使用"}},
        {E::None, 0, 0, 0, 0, 0, T::BulletExplosionPos, 0, 0, 0,
         {targ + "BulletExplosionPos 必须与 Trigger: OnBulletExplosion 配对使用"}},
        {E::None, 0, 0, 0, 0, 0, T::SummonHitCreature, 0, 0, 0,
         {targ + "SummonHitCreature 必须与 Trigger: SummonHitEnemy 配对使用"}},
        {E::None, 0, 0, 0, 0, 0, T::AddedBuffEnemy, 0, 0, 0,
         {targ + "AddedBuffEnemy 必须与 Trigger: AddBuffToEnemy 配对使用"}},
        {E::None, 0, 0, 0, 0, 0, T::KilledEnemy, 0, 0, 0,
         {targ + "KilledEnemy 必须与 Trigger: KillEnemy 或 KillEnemyViaBuff 配对使用"}},
        {E::None, 0, 0, 0, 0, 0, T::BulletBouncePos, 0, 0, 0,
         {targ + "BulletBouncePos 必须与 Trigger: OnBulletBounce 配对使用"}},
        {E::None, 0, 0, 0, 0, 0, T::SummonedMonster, 0, 0, 0,
         {targ + "SummonedMonster 必须与 Trigger: OnSummonMonster 配对使用"}},
        {E::OnSummonMonster, 0, 0, 0, 0, 0, T::SummonedMonster, 0, 0, 0, {}},
    };
    for (const RuleCase& c : cases) {
        SkillDeploy skill;
        skill.id = 7;
        skill.TriggerMethod = c.Trigger;
        skill.TriggerParam1 = c.T1;
        skill.TriggerParam2 = c.T2;
        skill.TriggerParam3 = c.T3;
        skill.TriggerParam4 = c.T4;
        skill.TriggerParam6 = c.T6;
        skill.TargetMethod = c.Target;
        skill.TargetParam1 = c.G1;
        skill.TargetParam2 = c.G2;
        skill.TargetParam3 = c.G3;
        ErrorList found;
        // Trigger first, then target, into the same list; a row that expects both kinds must list
        // them in this order.
        TableCheck::CheckSkillTrigger(skill, found);
        TableCheck::CheckSkillTarget(skill, found);
        EXPECT_EQ(found, c.Expected) << EnumName(c.Trigger) << " / " << EnumName(c.Target);
    }
}

// The list comes as a pointer, and a null pointer and an empty list both mean that nothing drops,
// which is no error.
TEST_F(TableCheckTest, DropListsWithoutEntriesGiveNothing) {
    MonsterDeploy monster;
    monster.id = 3;
    ErrorList found;
    TableCheck::CheckMonsterDropItem(monster, "Drop2", nullptr, found);
    const std::vector<std::vector<int32_t>> empty;
    TableCheck::CheckMonsterDropItem(monster, "Drop2", &empty, found);
    EXPECT_TRUE(found.empty());
    // Each inner list must have three numbers, the first being the drop item id. The sizes 0 and 4
    // give one count finding each, {1, 5, 1} passes because item 1 exists, and {6, 1, 1} is
    // reported for the unknown item 6. The empty inner list also shows that the size is tested
    // before the id is read.
    const std::vector<std::vector<int32_t>> drops = {{}, {1, 2, 3, 4}, {1, 5, 1}, {6, 1, 1}};
    TableCheck::CheckMonsterDropItem(monster, "Drop2", &drops, found);
    EXPECT_EQ(found, (ErrorList{"Monster.tab 配置错误, id:3 Drop2 中的内容数组数量目前不为3",
                                "Monster.tab 配置错误, id:3 Drop2 中的内容数组数量目前不为3",
                                "Monster.tab 配置错误, id:3 Drop2 配置的DropItemId不存在, DropItemId:6"}));
}

}  // namespace
}  // namespace app
