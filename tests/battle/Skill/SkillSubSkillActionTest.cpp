/*
 * Checks the end actions by which a skill casts other skills: CastSkill, CastSkillRandom and
 * CastSkillCount. A request carries its chain's root id, recursion count and budget. The skill
 * whose id equals the root counts the re-casts and, once the budget is reached, announces the end
 * to listening skills instead of casting. ChainBattle puts such a listener on the hero before a
 * chain starts, and the tests then read the requests that wait between frames. Later tests bound
 * that queue for endless and branching chains and compare delays across worker counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Skill/SkillSubSkillActions.h"
#include "battle/Skill/SkillTriggerData.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Skill/SkillBattle.h"

using namespace battle;
using platform::ecs::Entity;
using Row = std::map<std::string, std::string>;

namespace {

constexpr int32_t kRoot = 3061;      // casts on creation
constexpr int32_t kListener = 3063;  // fires when a chain is over

// A skill that targets `target` and runs one end action with these parameters.
Row Caster(int32_t id, const std::string& action, const std::vector<std::string>& params,
           const char* trigger = "OnCreate", const char* target = "Self", std::vector<std::string> targetParams = {}) {
    Row r{{"id", std::to_string(id)}, {"ClassId", "9"}, {"CastCount", "1"}, {"TriggerMethod", trigger},
          {"TargetMethod", target}, {"CastMethod", "Imminently"}, {"End_1", action}};
    // Table parameters are numbered from 1, so params[0] becomes End_1_Param1, and {"3062", "0",
    // "0", "3"} puts the budget 3 into End_1_Param4.
    for (size_t i = 0; i < params.size(); ++i) r["End_1_Param" + std::to_string(i + 1)] = params[i];
    for (size_t i = 0; i < targetParams.size(); ++i) r["TargetParam" + std::to_string(i + 1)] = targetParams[i];
    return r;
}
// The listener has no end action: its event buffer and TriggeredCount are enough to tell whether a
// chain has ended, and it adds no requests of its own.
Row Listener() {
    return {{"id", std::to_string(kListener)}, {"CastCount", "1"}, {"TriggerMethod", "OnSkillRecursionOver"},
            {"TargetMethod", "Self"}, {"CastMethod", "Imminently"}};
}
const std::vector<std::string> kFourPoints = {"1", "3", "4"};  // a ring of four points around the master

// A battle whose hero already owns the listener, with helpers to start a chain and read what it
// queued. The listener has to exist before a chain ends, or there is no buffer for Announced to
// look in.
struct ChainBattle : test::SkillBattle {
    // The lambda runs while the base class is being initialised, so the listener's row is in the
    // list before SkillBattle receives it.
    explicit ChainBattle(std::vector<Row> rows) : SkillBattle([&] {
        rows.push_back(Listener());
        return rows;
    }()) {
        Learn(Hero, kListener);
        Frames(1);
    }
    // Copies the requests out, so the result stays usable when later frames change the buffer.
    std::vector<CreateSkillBuffer> Queue() {
        std::vector<CreateSkillBuffer> out;
        for (const CreateSkillBuffer& r : Global().CreateSkillBuffer) out.push_back(r);
        return out;
    }
    // The requests the skill's first action pass left: it fires in the frame it is built and acts
    // in the next.
    std::vector<CreateSkillBuffer> FirstRequests(int32_t id) {
        Learn(Hero, id);
        Frames(2);
        return Queue();
    }
    // Starts from a hand-made request instead of Learn, which lets a test drop a skill into the
    // middle of a chain with a chosen root, count and budget.
    std::vector<CreateSkillBuffer> FirstRequests(CreateSkillBuffer sub) {
        Global().CreateSkillBuffer.Add(sub);
        Frames(2);
        return Queue();
    }
    // Only the id and the chain state vary between calls; the hero is both master and start
    // entity.
    CreateSkillBuffer Sub(int32_t id, int32_t root, int32_t recursion, int32_t max) {
        return CreateSkillBuffer(Hero, id, AtkValue(5, 0, 0, ETeamId::Player), Hero, {0, 0, 0}, {}, root, 0, recursion,
                                 max);
    }
    // Counts the events still waiting in the listener's buffer, so it is called right after the
    // frames that should announce the end. IntValue1 is compared with the ClassId 9 that Caster
    // writes, IntValue2 with the chain's root. It throws if the hero has no listener.
    int32_t Announced(int32_t root) {
        int32_t n = 0;
        const Entity listener = Skills(Hero, kListener).at(0);
        for (const SkillTriggerData& e : Buf<SkillTriggerData>(listener))
            n += e.Type == app::ESkillTrigger::OnSkillRecursionOver && e.IntValue1 == 9 && e.IntValue2 == root;
        return n;
    }
    // A buff is an entity of its own, linked to the hero through BuffEntities. The factor scales
    // the base and the value is added: a factor of 0.5 turns a delay of 1 into 1.5, and a value of
    // 2 turns a budget of 3 into 5.
    void Buff(app::BuffType type, float factor, float value) {
        auto& w = World();
        BuffTag tag;
        tag.BuffType = type;
        BuffCommonData common;
        common.AddFactor = factor;
        common.AddValue = value;
        w.GetBuffer<BuffEntities>(Hero).Add({w.CreateEntity(tag, common, BuffProperties{})});
    }
    // Sorted, so the checks do not depend on the order in which the targets' requests were queued.
    std::vector<float> Delays() {
        std::vector<float> out;
        for (const CreateSkillBuffer& r : Queue()) out.push_back(r.CastDelay);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(SkillSubSkillActionTest, ARootSkillStartsAChainWithItsBudgetAndTheBuffs) {
    ChainBattle b({Caster(kRoot, "CastSkill", {"3062", "0", "0", "3"}), Caster(3062, "None", {})});
    b.Buff(app::BuffType::SkillRecursionCount, 0, 2);
    const auto q = b.FirstRequests(kRoot);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].SkillId, 3062);
    // The chain is rooted at the skill being cast, 3062, and not at 3061, which starts it.
    // Counting begins at 0.
    EXPECT_EQ(q[0].RootSkillId, 3062);
    EXPECT_EQ(q[0].Recursion, 0);
    // The row's budget of 3 plus the buff's 2.
    EXPECT_EQ(q[0].MaxRecursion, 5);
    EXPECT_EQ(q[0].StartEntity, b.Hero);
    EXPECT_EQ(q[0].Master, b.Hero);
    EXPECT_TRUE(q[0].PrevTarget.Enable);
    EXPECT_EQ(q[0].PrevTarget.Target, b.Hero);
    EXPECT_FLOAT_EQ(q[0].CastDelay, 0);
}

TEST(SkillSubSkillActionTest, TheChainsFirstSkillAtItsBudgetAnnouncesTheEndInsteadOfCasting) {
    ChainBattle b({Caster(3062, "CastSkill", {"3062"})});
    // The count of 3 has reached the budget of 3, so no request is queued and the count stays
    // where it is.
    EXPECT_TRUE(b.FirstRequests(b.Sub(3062, 3062, 3, 3)).empty());
    EXPECT_EQ(b.Announced(3062), 1);
    EXPECT_EQ(b.Props(b.Skills(b.Hero, 3062).at(0)).RecursionCount, 3);
}

TEST(SkillSubSkillActionTest, TheChainsFirstSkillCountsItsReCastsAndHandsTheCountOn) {
    ChainBattle b({Caster(3062, "CastSkill", {"3062", "0", "0", "7"})});
    const auto q = b.FirstRequests(b.Sub(3062, 3062, 1, 3));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].RootSkillId, 3062);
    // A count of 1 is below the budget of 3, so the cast goes ahead as re-cast 2. The raised count
    // is kept on the skill as well as sent on.
    EXPECT_EQ(q[0].Recursion, 2);
    EXPECT_EQ(q[0].MaxRecursion, 3);  // its own budget parameter is not read
    EXPECT_EQ(b.Props(b.Skills(b.Hero, 3062).at(0)).RecursionCount, 2);
}

TEST(SkillSubSkillActionTest, ALaterLinkPassesTheChainOnUnchanged) {
    ChainBattle b({Caster(3064, "CastSkill", {"3065", "0", "0", "9"})});
    // 3064 is not the chain's root, 5, so it counts nothing: root, count and budget leave as they
    // came, and the 9 in its own row is ignored.
    const auto q = b.FirstRequests(b.Sub(3064, 5, 1, 3));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].SkillId, 3065);
    EXPECT_EQ(q[0].RootSkillId, 5);
    EXPECT_EQ(q[0].Recursion, 1);
    EXPECT_EQ(q[0].MaxRecursion, 3);
    EXPECT_EQ(b.Props(b.Skills(b.Hero, 3064).at(0)).RecursionCount, 1);
}

TEST(SkillSubSkillActionTest, ANegativeBudgetEndsTheChainAtItsFirstCastAttempt) {
    ChainBattle b({Caster(kRoot, "CastSkill", {"3062", "0", "0", "-1"}), Caster(3062, "CastSkill", {"3062"})});
    const auto q = b.FirstRequests(kRoot);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].MaxRecursion, -1);
    // The starting skill still sends one request, carrying -1. In 3062 the count of 0 is already
    // past that budget, so it announces the end at once: a negative budget does not mean an
    // unlimited chain.
    b.Frames(2);
    EXPECT_TRUE(b.Queue().empty());
    EXPECT_EQ(b.Announced(3062), 1);
}

TEST(SkillSubSkillActionTest, TargetsOfOneCastStartAHundredthOfASecondApart) {
    {
        ChainBattle b({Caster(kRoot, "CastSkill", {"3062", "0"}, "OnCreate", "SelfCircle", kFourPoints)});
        b.FirstRequests(kRoot);
        const auto d = b.Delays();
        ASSERT_EQ(d.size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(d[i], 0.01f * static_cast<float>(i), 1e-6f);
    }
    {
        ChainBattle b({Caster(kRoot, "CastSkill", {"3062", "1"}, "OnCreate", "SelfCircle", kFourPoints)});
        b.Buff(app::BuffType::SkillDelayTime, 0.5f, 0);
        b.FirstRequests(kRoot);
        const auto d = b.Delays();
        ASSERT_EQ(d.size(), 4u);
        // The buff scales the base delay but not the step between targets: 1 x 1.5 + 2 x 0.01 =
        // 1.52. Scaling both would give 1.53.
        EXPECT_NEAR(d[2], 1.52f, 1e-5f);
    }
}

TEST(SkillSubSkillActionTest, ARandomCastWithOneCandidateAlwaysCastsIt) {
    // The candidates start at the third parameter. The four targets get a request each, and with a
    // single candidate the draw cannot change the result.
    ChainBattle b({Caster(kRoot, "CastSkillRandom", {"0", "0", "3066"}, "OnCreate", "SelfCircle", kFourPoints)});
    const auto q = b.FirstRequests(kRoot);
    ASSERT_EQ(q.size(), 4u);
    for (const CreateSkillBuffer& r : q) EXPECT_EQ(r.SkillId, 3066);
}

TEST(SkillSubSkillActionTest, ACountCastQueuesABurstOutsideTheBudget) {
    {
        ChainBattle b({Caster(kRoot, "CastSkillCount", {"3062", "0.5", "0", "1"})});
        // A count of 0 still queues one cast.
        EXPECT_EQ(b.FirstRequests(kRoot).size(), 1u);
    }
    ChainBattle b({Caster(kRoot, "CastSkillCount", {"3062", "0.5", "3", "1"})});
    const auto q = b.FirstRequests(kRoot);
    ASSERT_EQ(q.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        // The delay of 1 plus k steps of 0.5 gives 1.0, 1.5 and 2.0. The queue is read unsorted
        // here, so the order of the burst is checked as well.
        EXPECT_FLOAT_EQ(q[k].CastDelay, 1.0f + 0.5f * static_cast<float>(k));
        EXPECT_EQ(q[k].RootSkillId, 3062);
        EXPECT_EQ(q[k].MaxRecursion, 0);
    }
}

// Learns the chain's root and runs `frames` frames; the most requests that waited at once.
size_t RunOut(ChainBattle& b, int frames) {
    b.Learn(b.Hero, kRoot);
    size_t most = 0;
    for (int f = 0; f < frames; ++f) {
        // The queue is sampled between frames, so a request that is added and served within one
        // frame does not show in the maximum.
        b.Frames(1);
        most = std::max(most, b.Queue().size());
    }
    return most;
}

TEST(SkillSubSkillActionTest, AHundredLinkChainWithABudgetOfAHundredRunsEveryLink) {
    ChainBattle b({Caster(kRoot, "CastSkill", {"3062", "0", "0", "100"}), Caster(3062, "CastSkill", {"3062"})});
    // A link takes two frames, one to be built and cast and one to act, so the 101 links need
    // about 202 of the 400 frames.
    EXPECT_LE(RunOut(b, 400), 1u);
    // The chain's first and its hundred re-casts; the last one announces the end.
    EXPECT_EQ(b.Skills(b.Hero, 3062).size(), 101u);
    EXPECT_TRUE(b.Queue().empty());
    // Gives the listener another frame to react to the announced end.
    b.Frames(1);
    EXPECT_GE(b.Props(b.Skills(b.Hero, kListener).at(0)).TriggeredCount, 1);
}

// Without a budget a chain goes on, a link every other frame, and never floods the queue.
TEST(SkillSubSkillActionTest, AChainWithoutALimitGoesOnOneLinkAtATime) {
    ChainBattle b({Caster(kRoot, "CastSkill", {"3062"}), Caster(3062, "CastSkill", {"3062"})});
    EXPECT_LE(RunOut(b, 300), 1u);
    // Links do not stack as layers; they are separate entities, so their number is the chain's
    // length. 300 frames at two a link leave room for about 150.
    EXPECT_GT(b.Skills(b.Hero, 3062).size(), 100u);
    EXPECT_EQ(b.Props(b.Skills(b.Hero, kListener).at(0)).TriggeredCount, 0);
}

// A cycle that never passes the chain's first skill again is never counted against the budget.
TEST(SkillSubSkillActionTest, ACycleBehindTheChainsFirstSkillGoesOnOneLinkAtATime) {
    // 3067 is the chain's root and casts 3068, which from then on alternates with 3069. Re-casts
    // are counted by the root alone, so the budget of 3 is not used up.
    ChainBattle b({Caster(kRoot, "CastSkill", {"3067", "0", "0", "3"}), Caster(3067, "CastSkill", {"3068"}),
                   Caster(3068, "CastSkill", {"3069"}), Caster(3069, "CastSkill", {"3068"})});
    EXPECT_LE(RunOut(b, 300), 1u);
    EXPECT_GT(b.Skills(b.Hero).size(), 100u);
}

// However many requests wait, a counted burst casts its first skill.
TEST(SkillSubSkillActionTest, ACountCastCastsItsFirstSkillEvenBehindAFullQueue) {
    platform::engine::LogCapture log;
    ChainBattle b({Caster(kRoot, "CastSkillCount", {"3062", "0.5", "3", "1"}), Caster(3062, "None", {})});
    b.Learn(b.Hero, kRoot);
    // The queue is filled after Learn, which keeps the root skill at its front, to be built in the
    // first frame. The waiting skills have the action None and queue nothing themselves, so the
    // size checked below depends on the burst alone.
    for (int32_t i = 0; i < SkillSubSkillActions::MaxWaitingRequests + 10; ++i)
        b.Global().CreateSkillBuffer.Add(b.Sub(3062, 3062, 0, 0));
    const size_t before = b.Queue().size();
    b.Frames(2);
    const auto q = b.Queue();
    // The factory served two requests (the root and one waiting one); the burst added one.
    EXPECT_EQ(q.size(), before - 2 + 1);
    // New requests go to the back, so the last one is the burst's. Its other two casts were
    // refused because the queue is over the limit, which is what the error reports.
    EXPECT_EQ(q.back().SkillId, 3062);
    EXPECT_EQ(q.back().RootSkillId, 3062);
    EXPECT_EQ(q.back().Master, b.Hero);
    EXPECT_FLOAT_EQ(q.back().CastDelay, 1.0f);
    bool reported = false;
    // rfind with position 0 tests for a prefix, so the rest of the message is free to vary.
    for (const std::string& t : log.Texts(platform::engine::LogLevel::Error))
        reported = reported || t.rfind("CastSkill error, 256 skill requests wait already", 0) == 0;
    EXPECT_TRUE(reported);
}

// Every link casting for four targets would double the waiting requests every few frames.
TEST(SkillSubSkillActionTest, AChainThatBranchesAtEveryLinkCannotFloodTheSkillQueue) {
    platform::engine::LogCapture log;
    ChainBattle b({Caster(kRoot, "CastSkill", {"3062"}), Caster(3062, "CastSkill", {"3062"}, "OnCreate",
                                                                  "SelfCircle", kFourPoints)});
    b.Learn(b.Hero, kRoot);
    size_t most = 0;
    for (int f = 0; f < 400; ++f) {
        b.Frames(1);
        most = std::max(most, b.Queue().size());
    }
    // The lower bound shows that the chain really pressed against the limit; a chain that died out
    // early would otherwise pass.
    EXPECT_GE(most, static_cast<size_t>(SkillSubSkillActions::MaxWaitingRequests - 4));
    // A frame may see the actions of the few sub-skills whose hundredth-second delays end in it.
    EXPECT_LE(most, static_cast<size_t>(SkillSubSkillActions::MaxWaitingRequests + 16));
    bool reported = false;
    for (const std::string& t : log.Texts(platform::engine::LogLevel::Error))
        reported = reported || t.rfind("CastSkill error, 256 skill requests wait already", 0) == 0;
    EXPECT_TRUE(reported);
}

TEST(SkillSubSkillActionTest, SpreadDrawsRepeatExactlyWhateverTheWorkers) {
    // Builds a fresh battle for each run, so two runs differ in nothing but the worker count. The
    // fifth parameter, 0.5, is the spread that makes the delays random.
    auto delays = [](int workers) {
        ChainBattle b({Caster(kRoot, "CastSkill", {"3062", "1", "0", "0", "0.5"}, "OnCreate", "SelfCircle",
                              kFourPoints)});
        b.World().SetWorkerCount(workers);
        b.FirstRequests(kRoot);
        return b.Delays();
    };
    const auto serial = delays(0);
    ASSERT_EQ(serial.size(), 4u);
    bool moved = false;
    // At least one delay must differ from its unspread value of 1 + 0.01 x i; otherwise equal runs
    // would say nothing about the draws.
    for (size_t i = 0; i < 4; ++i) moved = moved || std::abs(serial[i] - (1.0f + 0.01f * static_cast<float>(i))) > 1e-3f;
    EXPECT_TRUE(moved);
    EXPECT_EQ(serial, delays(0));
    EXPECT_EQ(serial, delays(3));
}

}  // namespace

namespace {

// The unnamed namespace keeps this function local to its source file, so a function of the same
// name in another test file does not clash with it.
std::string ContentTable(const char* name) {
    std::ifstream in(std::string(GAME_CONTENT_DIR) + "/Tables/" + name + ".tab", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo's chain spark: a weapon spark's hit leaps on three times, from foe to foe, then stops.
TEST(SkillSubSkillActionTest, TheDemosChainSparkLeapsThreeTimesFromFoeToFoe) {
    test::SkillBattle b(ContentTable("Skill"));
    std::vector<Entity> foes;
    // The foes stand at x = 2, 4, 6, 8 and 10. That is more than three leaps need, so the chain
    // does not stop for want of a target.
    for (int i = 1; i <= 5; ++i) foes.push_back(b.Monster({2.0f * static_cast<float>(i), 0, 0}));
    auto& w = b.World();
    BuffTag certain;
    certain.BuffType = app::BuffType::SkillTriggerProb;
    BuffCommonData bonus;
    bonus.AddFactor = 1;
    // The count expected below is exact and leaves no room for chance, so the hero gets the
    // trigger probability buff before the skill is learned.
    w.GetBuffer<BuffEntities>(b.Hero).Add({w.CreateEntity(certain, bonus, BuffProperties{})});
    b.Learn(b.Hero, 6102);
    b.Frames(2);
    SkillTriggerData hit(app::ESkillTrigger::BulletHitEnemy);
    hit.Entity = foes[0];
    hit.IntValue1 = 1001;
    // The hit is written straight into the trigger buffer of skill 6102, so no real bullet has to
    // land first. It names the foe that was hit, and the first leap has to start from that foe.
    b.Buf<SkillTriggerData>(b.Skills(b.Hero, 6102).at(0)).Add(hit);
    b.Frames(80);
    const auto leaps = b.Skills(b.Hero, 6103);
    ASSERT_EQ(leaps.size(), 3u);
    for (const Entity s : leaps) EXPECT_EQ(b.Props(s).RootSkillId, 6103);
    EXPECT_EQ(b.Props(leaps[0]).StartInfo.StartEntity, foes[0]);
    size_t sparks = 0;
    // The shooter's record covers the whole run, so bullets are picked by id; a match adds 1 and
    // others add 0.
    for (const auto& seen : b.Shooter->Seen) sparks += seen.second.BulletId == 6051;
    EXPECT_EQ(sparks, 3u);
}

}  // namespace
