/*
 * Runs the skill rules on a small in-memory world and checks what they leave behind: the
 * creature's skill list, requests queued on the global entity, and switches on components. Every
 * test starts from a fresh fixture with published rows and one Character creature. Rules that
 * change the world record into a CommandBuffer, so Playback has to run before those changes can be
 * asserted. The cool-down test needs no playback because it checks return values.
 */
#include "battle/rules/SkillHelper.h"

#include <cmath>
#include <gtest/gtest.h>

#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/InAttackTag.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/rules/RulesWorld.h"

namespace battle::test {
namespace {

using app::BuffType;
using platform::ecs::CommandBuffer;

struct Skills : ::testing::Test {
    RulesWorld r;
    platform::ecs::Entity m;
    void SetUp() override {
        // 101 stands alone, 102 and 103 exclude each other through Group 5, and 201 to 203 belong
        // together through BindingGroup 9. 305 and 400 are the targets of the replace and bind
        // buffs. 777 and 778 must stay absent, since a test relies on them having no row.
        r.SkillRows = {SkillConfig{.Id = 101}, SkillConfig{.Id = 102, .Group = 5}, SkillConfig{.Id = 103, .Group = 5},
                       SkillConfig{.Id = 201, .BindingGroup = 9}, SkillConfig{.Id = 202, .BindingGroup = 9},
                       SkillConfig{.Id = 203, .BindingGroup = 9}, SkillConfig{.Id = 305}, SkillConfig{.Id = 400}};
        r.PublishRows();
        m = r.Creature(app::ECreatureType::Character);
        // The first test expects this 3 as the CreateTime of a new skill.
        r.W.GetComponent<GlobalData>(r.Global).Time = 3;
    }
    // Hands the request straight to CreateSkill instead of the global queue and plays it back at
    // once, so a following Learn already sees the new skill. A non-zero root makes the request one
    // for a sub-skill.
    void Learn(int32_t id, int32_t root = 0) {
        CreateSkillBuffer req(m, id, AtkValue(5, 0, 0, ETeamId::Player), m, {1, 2, 0});
        req.RootSkillId = root;
        CommandBuffer cb(r.W);
        auto g = r.G();
        SkillHelper::CreateSkill(g, r.C(), req, cb, r.L(), 0.02f);
        cb.Playback();
    }
    // Gives ids in list order and skips entries whose entity has no SkillProperties. A skill that
    // is only queued for destruction is still counted.
    std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (const auto& s : r.W.GetBuffer<SkillEntities>(m))
            if (const auto* p = r.W.TryGetComponent<SkillProperties>(s.Value)) ids.push_back(p->Id);
        return ids;
    }
    // Counts waiting layer entries, not the skill's CurrLayer.
    int32_t Layers(platform::ecs::Entity s) { return r.W.GetBuffer<SkillLayerAddBuffer>(s).Length(); }
};

TEST_F(Skills, LearningAgainAddsALayerAndBuildsNothing) {
    Learn(101);
    ASSERT_EQ(Ids(), std::vector<int32_t>{101});
    const auto s = r.W.GetBuffer<SkillEntities>(m)[0].Value;
    const SkillProperties& p = r.W.GetComponent<SkillProperties>(s);
    EXPECT_EQ(p.CurrLayer, 1);
    EXPECT_FLOAT_EQ(p.CreateTime, 3);
    EXPECT_EQ(p.AtkValue.Atk, 5);
    EXPECT_EQ(p.StartInfo.StartEntity, m);
    EXPECT_EQ(r.W.GetComponent<SkillTag>(s).Id, 101);
    EXPECT_EQ(r.W.GetComponent<MasterCreature>(s).Value, m);
    EXPECT_EQ(r.W.GetComponent<app::RandomSeed>(s).Value,
              app::RandomSeed::FromIndex(FactoryHelper::SkillSeedIndex(0.02f, 101)).Value);
    // The check above uses the helper on both sides and would pass with any formula; this fixed
    // number pins the formula itself.
    EXPECT_EQ(FactoryHelper::SkillSeedIndex(0.02f, 101), 20101u);
    // Off after the build and on after the second Learn, so the switch shows that a layer is
    // waiting.
    EXPECT_FALSE(r.W.IsBufferEnabled<SkillLayerAddBuffer>(s));
    Learn(101);
    EXPECT_EQ(Ids(), std::vector<int32_t>{101});
    EXPECT_EQ(Layers(s), 1);
    EXPECT_TRUE(r.W.IsBufferEnabled<SkillLayerAddBuffer>(s));
}

TEST_F(Skills, AGroupMateIsDeletedWithItsSkillBuffs) {
    const auto old = r.Skill(m, 103);
    const auto buff = r.Buff(m, BuffType::Crit);
    // Both From and FromId are set, to tie the buff to skill 103; the builder leaves it without a
    // source.
    r.W.GetComponent<BuffTag>(buff).From = EBuffFrom::Skill;
    r.W.GetComponent<BuffTag>(buff).FromId = 103;
    Learn(102);
    const auto destroy = r.W.GetBuffer<EntityDestroyBuffer>(r.Global);
    ASSERT_EQ(destroy.Length(), 1);
    EXPECT_EQ(destroy[0].Value, old);
    EXPECT_EQ(r.Events(buff), std::vector<EBuffUpdate>{EBuffUpdate::Remove});
    // 103 is still listed because its destruction is only queued, and 102 is appended behind it.
    EXPECT_EQ(Ids(), (std::vector<int32_t>{103, 102}));
}

TEST_F(Skills, BindingGroupIsBuiltTogetherAndStackedTogether) {
    Learn(201);
    ASSERT_EQ(Ids(), (std::vector<int32_t>{201, 202, 203}));
    const auto list = r.W.GetBuffer<SkillEntities>(m);
    // Only 201 was asked for, so it is not marked as a bind skill, while its companion 202 is.
    EXPECT_FALSE(r.W.GetComponent<SkillProperties>(list[0].Value).StartInfo.IsBindSkill);
    EXPECT_TRUE(r.W.GetComponent<SkillProperties>(list[1].Value).StartInfo.IsBindSkill);
    Learn(201);
    EXPECT_EQ(Ids().size(), 3u);
    // One repeated request gives each of the three skills one layer and builds no entity.
    for (const auto& s : r.W.GetBuffer<SkillEntities>(m)) EXPECT_EQ(Layers(s.Value), 1);

    CommandBuffer cb(r.W);
    // Deleting 202, a companion and not the skill that was asked for, still queues all three
    // members.
    SkillHelper::DeleteSkill(m, 202, cb, r.G(), r.C(), r.L());
    cb.Playback();
    EXPECT_EQ(r.W.GetBuffer<EntityDestroyBuffer>(r.Global).Length(), 3);
}

TEST_F(Skills, ASubSkillIsAlwaysBuiltAndNeverStacks) {
    Learn(101);
    // Root 7 makes this a sub-skill: a second 101 is built, and the first one receives no layer.
    Learn(101, 7);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{101, 101}));
    EXPECT_EQ(Layers(r.W.GetBuffer<SkillEntities>(m)[0].Value), 0);
    // Adds a single entity to the two already there, giving 3; without the root it would have
    // added three.
    Learn(201, 7);
    EXPECT_EQ(Ids().size(), 3u);  // no companions for a sub-skill
}

