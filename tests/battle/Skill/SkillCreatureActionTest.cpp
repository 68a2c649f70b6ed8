/*
 * Runs the skill end actions that act on creatures and checks what they ask for: requests queued
 * on the global entity, requests appended to a creature, or tags enabled on one. A test builds an
 * ActionBattle from an action name and its string parameters, places monsters, and gives Run an
 * entry with the target. Queued requests and dash tags are copied in Run's callback, because later
 * systems of the same frame may use them up; other results are read from the world afterwards. The
 * skill's master is the hero unless a test replaces MasterCreature on the skill entity. A few
 * tests step more frames to follow a request to its effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Monster/MonsterMove.h"
#include "battle/Monster/MonsterProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Skill/ActionBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::ecs::World;
using platform::engine::float3;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using test::ActionBattle;

namespace {

// A hand-made buff on the creature: what the sums read of one.
Entity GiveBuff(World& w, Entity creature, app::BuffType type, float factor, int32_t buffId = 0) {
    // The buff is built straight from components and skips the create queue, so it is there at
    // once and has no duration or source of its own.
    BuffTag tag;
    tag.BuffType = type;
    tag.BuffId = buffId;
    BuffCommonData data;
    data.AddFactor = factor;
    const Entity buff = w.CreateEntity(tag, data, BuffProperties{});
    // The creature's list is fetched after the buff entity exists, so no buffer handle is held
    // across the creation. The creature must already have a BuffEntities buffer.
    w.GetBuffer<BuffEntities>(creature).Add({buff});
    return buff;
}

// Reads the requests on one creature's own buffer, in contrast to Queue, which the tests use for
// the buffers on the global entity.
std::vector<CreatureDataProcess> Requests(World& w, Entity e) { return ActionBattle::On<CreatureDataProcess>(w, e); }

// ---- buffs -----------------------------------------------------------------------------------

struct BuffCase {
    // The buff id, its duration and, when given as "1", the switch that puts the buff on the
    // master instead of the target.
    std::vector<std::string> Params;
    // Whether the hero holds a buff that lengthens the durations of skill actions by 0.2.
    bool ContTimeBuff;
    bool OnMaster;
    float ContTime;
};

class SkillBuffActionTest : public ::testing::TestWithParam<BuffCase> {};

// The stretch is duration * (1 + 0.2), so 5 becomes 6. Durations of 0 and -1 must pass through
// unchanged.
TEST_P(SkillBuffActionTest, AddBuffQueuesOneRequestFromTheSkillWithTheStretchedDuration) {
    const BuffCase c = GetParam();
    ActionBattle b("AddBuff", c.Params);
    const Entity monster = b.Monster({3, 0, 0});
    // The stretching buff sits on the hero, the master of the skill, and still counts when the new
    // buff goes to the monster.
    if (c.ContTimeBuff) GiveBuff(b.World(), b.Hero, app::BuffType::SkillActionContTime, 0.2f);
    std::vector<CreateBuffData> seen;
    b.Run({ActionBattle::Entry(monster)}, [&](World& w) { seen = ActionBattle::Queue<CreateBuffData>(w); });
    ASSERT_EQ(seen.size(), 1u);
    // The attacker below stays the hero in both cases; just the receiver changes.
    EXPECT_EQ(seen[0].Master, c.OnMaster ? b.Hero : monster);
    EXPECT_EQ(seen[0].BuffId, 200);
    EXPECT_EQ(seen[0].Attacker, b.Hero);
    EXPECT_FLOAT_EQ(seen[0].ContTime, c.ContTime);
    EXPECT_EQ(seen[0].From, EBuffFrom::Skill);
    EXPECT_EQ(seen[0].FromId, ActionBattle::SkillId);
}

// The first two rows differ in the stretching buff alone, 6 against 5. In the last row a plain
// multiplication would turn -1 into -1.2 and lose its special meaning.
INSTANTIATE_TEST_SUITE_P(SkillActionTest, SkillBuffActionTest,
                         ::testing::Values(BuffCase{{"200", "5"}, true, false, 6.0f},
                                           BuffCase{{"200", "5"}, false, false, 5.0f},
                                           BuffCase{{"200", "0", "1"}, true, true, 0.0f},
                                           BuffCase{{"200", "-1", "1"}, true, true, -1.0f}));

// Follows the request past the queue to a real buff entity. The entry has no target, which works
// because the third parameter sends the buff to the master.
TEST(SkillActionTest, AddBuffLandsTheBuffOnTheMasterThroughTheFactory) {
    ActionBattle b("AddBuff", {"200", "0", "1"});
    b.Run({ActionBattle::Entry(Entity::Null())});
    b.Frames(2);
    bool found = false;
    // The lookup tolerates an entry whose entity has no BuffProperties, so such an entry counts as
    // not found instead of breaking the test.
    for (const BuffEntities& e : b.World().GetBuffer<BuffEntities>(b.Hero))
        if (const auto* p = b.World().TryGetComponent<BuffProperties>(e.Value)) found |= p->BuffId == 200;
    EXPECT_TRUE(found);
}

// The parameters are the id, a duration of 2 and a radius of 3. The monsters stand 1, 2 and 8 from
// the hero, so the third gets nothing.
TEST(SkillActionTest, AddBuffRangeGivesEveryEnemyInReachInTheQueryOrder) {
    ActionBattle b("AddBuffRange", {"201", "2", "3"});
    const Entity near = b.Monster({1, 0, 0});
    const Entity alsoNear = b.Monster({0, 2, 0});
    b.Monster({8, 0, 0});
    // One frame puts the monsters' bodies into the physics world; the area search of the action
    // would miss them otherwise.
    b.Frames(1);
    std::vector<CreateBuffData> seen;
    b.Run({ActionBattle::Entry(Entity::Null())}, [&](World& w) { seen = ActionBattle::Queue<CreateBuffData>(w); });
    ASSERT_EQ(seen.size(), 2u);
    // Compared by index without sorting, because the order of the requests is part of what is
    // tested.
    EXPECT_EQ(seen[0].Master, near);
    EXPECT_EQ(seen[1].Master, alsoNear);
    EXPECT_FLOAT_EQ(seen[0].ContTime, 2);
}

// The choice must be repeatable: two separate battles with the same setup have to give the same
// sequence of picks.
TEST(SkillActionTest, AddRandomBuffPicksOneCandidateTheSameWayEveryRun) {
    std::vector<int32_t> picks[2];
    for (auto& run : picks) {
        ActionBattle b("AddRandomBuff", {"200", "0", "201"});
        const Entity monster = b.Monster({3, 0, 0});
        // Six runs in one battle compare a sequence, not just the first pick, which could agree by
        // chance with two candidates.
        for (int i = 0; i < 6; ++i)
            b.Run({ActionBattle::Entry(monster)}, [&](World& w) {
                for (const CreateBuffData& d : ActionBattle::Queue<CreateBuffData>(w)) run.push_back(d.BuffId);
            });
    }
    // Six runs and six ids means one buff per run. The size is asserted before the comparison, so
    // two empty lists can't pass as equal.
    ASSERT_EQ(picks[0].size(), 6u);
    EXPECT_EQ(picks[0], picks[1]);
    for (const int32_t id : picks[0]) EXPECT_TRUE(id == 200 || id == 201) << id;
}

// The buff is laid by the battle's own skill and taken off by a second one, so the removal works
// on a buff that came through the normal route.
TEST(SkillActionTest, RemoveBuffAndRemoveAllBuffTakeTheBuffsOffTheirHolder) {
    for (const char* action : {"RemoveBuff", "RemoveAllBuff"}) {
        const bool all = std::string(action) == "RemoveAllBuff";
        // The extra row 6091 carries the removing action. Its delay of 100000 keeps it from
        // triggering by itself during the test; the entry is handed to it further down. RemoveBuff
        // names buff 200, while RemoveAllBuff names none.
        ActionBattle b("AddBuff", {"200", "0", "1"}, {},
                       {{{"id", "6091"}, {"TriggerMethod", "Delay"}, {"TriggerParam1", "100000"},
                         {"TargetMethod", "Self"}, {"CastMethod", "Imminently"}, {"End_1", action},
                         {"End_1_Param1", all ? "1" : "200"}, {"End_1_Param2", "1"}}});
        b.Run({ActionBattle::Entry(Entity::Null())});
        b.Frames(2);
        // Counts list entries whose entity still has BuffProperties, so an entry left behind by a
        // destroyed buff isn't taken for a living one.
        auto count = [&] {
            int n = 0;
            for (const BuffEntities& e : b.World().GetBuffer<BuffEntities>(b.Hero))
                n += b.World().HasComponent<BuffProperties>(e.Value) ? 1 : 0;
            return n;
        };
        // Without this check a buff that never arrived would look like a successful removal.
        ASSERT_EQ(count(), 1) << action;
        // The hero learns the second skill through the ordinary create queue, and the frame after
        // it turns the request into a skill entity.
        b.Global().CreateSkillBuffer.Add(
            CreateSkillBuffer(b.Hero, 6091, AtkValue(5, 0, 0, ETeamId::Player), b.Hero, {0, 0, 0}));
        b.Frames(1);
        Entity remover;
        // The hero now holds two skills, so the new one is found by its id and not by its place in
        // the list.
        for (const SkillEntities& s : b.World().GetBuffer<SkillEntities>(b.Hero))
            if (b.World().GetComponent<SkillProperties>(s.Value).Id == 6091) remover = s.Value;
        // The entry goes on the removing skill's own buffer. Adding it isn't enough: the buffer is
        // also enabled on the next line so that the action pass picks it up.
        b.World().GetBuffer<SkillActionBuffer>(remover).Add(ActionBattle::Entry(Entity::Null()));
        b.World().SetBufferEnabled<SkillActionBuffer>(remover, true);
        b.Frames(3);
        EXPECT_EQ(count(), 0) << action;
    }
}

// The parameter is the element, not a buff. Buff 3 and the 2 seconds appear nowhere in the
// parameters, so they must have come from the element's data.
TEST(SkillActionTest, AddElementQueuesTheElementsBuffFromTheElement) {
    ActionBattle b("AddElement", {"1"});
    const Entity monster = b.Monster({3, 0, 0});
    std::vector<CreateBuffData> seen;
    b.Run({ActionBattle::Entry(monster)}, [&](World& w) { seen = ActionBattle::Queue<CreateBuffData>(w); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Master, monster);
    EXPECT_EQ(seen[0].BuffId, 3);
    EXPECT_EQ(seen[0].From, EBuffFrom::Element);
    EXPECT_FLOAT_EQ(seen[0].ContTime, 2);
}

// The switch reads backwards: "0" enables DisableBuffTag and so blocks buffs, "1" disables the tag
// and lets them through again.
TEST(SkillActionTest, SetBuffEnableBlocksAndLiftsTheBlock) {
    for (const char* p1 : {"0", "1"}) {
        ActionBattle b("SetBuffEnable", {p1});
        const Entity monster = b.Monster({3, 0, 0});
        // The tag starts in the opposite state of the expected one, so an action that did nothing
        // would fail both rounds.
        b.World().SetComponentEnabled<DisableBuffTag>(monster, std::string(p1) == "1");
        b.Run({ActionBattle::Entry(monster)});
        EXPECT_EQ(b.Enabled<DisableBuffTag>(monster), std::string(p1) == "0") << p1;
    }
}

// ---- hit points, shields, size ----------------------------------------------------------------

TEST(SkillActionTest, CureAsksForTheShareTheAmountAndTheHiddenNumber) {
    // The share 0.5 goes over as it is, while the amount is cut to a whole number, 3.9 to 3. The
    // fourth parameter sets BoolValue.
    ActionBattle b("Cure", {"0.5", "3.9", "0", "1"});
    const Entity monster = b.Monster({3, 0, 0});
    b.Run({ActionBattle::Entry(monster)});
    const auto r = Requests(b.World(), monster);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Type, ECreatureDataProcess::Cure);
    EXPECT_FLOAT_EQ(r[0].AddPercent, 0.5f);
    EXPECT_FLOAT_EQ(r[0].AddValue, 3);
    EXPECT_TRUE(r[0].BoolValue);
}

// A shield buffer alone doesn't count. With a shield of value 0 the creature gets no request, with
// 5 it gets one.
TEST(SkillActionTest, CureOnlyWhenShieldedNeedsAShieldWithValueLeft) {
    for (const int value : {0, 5}) {
        ActionBattle b("Cure", {"0.5", "0", "1"});
        const Entity monster = b.Monster({3, 0, 0});
        ShieldBuffer shield;
        shield.Value = value;
        b.World().AddBuffer<ShieldBuffer>(monster).Add(shield);
        b.Run({ActionBattle::Entry(monster)});
        EXPECT_EQ(Requests(b.World(), monster).size(), value > 0 ? 1u : 0u) << value;
    }
}

// Follows the request to the hit points: a share of 0 and an amount of 30 raise 50 to 80.
TEST(SkillActionTest, CureHealsTheHeroThroughTheCreatureGroup) {
    ActionBattle b("Cure", {"0", "30"});
    auto& w = b.World();
    w.AddBuffer<SummonEntities>(b.Hero);
    w.AddBuffer<ShieldBuffer>(b.Hero);
    // Written through the reference into the world. The hero has to start below the result, or the
    // cure would have no room to show.
    w.GetComponent<CreatureProperties>(b.Hero).CurHp = 50;
    b.Run({ActionBattle::Entry(b.Hero)});
    EXPECT_EQ(w.GetComponent<CreatureProperties>(b.Hero).CurHp, 80);
}

// One action whose whole effect is a single request. OnMaster names the creature whose buffer has
// to hold it; the entry aims at the monster either way.
struct RequestCase {
    const char* Action;
    std::vector<std::string> Params;
    bool OnMaster;
    CreatureDataProcess Expected;
};

// Builds an expected request. The vector must hold four values, since all four are read by index
// without a check.
CreatureDataProcess Want(ECreatureDataProcess type, float add = 0, float percent = 0,
                         std::vector<int32_t> ints = {0, 0, 0, 0}, float f1 = 0, float f2 = 0) {
    CreatureDataProcess r;
    r.Type = type;
    r.AddValue = add;
    r.AddPercent = percent;
    r.IntValue1 = ints[0];
    r.IntValue2 = ints[1];
    r.IntValue3 = ints[2];
    r.IntValue4 = ints[3];
    r.FloatValue1 = f1;
    r.FloatValue2 = f2;
    return r;
}

class SkillRequestActionTest : public ::testing::TestWithParam<RequestCase> {};

// Fields a row doesn't mention are expected to be zero, so a parameter that lands in the wrong
// field fails as well.
TEST_P(SkillRequestActionTest, TheActionAppendsOneRequestWithItsFields) {
    const RequestCase& c = GetParam();
    ActionBattle b(c.Action, c.Params);
    const Entity monster = b.Monster({3, 4, 0});
    b.Run({ActionBattle::Entry(monster)});
    const auto r = Requests(b.World(), c.OnMaster ? b.Hero : monster);
    ASSERT_EQ(r.size(), 1u) << c.Action;
    const CreatureDataProcess& e = c.Expected;
    EXPECT_EQ(r[0].Type, e.Type);
    EXPECT_FLOAT_EQ(r[0].AddValue, e.AddValue);
    EXPECT_FLOAT_EQ(r[0].AddPercent, e.AddPercent);
    EXPECT_EQ(r[0].IntValue1, e.IntValue1);
    EXPECT_EQ(r[0].IntValue2, e.IntValue2);
    EXPECT_EQ(r[0].IntValue3, e.IntValue3);
    EXPECT_EQ(r[0].IntValue4, e.IntValue4);
    EXPECT_FLOAT_EQ(r[0].FloatValue1, e.FloatValue1);
    EXPECT_FLOAT_EQ(r[0].FloatValue2, e.FloatValue2);
    // The position is compared for a teleport alone. The request is on the master, but the
    // position is that of the monster, (3, 4).
    if (e.Type == ECreatureDataProcess::Teleport) {
        EXPECT_FLOAT_EQ(r[0].Float3Value.x, 3);
        EXPECT_FLOAT_EQ(r[0].Float3Value.y, 4);
    }
}

// Amounts such as 20.7 are cut to 20, but shares and scales keep their fraction. The two AddShield
// rows differ in the fifth parameter: "0" is replaced by 1 in FloatValue1, while 1.5 passes
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    SkillActionTest, SkillRequestActionTest,
    ::testing::Values(
        RequestCase{"AddMaxHp", {"20.7", "0.1"}, false, Want(ECreatureDataProcess::AddMaxHp, 20, 0.1f)},
        RequestCase{"AddExtraHp", {"15"}, false, Want(ECreatureDataProcess::AddExtraHp, 15)},
        RequestCase{"AddShield",
                    {"3", "0.25", "40", "41", "0", "42", "6"},
                    false,
                    Want(ECreatureDataProcess::AddShield, 0, 0.25f, {3, 40, 41, 42}, 1, 6)},
        RequestCase{"AddShield",
                    {"3", "0.25", "40", "41", "1.5", "42", "6"},
                    false,
                    Want(ECreatureDataProcess::AddShield, 0, 0.25f, {3, 40, 41, 42}, 1.5f, 6)},
        RequestCase{"ChangeScale", {"0.3"}, true, Want(ECreatureDataProcess::AddScale, 0.3f)},
        RequestCase{"Teleport", {}, true, Want(ECreatureDataProcess::Teleport)},
        RequestCase{"SetMasterActive", {"1"}, true, Want(ECreatureDataProcess::SetActive, 0, 0, {1, 0, 0, 0})},
        RequestCase{"SetMasterActive", {"0"}, true, Want(ECreatureDataProcess::SetActive)}));

// These actions need a creature. Given a bare point they must report the error that carries their
// own name.
TEST(SkillActionTest, HitPointAndShieldActionsAimedAtAPointReportIt) {
    for (const char* action : {"AddMaxHp", "AddExtraHp", "AddShield"}) {
        LogCapture log;
        ActionBattle b(action, {"1"});
        // Cleared after the battle is built, so that messages from the setup can't satisfy the
        // check.
        log.Clear();
        b.Run({ActionBattle::Entry(Entity::Null(), {1, 1, 0})});
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("技能") + action + "错误, 目标是个坐标，不是creature?"))
            << action;
    }
}

// ---- movement -------------------------------------------------------------------------------

TEST(SkillActionTest, StopMoveTurnsTowardTheTargetThenLocks) {
    // The first parameter is the length of the lock and comes back as DestroyDelay 2. The turn
    // request holds a unit direction: from the origin to (-4, 0) gives x = -1.
    ActionBattle b("StopMove", {"2", "1", "1"});
    b.Run({ActionBattle::Entry(Entity::Null(), {-4, 0, 0})});
    const auto r = Requests(b.World(), b.Hero);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Type, ECreatureDataProcess::Turn);
    EXPECT_FLOAT_EQ(r[0].Float3Value.x, -1);
    ASSERT_TRUE(b.Enabled<DisableMoveTag>(b.Hero));
    EXPECT_FLOAT_EQ(b.Get<DisableMoveTag>(b.Hero).DestroyDelay, 2);
}

// The target is the master's own position, so there is no direction to turn to. The turn is left
// out, but the lock must still be set.
TEST(SkillActionTest, StopMoveOnItsOwnTargetLocksWithoutTurning) {
    ActionBattle b("StopMove", {"2", "1", "1"});
    b.Run({ActionBattle::Entry(Entity::Null(), {0, 0, 0})});
    EXPECT_TRUE(Requests(b.World(), b.Hero).empty());
    EXPECT_TRUE(b.Enabled<DisableMoveTag>(b.Hero));
}

TEST(SkillActionTest, ResumeMoveLiftsTheLock) {
    ActionBattle b("ResumeMove", {"0"});
    const Entity monster = b.Monster({3, 0, 0});
    // The lock is put on and enabled by hand, so the test doesn't depend on StopMove working.
    b.World().SetComponent(monster, DisableMoveTag{0, 100});
    b.World().SetComponentEnabled<DisableMoveTag>(monster, true);
    b.Run({ActionBattle::Entry(monster)});
    EXPECT_FALSE(b.Enabled<DisableMoveTag>(monster));
}

// The entry stores (9, 9) but names a creature at (3, 4). The request must take the creature's
// present position; SpawnFormation further down does the opposite.
TEST(SkillActionTest, SkillMoveAsksTheMasterToWalkToTheTarget) {
    ActionBattle b("SkillMove", {"0.75", "1.5"});
    const Entity monster = b.Monster({3, 4, 0});
    b.Run({ActionBattle::Entry(monster, {9, 9, 0})});
    ASSERT_TRUE(b.Enabled<CreatureSkillMove>(b.Hero));
    const CreatureSkillMove& m = b.Get<CreatureSkillMove>(b.Hero);
    EXPECT_EQ(m.Target, monster);
    EXPECT_FLOAT_EQ(m.TargetPos.x, 3);
    EXPECT_FLOAT_EQ(m.StopDist, 0.75f);
    EXPECT_FLOAT_EQ(m.StopTime, 1.5f);
}

// Both search a radius of 3 around the aimed point (5, 0), not around the hero. One monster is 1
// away from it, the other 4. The time is 2 * (1 + 0.5) = 3.
TEST(SkillActionTest, AbsorbAndTauntReachTheEnemiesAroundTheTargetForTheBuffedTime) {
    ActionBattle absorb("AbsorbEnemy", {"3", "6", "2"});
    ActionBattle taunt("Taunt", {"3", "2"});
    // Pointers let both battles go through the same loop without being copied, and the address
    // tells below which tag to look at.
    for (ActionBattle* b : {&absorb, &taunt}) {
        GiveBuff(b->World(), b->Hero, app::BuffType::SkillActionContTime, 0.5f);
        const Entity in = b->Monster({5, 1, 0});
        const Entity out = b->Monster({9, 0, 0});
        b->Frames(1);
        b->Run({ActionBattle::Entry(Entity::Null(), {5, 0, 0})});
        if (b == &absorb) {
            ASSERT_TRUE(b->Enabled<CreatureAbsorbTag>(in));
            EXPECT_FALSE(b->Enabled<CreatureAbsorbTag>(out));
            const CreatureAbsorbTag& t = b->Get<CreatureAbsorbTag>(in);
            // The pull goes to the aimed point at x = 5, not to the hero.
            EXPECT_FLOAT_EQ(t.Target.x, 5);
            EXPECT_FLOAT_EQ(t.Speed, 6);
            EXPECT_FLOAT_EQ(t.DestroyDelay, 3);
        } else {
            ASSERT_TRUE(b->Enabled<CreatureForceTargetTag>(in));
            EXPECT_FALSE(b->Enabled<CreatureForceTargetTag>(out));
            EXPECT_FLOAT_EQ(b->Get<CreatureForceTargetTag>(in).DestroyDelay, 3);
        }
    }
}

// Checks where each of the eight parameters lands. The fifth, 2, is the overshoot: the target at x
// = 3 plus 2 along the heading from the origin gives x = 5.
TEST(SkillActionTest, DashOvershootsTheTargetAndKeepsTheStoredPosition) {
    ActionBattle b("Dash", {"12", "7", "3", "6091", "2", "1", "8", "4"});
    const Entity monster = b.Monster({3, 0, 0});
    // Read right after the action pass: the creature group starts the dash in the same frame.
    bool on = false;
    DashStartTag d;
    b.Run({ActionBattle::Entry(monster, {1, 1, 0})}, [&](platform::ecs::World& w) {
        on = w.IsComponentEnabled<DashStartTag>(b.Hero);
        d = w.GetComponent<DashStartTag>(b.Hero);
    });
    ASSERT_TRUE(on);
    EXPECT_FLOAT_EQ(d.Pos.x, 5);
    EXPECT_FLOAT_EQ(d.Pos.y, 0);
    // Two positions are kept apart: the dash goes by the creature's present position, while
    // PrevTargetPos holds the entry's stored (1, 1).
    EXPECT_FLOAT_EQ(d.PrevTargetPos.x, 1);
    EXPECT_EQ(d.PrevTarget, monster);
    EXPECT_FLOAT_EQ(d.Speed, 12);
    EXPECT_EQ(d.ShadowResourceId, 7);
    EXPECT_EQ(d.ShadowCount, 3);
    EXPECT_EQ(d.AfterSkillId, 6091);
    EXPECT_TRUE(d.DisableCollision);
    EXPECT_EQ(d.EffectId, 8);
    EXPECT_FLOAT_EQ(d.ForceDist, 4);
    // A plain dash has no bounces; the next-but-one test sets them through DashBounce, which uses
    // the same tag.
    EXPECT_EQ(d.BounceCount, 0);
    EXPECT_FLOAT_EQ(d.SkillAtkValue.Atk, 5);
}

// Master and target coincide, so the heading has no length and normalising it could give NaN. The
// dash must stay at (0, 0) in spite of the overshoot of 2; a NaN would fail both comparisons.
TEST(SkillActionTest, DashOntoItsOwnPositionDoesNotOvershootIntoNowhere) {
    ActionBattle b("Dash", {"12", "0", "0", "0", "2"});
    bool on = false;
    float3 p;
    b.Run({ActionBattle::Entry(Entity::Null(), {0, 0, 0})}, [&](platform::ecs::World& w) {
        on = w.IsComponentEnabled<DashStartTag>(b.Hero);
        p = w.GetComponent<DashStartTag>(b.Hero).Pos;
    });
    ASSERT_TRUE(on);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
}

TEST(SkillActionTest, DashBounceAndDashFollowLineSetTheirRequests) {
    ActionBattle bounce("DashBounce", {"9", "3", "2.5", "6091", "8"});
    bool on = false;
    DashStartTag d;
    bounce.Run({ActionBattle::Entry(Entity::Null(), {4, 0, 0})}, [&](platform::ecs::World& w) {
        on = w.IsComponentEnabled<DashStartTag>(bounce.Hero);
        d = w.GetComponent<DashStartTag>(bounce.Hero);
    });
    ASSERT_TRUE(on);
    // The dash ends on the aimed point itself, with no overshoot added.
    EXPECT_FLOAT_EQ(d.Pos.x, 4);
    EXPECT_EQ(d.BounceCount, 3);
    EXPECT_FLOAT_EQ(d.ForceDist, 2.5f);
    EXPECT_EQ(d.EffectId, 8);
    EXPECT_EQ(d.ShadowCount, 0);

    // Following a line uses its own tag and not DashStartTag, with the four parameters in order:
    // speed, shadow resource, shadow count and effect.
    ActionBattle line("DashFollowLine", {"7.5", "2", "3", "4"});
    DashFollowLineTag l;
    line.Run({ActionBattle::Entry(Entity::Null())}, [&](platform::ecs::World& w) {
        on = w.IsComponentEnabled<DashFollowLineTag>(line.Hero);
        l = w.GetComponent<DashFollowLineTag>(line.Hero);
    });
    ASSERT_TRUE(on);
    EXPECT_FLOAT_EQ(l.Speed, 7.5f);
    EXPECT_EQ(l.ShadowResourceId, 2);
    EXPECT_EQ(l.ShadowCount, 3);
    EXPECT_EQ(l.EffectId, 4);
}

// ---- summons, monsters, skills, death --------------------------------------------------------

TEST(SkillActionTest, SummonMonsterQueuesForTheMasterOrItsOwnSummoner) {
    for (const char* p3 : {"0", "1"}) {
        ActionBattle b("SummonMonster", {"820", "1", p3});
        const Entity servant = b.Monster({1, 0, 0});
        b.Get<CreatureProperties>(servant).SummonParent = b.Hero;
        // The skill is handed to the servant, so that master and summoner are two different
        // creatures and the two rounds can differ.
        b.World().SetComponent(b.Skill, MasterCreature{servant});
        std::vector<SummonMonsterCreateBuffer> seen;
        b.Run({ActionBattle::Entry(Entity::Null(), {2, 3, 0})},
              [&](World& w) { seen = ActionBattle::Queue<SummonMonsterCreateBuffer>(w); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].MonsterId, 820);
        EXPECT_EQ(seen[0].Parent, std::string(p3) == "1" ? b.Hero : servant);
        EXPECT_FLOAT_EQ(seen[0].BornPos.y, 3);
        EXPECT_TRUE(seen[0].ShareHp);
    }
}

// Aimed at a point, the summon gets angle 0 and the master lives. Aimed at a creature that moves
// in Round mode, it takes that creature's angle and the master dies. Both runs queue one summon.
TEST(SkillActionTest, HatchKillsTheMasterOnACreatureTakesARoundAngleAndSummonsEitherWay) {
    ActionBattle b("Hatch", {"820"});
    const Entity egg = b.Monster({1, 0, 0});
    const Entity target = b.Monster({2, 0, 0});
    b.World().AddComponent(target, MonsterProperties{});
    MonsterMove move{};
    move.Mode = app::EMonsterMoveMode::Round;
    move.AroundAngle = 135;
    b.World().AddComponent(target, move);
    b.World().SetComponent(b.Skill, MasterCreature{egg});
    std::vector<SummonMonsterCreateBuffer> seen;
    auto look = [&](World& w) { seen = ActionBattle::Queue<SummonMonsterCreateBuffer>(w); };
    b.Run({ActionBattle::Entry(Entity::Null(), {4, 0, 0})}, look);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].BornAngle, 0);
    // Checked between the two runs, because the second run is the one that kills the egg.
    EXPECT_FALSE(b.Enabled<EnterDieTag>(egg));
    b.Run({ActionBattle::Entry(target)}, look);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].BornAngle, 135);
    ASSERT_TRUE(b.Enabled<EnterDieTag>(egg));
    // Marks the death as a hatching, which tells it from the plain kill by ImmediatelyDie tested
    // below.
    EXPECT_TRUE(b.Get<EnterDieTag>(egg).FromHatch);
}

// Here the refused hero is the target and the master is a monster. The action reports the error
// and neither of the two may die.
TEST(SkillActionTest, HatchAndImmediatelyDieRefuseTheHero) {
    for (const char* action : {"Hatch", "ImmediatelyDie"}) {
        LogCapture log;
        ActionBattle b(action, {"820"});
        const Entity egg = b.Monster({1, 0, 0});
        b.World().SetComponent(b.Skill, MasterCreature{egg});
        log.Clear();
        b.Run({ActionBattle::Entry(b.Hero)});
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(action) + " Acton不支持Character")) << action;
        EXPECT_FALSE(b.Enabled<EnterDieTag>(egg));
        EXPECT_FALSE(b.Enabled<EnterDieTag>(b.Hero));
    }
}

// The reverse of the test above: the hero is the master and the target is a monster. The death is
// refused with the same error, yet the summon is still queued with the hero as its parent.
TEST(SkillActionTest, AHerosOwnHatchOnAMonsterLeavesHimAliveAndStillSummons) {
    LogCapture log;
    ActionBattle b("Hatch", {"820"});
    const Entity monster = b.Monster({2, 0, 0});
    std::vector<SummonMonsterCreateBuffer> seen;
    log.Clear();
    b.Run({ActionBattle::Entry(monster)}, [&](World& w) { seen = ActionBattle::Queue<SummonMonsterCreateBuffer>(w); });
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Hatch Acton不支持Character"));
    EXPECT_FALSE(b.Enabled<EnterDieTag>(b.Hero));
    EXPECT_FALSE(b.Enabled<EnterDieTag>(monster));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Parent, b.Hero);
}

// The aim is from the master to himself, which has no direction. The bullets must fall back to (0,
// 1), as a NaN would travel on into their movement.
TEST(SkillActionTest, ACircleAroundTheMasterAimedAtHimFliesUpTheScreenQuietly) {
    LogCapture log;
    ActionBattle b("CircleBullet", {"6001", "2", "2", "2", "0", "0", "1", "0"});
    std::vector<BulletCreateBuffer> seen;
    log.Clear();
    b.Run({ActionBattle::Entry(b.Hero)}, [&](World& w) { seen = ActionBattle::Queue<BulletCreateBuffer>(w); });
    ASSERT_EQ(seen.size(), 2u);
    for (const BulletCreateBuffer& bullet : seen) EXPECT_EQ(bullet.Direction, (float3{0, 1, 0}));
    // The frames let the queued requests become real bullets, whose running direction is checked
    // next.
    b.Frames(5);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Bullet error, RunningDirection is nan"));
    int32_t bullets = 0;
    b.World().Query<const BulletProperties>().ForEach([&](const BulletProperties& p) {
        ++bullets;
        EXPECT_FALSE(std::isnan(p.RunningDirection.x));
    });
    // Without the count the loop above would pass on a battle with no bullets at all.
    EXPECT_EQ(bullets, 2);
}

TEST(SkillActionTest, ImmediatelyDieKillsTheTargetWithTheTriggerBan) {
    ActionBattle b("ImmediatelyDie", {"1"});
    const Entity monster = b.Monster({3, 0, 0});
    b.Run({ActionBattle::Entry(monster)});
    ASSERT_TRUE(b.Enabled<EnterDieTag>(monster));
    EXPECT_TRUE(b.Get<EnterDieTag>(monster).BanTrigger);
    EXPECT_FALSE(b.Get<EnterDieTag>(monster).FromHatch);
}

// Zeros are no candidates. With 821 as the single positive id the random choice has one possible
// result, so the test needs no fixed seed.
TEST(SkillActionTest, SummonMonsterRandomPicksAmongThePositiveIds) {
    ActionBattle b("SummonMonsterRandom", {"0", "821", "0", "0"});
    std::vector<SummonMonsterCreateBuffer> seen;
    b.Run({ActionBattle::Entry(Entity::Null())}, [&](World& w) { seen = ActionBattle::Queue<SummonMonsterCreateBuffer>(w); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].MonsterId, 821);
    EXPECT_EQ(seen[0].Parent, b.Hero);
    EXPECT_FALSE(seen[0].ShareHp);
}

// The fourth parameter is the count: 3 gives three requests, and 0 still gives one.
TEST(SkillActionTest, CreateMonsterTakesTheMastersTeamAndPropsAtLeastOnce) {
    for (const char* count : {"0", "3"}) {
        ActionBattle b("CreateMonster", {"820", "0", "1", count});
        // An unusual attack on the hero, so that finding 33 in the request proves the properties
        // were taken from the master.
        b.Get<CreatureProperties>(b.Hero).Props.Atk = 33;
        std::vector<MonsterCreateBuffer> seen;
        b.Run({ActionBattle::Entry(Entity::Null(), {1, 2, 0})},
              [&](World& w) { seen = ActionBattle::Queue<MonsterCreateBuffer>(w); });
        ASSERT_EQ(seen.size(), std::string(count) == "0" ? 1u : 3u);
        EXPECT_EQ(seen[0].MonsterId, 820);
        EXPECT_EQ(seen[0].TeamId, ETeamId::Player);
        EXPECT_FLOAT_EQ(seen[0].Props.Atk, 33);
        EXPECT_FLOAT_EQ(seen[0].HpPercent, 1);
        EXPECT_TRUE(seen[0].IsBoss);
        EXPECT_FLOAT_EQ(seen[0].BornPos.y, 2);
    }
}

TEST(SkillActionTest, SpawnFormationUsesTheStoredPositionAndNeedsAnId) {
    // An id of 0 must queue nothing; the same call with 820 shows that the id alone made the
    // difference.
    for (const char* id : {"0", "820"}) {
        ActionBattle b("SpawnFormation", {id, "99", "1", "2", "10", "6", "30", "1"});
        const Entity monster = b.Monster({3, 0, 0});
        std::vector<SpawnFormationBuffer> seen;
        b.Run({ActionBattle::Entry(monster, {7, 8, 0})},
              [&](World& w) { seen = ActionBattle::Queue<SpawnFormationBuffer>(w); });
        if (std::string(id) == "0") {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].Shape, app::ESpawnShape::Rectangle);
        EXPECT_FLOAT_EQ(seen[0].Interval, 2);
        EXPECT_FLOAT_EQ(seen[0].Width, 10);
        EXPECT_FLOAT_EQ(seen[0].Height, 6);
        EXPECT_FLOAT_EQ(seen[0].DelayDestroy, 30);
        EXPECT_TRUE(seen[0].AutoSide);
        // The stored position (7, 8) wins over the monster, which stands at (3, 0).
        EXPECT_FLOAT_EQ(seen[0].Position.x, 7);
        EXPECT_EQ(seen[0].Team, ETeamId::Player);
    }
}

// The first parameter selects the summons by monster id, the second gives the new mode and the
// remaining six become Param1 to Param6.
TEST(SkillActionTest, ChangeSummonMoveTypeResetsTheMatchingSummonsMovement) {
    ActionBattle b("ChangeSummonMoveType", {"820", "9", "1", "2", "3", "4", "5", "6"});
    auto& w = b.World();
    Entity summons[2];
    for (int i = 0; i < 2; ++i) {
        summons[i] = b.Monster({1.0f + static_cast<float>(i), 0, 0});
        MonsterProperties m{};
        m.Id = i == 0 ? 820 : 821;
        w.AddComponent(summons[i], m);
        MonsterMove move{};
        // Mode, Init, Timer and TargetPos all start away from their expected end values, so a
        // reset that forgot one of them would show.
        move.Mode = app::EMonsterMoveMode::Round;
        move.Init = true;
        move.Timer = 3;
        move.TargetPos = {5, 5, 0};
        w.AddComponent(summons[i], move);
    }
    // The list is added after the summons have all their components, so its handle isn't held
    // while entities are still being changed.
    auto list = w.AddBuffer<SummonEntities>(b.Hero);
    list.Add({summons[0]});
    list.Add({summons[1]});
    b.Run({ActionBattle::Entry(b.Hero)});
    const MonsterMove& changed = b.Get<MonsterMove>(summons[0]);
    EXPECT_EQ(changed.Mode, app::EMonsterMoveMode::Follow);
    EXPECT_FLOAT_EQ(changed.Param1, 1);
    EXPECT_FLOAT_EQ(changed.Param6, 6);
    EXPECT_FALSE(changed.Init);
    EXPECT_FLOAT_EQ(changed.Timer, 0);
    EXPECT_FLOAT_EQ(changed.TargetPos.x, 0);
    // Summon 821 has another id and must keep its old movement.
    EXPECT_EQ(b.Get<MonsterMove>(summons[1]).Mode, app::EMonsterMoveMode::Round);
}

// The three actions differ in who learns the skill and whose attack goes with it.
TEST(SkillActionTest, SkillActionsTeachTheRightLearnerWithTheRightAttack) {
    {
        // The target learns the skill with the attack 5 of the teaching skill, and the start
        // position is the target's own.
        ActionBattle b("AddSkill", {"6091", "0"});
        const Entity monster = b.Monster({3, 0, 0});
        std::vector<CreateSkillBuffer> seen;
        b.Run({ActionBattle::Entry(monster)}, [&](World& w) { seen = ActionBattle::Queue<CreateSkillBuffer>(w); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].Master, monster);
        EXPECT_EQ(seen[0].SkillId, 6091);
        EXPECT_FLOAT_EQ(seen[0].AtkValue.Atk, 5);
        EXPECT_FLOAT_EQ(seen[0].StartPos.x, 3);
    }
    {
        // The master's summon learns it and brings its own attack, 9, instead of the skill's 5.
        // The entry needs no target.
        ActionBattle b("AddSkillToSummon", {"6091"});
        const Entity summon = b.Monster({2, 0, 0});
        b.Get<CreatureProperties>(summon).AtkValue.Atk = 9;
        b.World().AddBuffer<SummonEntities>(b.Hero).Add({summon});
        std::vector<CreateSkillBuffer> seen;
        b.Run({ActionBattle::Entry(Entity::Null())}, [&](World& w) { seen = ActionBattle::Queue<CreateSkillBuffer>(w); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].Master, summon);
        EXPECT_FLOAT_EQ(seen[0].AtkValue.Atk, 9);
    }
    {
        // The skill belongs to a servant here, and its summoner, the hero, learns with his own
        // attack of 11.
        ActionBattle b("AddSkillToMaster", {"6091"});
        const Entity servant = b.Monster({2, 0, 0});
        b.Get<CreatureProperties>(servant).SummonParent = b.Hero;
        b.Get<CreatureProperties>(b.Hero).AtkValue.Atk = 11;
        b.World().SetComponent(b.Skill, MasterCreature{servant});
        std::vector<CreateSkillBuffer> seen;
        b.Run({ActionBattle::Entry(Entity::Null())}, [&](World& w) { seen = ActionBattle::Queue<CreateSkillBuffer>(w); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].Master, b.Hero);
        EXPECT_FLOAT_EQ(seen[0].AtkValue.Atk, 11);
    }
}

// The id is "0" and the class is 7. The expected list starts with the battle's own skill, then has
// the two rows of class 7 in table order; 6092, of class 8, is left out.
TEST(SkillActionTest, UnbindSkillRemovesTheIdThenEveryRowOfTheClass) {
    ActionBattle b("UnbindSkill", {"0", "7"}, {},
                   {{{"id", "6091"}, {"ClassId", "7"}}, {{"id", "6092"}, {"ClassId", "8"}},
                    {{"id", "6093"}, {"ClassId", "7"}}});
    std::vector<RemoveSkillBuffer> seen;
    b.Run({ActionBattle::Entry(Entity::Null())}, [&](World& w) { seen = ActionBattle::Queue<RemoveSkillBuffer>(w); });
    std::vector<int32_t> ids;
    for (const RemoveSkillBuffer& r : seen) {
        EXPECT_EQ(r.Master, b.Hero);
        ids.push_back(r.SkillId);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{ActionBattle::SkillId, 6091, 6093}));
}

}  // namespace

namespace {

// Read in binary, so the text reaches the table parser with its line ends unchanged. A file that
// can't be opened gives an empty string and no error here.
std::string ContentTable(const char* name) {
    std::ifstream in(std::string(GAME_CONTENT_DIR) + "/Tables/" + name + ".tab", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Ids come in the order of the creature's list and may repeat. Entries whose entity has no
// BuffProperties are skipped.
std::vector<int32_t> BuffIds(World& w, Entity creature) {
    std::vector<int32_t> ids;
    for (const BuffEntities& e : w.GetBuffer<BuffEntities>(creature))
        if (const auto* p = w.TryGetComponent<BuffProperties>(e.Value)) ids.push_back(p->BuffId);
    return ids;
}

// The content's own rows: the hero's fortune skills, learnt at the start, and the level-up frost
// ring, which chills what stands near the hero once a period.
TEST(SkillActionTest, TheDemoSkillsGiveTheirBuffs) {
    LogCapture log;
    // The Skill and Buff tables are taken from the game's content, so changing the rows used below
    // can break the test without a change in code.
    ActionBattle b("None", {}, {{"Skill", ContentTable("Skill")}, {"Buff", ContentTable("Buff")}});
    const Entity near = b.Monster({2, 0, 0});
    const Entity far = b.Monster({9, 0, 0});
    log.Clear();
    // Both skills are queued before the first frame, so they are learnt together.
    for (const int32_t id : {1003, 6002})
        b.Global().CreateSkillBuffer.Add(
            CreateSkillBuffer(b.Hero, id, AtkValue(5, 0, 0, ETeamId::Player), b.Hero, {0, 0, 0}));
    b.Frames(4);
    const auto hero = BuffIds(b.World(), b.Hero);
    EXPECT_NE(std::find(hero.begin(), hero.end(), 3), hero.end());
    // Evaluated anew at each call, as the same question is asked at three points in time.
    auto chilled = [&] {
        const auto ids = BuffIds(b.World(), near);
        return std::find(ids.begin(), ids.end(), 300) != ids.end();
    };
    EXPECT_TRUE(chilled());
    b.Frames(150);  // the two-second chill has run out, the next period is not due
    EXPECT_FALSE(chilled());
    // The chill was seen gone just before, so finding it again proves a second cast and not a buff
    // that never ended.
    b.Frames(110);
    EXPECT_TRUE(chilled());
    EXPECT_TRUE(BuffIds(b.World(), far).empty());
    // Shows that none of the skills run here named an action the game doesn't know.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "配置了不存在的SkillAction"));
}

}  // namespace