TEST_F(Skills, ReplacementBuildsTheNewIdAndBindingMatchesTheAskedOne) {
    r.Buff(m, BuffType::ReplaceSkill, BuffCommonData{.CheckInt2 = 101, .AttachInt = 305});
    r.Buff(m, BuffType::BindSkill, BuffCommonData{.CheckInt2 = 101, .AttachInt = 400});
    // Keyed to 305, the id that replaces 101. It must not fire, since binding looks at the id
    // asked for, so 999 never reaches the queue.
    r.Buff(m, BuffType::BindSkill, BuffCommonData{.CheckInt2 = 305, .AttachInt = 999});
    // Copied before Learn, then stepped once, to show that the call advances the global seed
    // exactly one step.
    app::RandomSeed expected = r.Random();
    Learn(101);
    expected.Step();
    EXPECT_EQ(r.Random().Value, expected.Value);
    EXPECT_EQ(Ids(), std::vector<int32_t>{305});
    // The bound skill is requested through the queue and not built here, which is why the list
    // holds 305 alone.
    const auto queue = r.W.GetBuffer<CreateSkillBuffer>(r.Global);
    ASSERT_EQ(queue.Length(), 1);
    EXPECT_EQ(queue[0].SkillId, 400);
    EXPECT_EQ(queue[0].Master, m);
    EXPECT_EQ(queue[0].StartPos, (platform::engine::float3{1, 2, 0}));
}

TEST_F(Skills, MissingRowsLogAndDoNothing) {
    platform::engine::LogCapture log;
    // Different ids keep the two messages apart, because the delete message contains the same
    // wording as the create message.
    Learn(777);
    CommandBuffer cb(r.W);
    SkillHelper::DeleteSkill(m, 778, cb, r.G(), r.C(), r.L());
    cb.Playback();
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "Skill.tab 找不到SkillId:777"));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "RemoveSkill Skill.tab 找不到SkillId:778"));
    EXPECT_TRUE(Ids().empty());
}

TEST_F(Skills, TriggersReachListedSkillsOnlyAndRequestsIgnoreBadIds) {
    const auto a = r.Skill(m, 101);
    // A listed entity without any skill components: the trigger and RemoveAllSkill both have to
    // pass over it.
    const auto dead = r.W.CreateEntity();
    r.W.GetBuffer<SkillEntities>(m).Add({dead});
    CommandBuffer cb(r.W);
    const auto l = r.L();
    SkillTriggerData t(app::ESkillTrigger::OnLevelUp);
    t.IntValue1 = 4;
    SkillHelper::DoSkillTrigger(m, t, cb, l);
    // Ids 0 and -1 leave no request, so the one entry in the create queue comes from 101.
    SkillHelper::AddSkill(r.Global, m, 0, {}, {}, cb);
    SkillHelper::AddSkill(r.Global, m, 101, {}, {}, cb);
    SkillHelper::RemoveSkill(r.Global, m, -1, cb);
    // The list has two entries but only one is a skill, so a single removal is queued, for 101.
    SkillHelper::RemoveAllSkill(r.Global, m, cb, l);
    cb.Playback();
    ASSERT_EQ(r.W.GetBuffer<SkillTriggerData>(a).Length(), 1);
    EXPECT_EQ(r.W.GetBuffer<SkillTriggerData>(a)[0].IntValue1, 4);
    EXPECT_EQ(r.W.GetBuffer<CreateSkillBuffer>(r.Global).Length(), 1);
    const auto removes = r.W.GetBuffer<RemoveSkillBuffer>(r.Global);
    ASSERT_EQ(removes.Length(), 1);
    EXPECT_EQ(removes[0].SkillId, 101);
}

TEST_F(Skills, PreCastStopsAMonsterAndRaisesItsAttack) {
    const auto monster = r.Creature(app::ECreatureType::Small);
    r.W.AddComponent(monster, MonsterProperties{});
    r.W.AddComponent(monster, DisableMoveTag{});
    // Present but off, so that the later check proves the rule switched it on.
    r.W.SetComponentEnabled<DisableMoveTag>(monster, false);
    r.W.AddComponent(monster, InAttackTag{});
    r.W.SetComponentEnabled<InAttackTag>(monster, false);
    r.W.AddBuffer<HybridActionBuffer>(monster);
    // A local value, not a component: the rule changes it directly, while changes to the monster
    // wait for playback.
    SkillProperties p;
    CommandBuffer cb(r.W);
    const auto l = r.L();
    SkillHelper::EnterPrevCast(monster, p, 0.8f, cb.AsParallelWriter(), 1, l);
    cb.Playback();
    EXPECT_TRUE(p.IsPrevCasting);
    EXPECT_FLOAT_EQ(p.PreCastTimer, 0.8f);
    EXPECT_TRUE(r.W.IsComponentEnabled<DisableMoveTag>(monster));
    EXPECT_FLOAT_EQ(r.W.GetComponent<DisableMoveTag>(monster).DestroyDelay, 0.8f);
    SkillHelper::ExitPrevCast(monster, p, cb.AsParallelWriter(), 1, l);
    cb.Playback();
    EXPECT_FALSE(p.IsPrevCasting);
    EXPECT_TRUE(r.W.IsComponentEnabled<InAttackTag>(monster));
    const auto actions = r.W.GetBuffer<HybridActionBuffer>(monster);
    ASSERT_EQ(actions.Length(), 2);
    EXPECT_TRUE(actions[0].Value);
    EXPECT_FALSE(actions[1].Value);
    EXPECT_EQ(actions[1].HybridActionType, HybridActionType::SetAttack);

    // The creature m has no MonsterProperties. The buffer was emptied by the playback above, so
    // IsEmpty shows that this call recorded nothing.
    SkillProperties hero;
    SkillHelper::EnterPrevCast(m, hero, 0.5f, cb.AsParallelWriter(), 1, l);
    EXPECT_TRUE(cb.IsEmpty());
}

TEST_F(Skills, CoolDownShrinksWithBothRatesAndStopsAtMinusOne) {
    const SkillConfig row{.Id = 101, .ClassId = 3};
    const auto l = r.L();
    r.Props(m).Props.CdFactor = 1;
    r.Buff(m, BuffType::SkillTriggerInterval, BuffCommonData{.AddFactor = 1, .CheckInt2 = 101});
    // Both rates are 1, and each halves the time: 2 becomes 1, then 0.5. With the last argument
    // true only one halving remains, giving 1.
    EXPECT_FLOAT_EQ(SkillHelper::CalcSkillCd(2, row, m, l, false), 0.5f);
    EXPECT_FLOAT_EQ(SkillHelper::CalcSkillCd(2, row, m, l, true), 1);
    // The global entity has neither creature properties nor buffs, so the base time comes back
    // unchanged.
    EXPECT_FLOAT_EQ(SkillHelper::CalcSkillCd(2, row, r.Global, l, false), 2);
    // A rate of -1 brings 1 + rate to 0, and the cool-down becomes infinite. A base time of 0 must
    // give infinity as well, where a plain 0 / 0 would give NaN.
    r.Props(m).Props.CdFactor = -1;
    EXPECT_TRUE(std::isinf(SkillHelper::CalcSkillCd(2, row, m, l, false)));
    EXPECT_TRUE(std::isinf(SkillHelper::CalcSkillCd(0, row, m, l, false)));
}

}  // namespace
}  // namespace battle::test
