/*
 * Drives a small battle built from tab-separated bullet and rule tables, and checks what a
 * bullet's rule actions do to it, to its targets and to its owner. A test writes rule rows with
 * Rule, builds a RuleBattle (or a test::BulletBattle with its own bullet rows), places creatures,
 * then fires a bullet, and that call already runs the bullet's first frame. Movement comes before
 * actions there: at speed 5 and a step of 0.02 s the bullet stands 0.1 along its path when its
 * rules act. Results are read from components, buffers and captured log lines, so creatures, tags
 * and probes must be set up before the shot whose first frame needs them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include <functional>
#include <string>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Bullet/BulletActionBuffer.h"
#include "battle/Bullet/BulletAddScale.h"
#include "battle/Bullet/BulletRepel.h"
#include "battle/Bullet/BulletTriggerData.h"
#include "battle/Creature/CreatureAbsorbTag.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/engine/EngineLog.h"
#include "battle/Creature/ShootBulletBuffer.h"
#include "app/Utility/RandomSeed.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// Bullet 40 flies up at 5 with rule 60 and 41 with the rules of binding group 7 (61 and 62);
// 42 flies up at 5 for 2 s with rule 60; 43 stands with rule 60; 44 is a plain bullet to spawn.
constexpr std::string_view kRows =
    "id\tResourceId\tScale\tVelocity\tContTime\tBehaviour\n"
    "40\t3\t1\t5\t0\t60\n"
    "41\t3\t1\t5\t0\t61\n"
    "42\t3\t1\t5\t2\t60\n"
    "43\t3\t1\t0\t0\t60\n"
    "44\t3\t1\t5\t0\t0\n";

// Column order matters because Rule joins its cells by position: id, group, the trigger with its
// six parameters, then the action with its six. An empty cell still needs its tab, or the action
// name would slide into a trigger parameter.
constexpr std::string_view kHeader =
    "id\tBindingGroup\tTriggerAction\tTriggerParam1\tTriggerParam2\tTriggerParam3\tTriggerParam4\tTriggerParam5\t"
    "TriggerParam6\tAction\tParam1\tParam2\tParam3\tParam4\tParam5\tParam6\n";

// Rule `id` fires at once (or every frame) and runs `action` with the six parameters given.
std::string Rule(int id, const std::string& action, const std::string& params, int group = 0,
                 const std::string& trigger = "Delay\t0\t\t\t\t\t") {
    // Rule(60, "SetVelocity", "3\t2\t\t\t\t") gives 60, 0, Delay, 0, five empty cells,
    // SetVelocity, 3, 2 and four empty cells. The closing newline lets rows be joined with + to
    // make a table of several rules.
    return std::to_string(id) + "\t" + std::to_string(group) + "\t" + trigger + "\t" + action + "\t" + params + "\n";
}

// Binds the shared bullet rows to a rule table that differs by test. The header is put in front
// here, so the rules passed in are rows alone. A test that needs other bullet columns or ids
// builds test::BulletBattle itself.
struct RuleBattle : test::BulletBattle {
    explicit RuleBattle(const std::string& rules) : BulletBattle(kRows, std::string(kHeader) + rules, true) {}
    // A hero bullet of attack 10, built and run through its first frame (its rules fire there).
    Entity Fire(int32_t id, float3 at = {0, 0, 0}, float3 direction = {0, 1, 0}) { return HeroShot(id, at, direction); }
};

// Compares by component with a tolerance of 1e-5, and uses EXPECT so that one wrong axis does not
// hide the others. Use it for directions and for points whose z is known; otherwise take the
// version for the plane.
void ExpectNear(float3 a, float3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
// Positions on the plane: z is the bullet's draw depth.
void ExpectNearXY(float3 a, float3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
}

// Runs one action per case in a fresh battle and reads the result straight after the first frame,
// so an effect that came a frame late would fail. What is meant to come later, such as growth or
// the explosion itself, is checked as still pending.
TEST(BulletBehaviourActionSystemTest, EachOwnStateActionChangesTheBulletInTheFrameItsRuleFires) {
    struct Case {
        const char* Name;
        std::string Action;
        std::string Params;
        // Called once the rule has run. An ASSERT inside it leaves the lambda alone, so the log
        // check after it and the remaining cases still run.
        std::function<void(RuleBattle&, Entity)> Check;
    };
    // Bullet 40 starts with V1 5, attack 10 and lifetime 0. Some results need working out: a hit
    // count of 3.9 is cut to 3; a lifetime of 0 with parameters 1 and 1 becomes (0 + 1) × (1 + 1)
    // = 2, where scaling first would leave 1; and -2 with 7 would go negative but stops at 0.
    const std::vector<Case> cases = {
        {"set velocity", "SetVelocity", "3\t2\t\t\t\t",
         [](RuleBattle& b, Entity e) {
             EXPECT_EQ(b.Props(e).V1, 3);
             EXPECT_EQ(b.Props(e).A1, 2);
         }},
        {"random velocity within its ranges", "SetVelocityRandom", "1\t2\t3\t4\t\t",
         [](RuleBattle& b, Entity e) {
             // The draws are half-open: the lower bound may come up, the upper one may not.
             // Parameters 1 and 2 bound V1, 3 and 4 bound A1.
             EXPECT_GE(b.Props(e).V1, 1);
             EXPECT_LT(b.Props(e).V1, 2);
             EXPECT_GE(b.Props(e).A1, 3);
             EXPECT_LT(b.Props(e).A1, 4);
         }},
        {"radius growth", "AroundRadiusSpeed", "1.5\t\t\t\t\t",
         [](RuleBattle& b, Entity e) { EXPECT_EQ(b.Props(e).AroundRadiusAddSpeed, 1.5f); }},
        {"orbit around the current point", "SetClockWise", "1\t2\t0.5\t1.5\t0.25\t",
         [](RuleBattle& b, Entity e) {
             // Parameters in order: reverse flag, turn speed, turn acceleration, one radius used
             // for both axes, radius growth. V1 drops to 0 here, while AroundStartPos below leaves
             // it at 5.
             const BulletProperties& p = b.Props(e);
             EXPECT_EQ(p.V1, 0);
             ExpectNearXY(p.AroundPos, {0, 0.1f, 0});  // where the frame's move left it
             EXPECT_EQ(p.VTurn, 2);
             EXPECT_EQ(p.ATurn, 0.5f);
             EXPECT_EQ(p.AroundRadiusX, 1.5f);
             EXPECT_EQ(p.AroundRadiusY, 1.5f);
             EXPECT_TRUE(p.ReverseAroundDirection);
             EXPECT_EQ(p.AroundRadiusAddSpeed, 0.25f);
             EXPECT_NEAR(p.AroundAngle, 0, 1e-4f);
         }},
        {"orbit the shoot point", "AroundStartPos", "0\t2\t0\t0.5\t\t",
         [](RuleBattle& b, Entity e) {
             const BulletProperties& p = b.Props(e);
             ExpectNearXY(p.AroundPos, {0, 0, 0});
             // The distance counts the draw depth too, as every distance between entities does.
             EXPECT_NEAR(p.AroundRadiusX, Length(b.Pos(e) - p.ShootPos), 1e-6f);
             // Deliberately loose: the plane distance is 0.1 and the depth gap lengthens it, so
             // anything from 0 to 0.2 passes. The line above holds the exact value.
             EXPECT_NEAR(p.AroundRadiusX, 0.1f, 0.1f);
             // The bullet is straight above its shoot point, and angle 0 points along +y.
             EXPECT_NEAR(p.AroundAngle, 0, 1e-4f);
             EXPECT_FALSE(p.ReverseAroundDirection);
             EXPECT_EQ(p.V1, 5);
         }},
        {"second channel turned from the first", "VelocityOffset", "90\t2\t1\t0\t\t",
         [](RuleBattle& b, Entity e) {
             // With the last flag 0 the 90 degrees turn counter-clockwise from the flight: up (0,
             // 1) becomes (-1, 0). The next case sets the flag to 1, and the same 90 is then
             // measured clockwise from +y, giving (1, 0).
             ExpectNear(b.Props(e).D2, {-1, 0, 0});
             EXPECT_EQ(b.Props(e).V2, 2);
             EXPECT_EQ(b.Props(e).A2, 1);
         }},
        {"second channel at a compass angle", "VelocityOffset", "90\t2\t1\t1\t\t",
         [](RuleBattle& b, Entity e) { ExpectNear(b.Props(e).D2, {1, 0, 0}); }},
        {"reverse", "ReverseDirection", "\t\t\t\t\t",
         [](RuleBattle& b, Entity e) { ExpectNear(b.Props(e).D1, {0, -1, 0}); }},
        {"self rotation", "SelfRotateSpeed", "30\t\t\t\t\t",
         [](RuleBattle& b, Entity e) { EXPECT_EQ(b.Props(e).SelfRotateSpeed, 30); }},
        {"orbit the hero", "SetAroundEntityToPlayer", "2\t\t\t\t\t",
         [](RuleBattle& b, Entity e) {
             // The parameter becomes the y part of an offset from the hero, so the centre of the
             // orbit lies 2 above him and follows the entity rather than a fixed point.
             EXPECT_EQ(b.Props(e).AroundEntity, b.Hero);
             ExpectNear(b.Props(e).AroundCenterOffset, {0, 2, 0});
         }},
        {"hit count", "SetDamageCount", "3.9\t\t\t\t\t",
         [](RuleBattle& b, Entity e) { EXPECT_EQ(b.Props(e).MaxDamageCount, 3); }},
        {"damage", "AddDamage", "0.5\t\t\t\t\t",
         [](RuleBattle& b, Entity e) {
             // 10 × (1 + 0.5) = 15. The factor is kept beside the result, which lets later firings
             // add to it instead of multiplying an already raised attack.
             EXPECT_EQ(b.Props(e).AtkValue.Atk, 15);
             EXPECT_EQ(b.World().GetComponent<BulletTriggerData>(e).AtkFactor, 0.5f);
         }},
        {"a lifetime cut to nothing", "AddContTime", "-2\t7\t\t\t\t",
         [](RuleBattle& b, Entity e) { EXPECT_EQ(b.Props(e).ContTime, 0); }},
        {"a lifetime added and scaled", "AddContTime", "1\t1\t\t\t\t",
         [](RuleBattle& b, Entity e) { EXPECT_EQ(b.Props(e).ContTime, 2); }},
        {"growth from the next frame", "AddScaleTimer", "0.5\t2\t\t\t\t",
         [](RuleBattle& b, Entity e) {
             ASSERT_TRUE(b.World().IsComponentEnabled<BulletAddScale>(e));
             const BulletAddScale& g = b.World().GetComponent<BulletAddScale>(e);
             // The action only arms the growth: Curr is still 0 after the frame in which the rule
             // fired.
             EXPECT_EQ(g.Curr, 0);
             EXPECT_EQ(g.Speed, 0.5f);
             EXPECT_EQ(g.Max, 2);
         }},
        {"knock-back with the default time", "RepelEnemyFly", "2\t1.5\t0\t0.3\t\t",
         [](RuleBattle& b, Entity e) {
             ASSERT_TRUE(b.World().IsComponentEnabled<BulletRepel>(e));
             const BulletRepel& r = b.World().GetComponent<BulletRepel>(e);
             EXPECT_EQ(r.Distance, 2);
             EXPECT_EQ(r.MaxScale, 1.5f);
             // The third parameter is 0, which selects the default of 0.2 s; the fourth goes to Cd
             // unchanged.
             EXPECT_EQ(r.Time, 0.2f);
             EXPECT_EQ(r.Cd, 0.3f);
         }},
        {"explode next frame", "SelfExplosion", "\t\t\t\t\t",
         [](RuleBattle& b, Entity e) {
             // The action marks the bullet and no more. It must stay unfinished for the rest of
             // this frame and be finished after the next one.
             EXPECT_TRUE(b.Bombing(e));
             EXPECT_FALSE(b.Finished(e));
             b.Frames(1);
             EXPECT_TRUE(b.Finished(e));
         }},
        {"an explosion bullet asked for", "bh_Explosion", "44\t\t\t\t\t",
         [](RuleBattle& b, Entity e) {
             // The request is still waiting in the global queue when Fire returns, so it can be
             // read before any new bullet exists. It names the hero as parent, not the bullet, and
             // carries the bullet's own place and attack of 10.
             auto queue = b.Global().BulletCreateBuffer;
             ASSERT_EQ(queue.Length(), 1);
             EXPECT_EQ(queue[0].BulletId, 44);
             EXPECT_TRUE(queue[0].ImmediatelyBomb);
             EXPECT_TRUE(queue[0].DisableSplit);
             EXPECT_EQ(queue[0].ParentCreature, b.Hero);
             ExpectNear(queue[0].ShootPos, b.Pos(e));
             EXPECT_EQ(queue[0].AtkValue.Atk, 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared before the battle so that errors logged while the tables are loaded are
        // captured too.
        platform::engine::LogCapture log;
        RuleBattle b(Rule(60, c.Action, c.Params + "\t"));
        const Entity e = b.Fire(40);
        ASSERT_FALSE(e.IsNull());
        // Actions that have run must leave the buffer both empty and disabled; entries left behind
        // would run again in a later frame.
        EXPECT_FALSE(b.World().IsBufferEnabled<BulletActionBuffer>(e));
        EXPECT_EQ(b.World().GetBuffer<BulletActionBuffer>(e).Length(), 0);
        c.Check(b, e);
        // Catches a case that gives the right values but complains on the way. Errors without
        // "Bullet" in their text are ignored.
        for (const std::string& t : log.Texts(platform::engine::LogLevel::Error))
            if (t.find("Bullet") != std::string::npos) ADD_FAILURE() << t;
    }
}

// Both rules belong to group 7 and fire in the same frame, writing the same field. The last write
// wins, so V1 is 2 if rule 62 runs after 61 and would be 1 in the opposite order.
TEST(BulletBehaviourActionSystemTest, RulesOfOneFrameRunInTheOrderOfTheRuleList) {
    platform::engine::LogCapture log;
    RuleBattle b(Rule(61, "SetVelocity", "1\t0\t\t\t\t\t", 7) + Rule(62, "SetVelocity", "2\t0\t\t\t\t\t", 7));
    const Entity e = b.Fire(41);
    EXPECT_EQ(b.Props(e).V1, 2);
}

// Fires one rule in four successive frames to tell adding from multiplying, and to find where
// growth stops.
TEST(BulletBehaviourActionSystemTest, ScaleAndDamageAddUpOverRepeatedFirings) {
    struct Case {
        std::string Rule;
        std::vector<float> Scale;
        // Must be as long as Scale, whose size bounds the loop that reads both.
        std::vector<float> Atk;
    };
    // An interval of 0 makes the rule fire in each frame, the first included.
    const std::string every = "Interval\t0\t0\t\t\t\t";
    // Scale goes 0.5, 1, then 1.5 cut to the limit 1.2, where it stays. A limit of 0 means none,
    // so the second case reaches 2. Damage adds half of the base 10 each time: 15, 20, 25, 30,
    // where compounding would give 22.5 at the second step.
    for (const Case& c : {Case{Rule(60, "AddScale", "0.5\t1.2\t\t\t\t\t", 0, every), {0.5f, 1, 1.2f, 1.2f}, {10, 10, 10, 10}},
                          Case{Rule(60, "AddScale", "0.5\t0\t\t\t\t\t", 0, every), {0.5f, 1, 1.5f, 2}, {10, 10, 10, 10}},
                          Case{Rule(60, "AddDamage", "0.5\t\t\t\t\t\t", 0, every), {0, 0, 0, 0}, {15, 20, 25, 30}}}) {
        SCOPED_TRACE(c.Rule);
        platform::engine::LogCapture log;
        RuleBattle b(c.Rule);
        const Entity e = b.Fire(40);
        for (size_t i = 0; i < c.Scale.size(); ++i) {
            // Fire has already run the first frame, so entry 0 is read without advancing.
            if (i > 0) b.Frames(1);
            EXPECT_NEAR(b.World().GetComponent<BulletTriggerData>(e).ScaleFactor, c.Scale[i], 1e-5f);
            EXPECT_NEAR(b.Props(e).AtkValue.Atk, c.Atk[i], 1e-4f);
        }
    }
}

TEST(BulletBehaviourActionSystemTest, HomingAndAimingFindTheirTargetsOrExplodeWhenAsked) {
    // Homes says whether a target must be found, and Bombs whether the bullet must be marked to
    // explode for lack of one.
    struct Case {
        const char* Name;
        std::string Action;
        std::string Params;
        bool Monsters;
        EHeadingMethod Method;
        bool Homes;
        bool Bombs;
    };
    const std::vector<Case> cases = {
        {"nearest in range", "HeadingToNearEnemy", "5\t3\t1\t\t\t", true, EHeadingMethod::NearEnemy, true, false},
        {"nearest, none, explode", "HeadingToNearEnemy", "5\t3\t1\t\t\t", false, EHeadingMethod::NearEnemy, false,
         true},
        {"nearest, none, keep flying", "HeadingToNearEnemy", "5\t3\t0\t\t\t", false, EHeadingMethod::NearEnemy, false,
         false},
        {"random pick", "HeadingToRandomEnemy", "5\t3\t1\t\t\t", true, EHeadingMethod::RandomEnemy, true, false},
        {"random, none, explode", "HeadingToRandomEnemy", "5\t3\t1\t\t\t", false, EHeadingMethod::RandomEnemy, false,
         true},
        {"the hero", "HeadingToPlayer", "3\t\t\t\t\t", false, EHeadingMethod::Player, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        RuleBattle b(Rule(60, c.Action, c.Params + "\t"));
        // Puts the hero 30 below the shot. The hero case must still find him there, while the
        // enemy cases use a range of 5.
        b.World().GetComponent<platform::ecs::EntityTransform>(b.Hero).Position = {0, -30, 0};
        b.World().AddComponent(b.Hero, platform::ecs::WorldMatrix{});
        Entity near;
        if (c.Monsters) {
            // After its first move the bullet is at (0, 0.1), so the monsters are 2 and 4 away on
            // the plane. Both are inside the range of 5, which makes the choice of the nearer one
            // a real test.
            near = b.Monster({2, 0.1f, 0});
            b.Monster({-4, 0.1f, 0});
        }
        b.Frames(1);
        const Entity e = b.Fire(40);
        const BulletProperties& p = b.Props(e);
        // The method and the rule id are recorded even when the search finds nobody, so these two
        // checks hold for the cases without a target as well.
        EXPECT_EQ(p.HeadingMethod, c.Method);
        EXPECT_EQ(p.HeadBehaviourId, 60);
        EXPECT_EQ(!p.HeadingToTarget.IsNull(), c.Homes);
        if (c.Homes) {
            EXPECT_EQ(p.VTurn, 3);
        }
        // The nearest search has a single right answer. The random one may take either monster, so
        // for it a target that is not null is enough.
        if (c.Method == EHeadingMethod::NearEnemy && c.Homes) {
            EXPECT_EQ(p.HeadingToTarget, near);
        }
        if (c.Method == EHeadingMethod::Player) {
            EXPECT_EQ(p.HeadingToTarget, b.Hero);
        }
        // Exploding takes both an empty search and a third parameter of 1; with 0 the bullet flies
        // on.
        EXPECT_EQ(b.Bombing(e), c.Bombs);
    }
}

TEST(BulletBehaviourActionSystemTest, ARandomTargetIsNeverOneShutToTargeting) {
    platform::engine::LogCapture log;
    // One right pick could be luck between two candidates, so the shot is repeated, with one to
    // four frames run before it.
    for (int round = 0; round < 4; ++round) {
        RuleBattle b(Rule(60, "HeadingToRandomEnemy", "5\t3\t0\t\t\t\t"));
        // Both monsters stand 1 to the side, well inside the range of 5, so distance cannot be
        // what rules one out.
        const Entity shut = b.Monster({1, 0.1f, 0});
        const Entity open = b.Monster({-1, 0.1f, 0});
        ASSERT_TRUE(b.World().HasComponent<DisableAutoTargetTag>(open));
        // The tag's enabled state decides, not its presence: the open monster carries the tag too,
        // switched off.
        b.World().SetComponentEnabled<DisableAutoTargetTag>(shut, true);
        b.World().SetComponentEnabled<DisableAutoTargetTag>(open, false);
        b.Frames(1 + round);
        const Entity e = b.Fire(40);
        EXPECT_EQ(b.Props(e).HeadingToTarget, open);
    }
}

TEST(BulletBehaviourActionSystemTest, AnAimTurnsTheFirstChannelOnlyAndLeavesTheOrbit) {
    platform::engine::LogCapture log;
    RuleBattle b(Rule(60, "AimNearEnemy", "5\t\t\t\t\t\t"));
    const Entity enemy = b.Monster({3, 0.1f, 0});
    b.Frames(1);
    const Entity e = b.Fire(40);
    // Depth is read from the monster because the expected direction is normalized in three
    // dimensions; assuming z = 0 would shift x and y slightly.
    const float3 monster{3, 0.1f, b.World().GetComponent<platform::ecs::EntityTransform>(enemy).Position.z};
    ExpectNear(b.Props(e).D1, platform::engine::Normalize(monster - b.Pos(e)));
    // The aim writes D1 and must leave this at the upward direction of the shot.
    ExpectNear(b.Props(e).RunningDirection, {0, 1, 0});
}

TEST(BulletBehaviourActionSystemTest, AScreenBounceReflectsOffTheEdgeReportsTheBounceAndGivesALifetime) {
    platform::engine::LogCapture log;
    // The bounce needs an edge normal, which the off-screen trigger supplies; the next test fires
    // the same action from a plain delay.
    RuleBattle b(Rule(60, "ScreenBounce", "\t\t\t\t\t\t", 0, "OnOutScreen\t0\t\t\t\t\t"));
    // Far off to the left of whatever the camera shows.
    const Entity e = b.Fire(40, {-60, 0, 0}, platform::engine::Normalize(float3{-1, 1, 0}));
    const BulletProperties& p = b.Props(e);
    // Against the left edge the normal is +x, so only x changes sign: (-1, 1) becomes (1, 1), over
    // the same length. Both direction fields must follow.
    const float3 out = platform::engine::Normalize(float3{1, 1, 0});
    ExpectNear(p.D1, out);
    ExpectNear(p.RunningDirection, out);
    EXPECT_TRUE(p.Reflected);
    EXPECT_EQ(p.CurrBounceCount, 1);
    // Row 40 has lifetime 0, and a moving bullet without one might never be destroyed. The bounce
    // forces 5 s, and the error expected below says so.
    EXPECT_EQ(p.ContTime, 5);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error,
                             "配置了速度的子弹, 但持续时间为0, 防止不销毁, 强制设置为5s, bulletId:40"));
    EXPECT_EQ(b.TriggerCount(app::ESkillTrigger::OnBulletBounce), 1);
}

// A delay trigger carries no hit normal. The action then logs that the normal has no data, and
// neither turns the bullet nor counts a bounce.
TEST(BulletBehaviourActionSystemTest, AScreenBounceWithoutANormalOnlySaysSo) {
    platform::engine::LogCapture log;
    RuleBattle b(Rule(60, "ScreenBounce", "\t\t\t\t\t\t"));
    const Entity e = b.Fire(40);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "ScreenBounce HitNormal 无数据, id:60"));
    EXPECT_FALSE(b.Props(e).Reflected);
    EXPECT_EQ(b.Props(e).CurrBounceCount, 0);
}

TEST(BulletBehaviourActionSystemTest, AnAbsorbPullsTheEnemiesInRangeForTheRemainingLifeOrHalfASecond) {
    // Duration is how long the pull should last, and Logs tells whether the fallback to half a
    // second must be reported.
    struct Case {
        int32_t Bullet;
        const char* Params;
        float Duration;
        bool Logs;
    };
    // Parameters are range 3, speed 4 and a duration. With duration 0 the pull lasts for the
    // bullet's remaining life: bullet 42 has 2 s less one frame, 1.98. Bullet 40 has no lifetime
    // to take, so 0.5 is used and logged. A duration of 1.5 is taken as it is.
    for (const Case c : {Case{42, "3\t4\t0\t\t\t\t", 2 - 0.02f, false}, Case{40, "3\t4\t0\t\t\t\t", 0.5f, true},
                         Case{40, "3\t4\t1.5\t\t\t\t", 1.5f, false}}) {
        SCOPED_TRACE(c.Params);
        platform::engine::LogCapture log;
        RuleBattle b(Rule(60, "AbsorbEnemy", c.Params));
        // At 2 and 6 from the bullet, the monsters fall on either side of the range of 3.
        const Entity inRange = b.Monster({2, 0.1f, 0});
        const Entity outOfRange = b.Monster({6, 0.1f, 0});
        b.Frames(1);
        const Entity e = b.Fire(c.Bullet);
        EXPECT_FALSE(b.World().IsComponentEnabled<CreatureAbsorbTag>(outOfRange));
        ASSERT_TRUE(b.World().IsComponentEnabled<CreatureAbsorbTag>(inRange));
        const CreatureAbsorbTag& pull = b.World().GetComponent<CreatureAbsorbTag>(inRange);
        EXPECT_EQ(pull.Speed, 4);
        EXPECT_NEAR(pull.DestroyDelay, c.Duration, 1e-5f);
        ExpectNear(pull.Target, b.Pos(e));
        EXPECT_EQ(log.Contains(platform::engine::LogLevel::Error, "子弹行为AbsorbEnemy算不出持续时间, 强制设置个0.5秒"),
                  c.Logs);
    }
}

TEST(BulletBehaviourActionSystemTest, AMissingBulletRowKeepsTheQueueAndAMissingRuleRowIsDropped) {
    platform::engine::LogCapture log;
    RuleBattle b(Rule(60, "SetVelocity", "3\t0\t\t\t\t\t"));
    // Bullet 44 has no rule of its own, so the queue holds just what the test puts in.
    const Entity e = b.Fire(44);
    auto& w = b.World();
    // The unknown rule id goes first, to show that dropping it does not stop the entry behind it.
    // The enabled flag, set by hand, marks the queue as having work.
    w.GetBuffer<BulletActionBuffer>(e).Add({99, {}});
    w.GetBuffer<BulletActionBuffer>(e).Add({60, {}});
    w.SetBufferEnabled<BulletActionBuffer>(e, true);
    b.Frames(1);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "GetBulletBehaviourConfig error, id:99"));
    EXPECT_EQ(b.Props(e).V1, 3);
    EXPECT_FALSE(w.IsBufferEnabled<BulletActionBuffer>(e));

    // No bullet row has id 98. Unlike an unknown rule, this leaves the queue untouched: still
    // enabled, with its one entry waiting.
    b.Props(e).BulletId = 98;
    w.GetBuffer<BulletActionBuffer>(e).Add({60, {}});
    w.SetBufferEnabled<BulletActionBuffer>(e, true);
    b.Frames(1);
    EXPECT_TRUE(w.IsBufferEnabled<BulletActionBuffer>(e));
    EXPECT_EQ(w.GetBuffer<BulletActionBuffer>(e).Length(), 1);
}

// A bullet standing on its shoot point has no offset on the plane to start the orbit from: it
// starts along the flight direction, with no radius but the draw depth for the growth to widen.
TEST(BulletBehaviourActionSystemTest, AnOrbitOfTheShootPointStartsAlongTheFlightWhenStandingOnIt) {
    struct Case {
        float3 Direction;
        float Angle;  // 0 is +y, 90 is +x
    };
    // Angles run clockwise from +y, so right is 90 and down is 180.
    for (const Case c : {Case{{1, 0, 0}, 90}, Case{{0, 1, 0}, 0}, Case{{0, -1, 0}, 180}}) {
        SCOPED_TRACE(c.Angle);
        platform::engine::LogCapture log;
        RuleBattle b(Rule(60, "AroundStartPos", "1\t2\t0.5\t0.25\t\t\t"));
        // Bullet 43 has speed 0, so the first frame leaves it exactly on its shoot point.
        const Entity e = b.Fire(43, {1, 2, 0}, c.Direction);
        const BulletProperties& p = b.Props(e);
        ExpectNearXY(b.Pos(e), {1, 2, 0});
        // No offset on the plane: at most the gap of draw depth.
        EXPECT_LT(p.AroundRadiusX, 0.1f);
        EXPECT_EQ(p.AroundRadiusY, p.AroundRadiusX);
        // Adding 360 before the remainder brings negative angles into 0 to 360, so -180 and 180
        // count as the same heading.
        EXPECT_NEAR(std::fmod(p.AroundAngle + 360.0f, 360.0f), c.Angle, 1e-3f);
        ExpectNearXY(p.AroundPos, {1, 2, 0});
        EXPECT_EQ(p.VTurn, 2);
        EXPECT_EQ(p.ATurn, 0.5f);
        EXPECT_TRUE(p.ReverseAroundDirection);
        EXPECT_EQ(p.AroundRadiusAddSpeed, 0.25f);
        // An angle derived from a zero-length offset could come out as NaN, and this names that
        // failure plainly.
        EXPECT_FALSE(std::isnan(p.AroundAngle));
    }
}

// Aiming at the hero leaves the orbit the rule before it set up, and turns only the first channel.
TEST(BulletBehaviourActionSystemTest, AimingAtTheHeroLeavesTheOrbitAndTurnsTheFirstChannel) {
    platform::engine::LogCapture log;
    // Order matters: 61 sets up the orbit around the hero, then 62 aims in the same frame and has
    // to undo it. The checks on AroundEntity and AroundPos at the end would mean little without
    // the first rule.
    RuleBattle b(Rule(61, "SetAroundEntityToPlayer", "2\t\t\t\t\t\t", 7) + Rule(62, "AimPlayer", "\t\t\t\t\t\t", 7));
    auto& hero = b.World().GetComponent<platform::ecs::EntityTransform>(b.Hero);
    hero.Position = {3, -4, 0};
    b.World().AddComponent(b.Hero, platform::ecs::WorldMatrix{});
    b.Frames(1);
    const Entity e = b.Fire(41);
    const BulletProperties& p = b.Props(e);
    // From (0, 0.1) to (3, -4): the plane part of the direction is (3, -4.1) over its length.
    const float len = std::sqrt(3.0f * 3.0f + 4.1f * 4.1f);
    // D1 has unit length in three dimensions, so its plane part is a little shorter when depths
    // differ. Dividing by the plane length removes that and leaves about (0.59, -0.81).
    EXPECT_NEAR(p.D1.x / std::hypot(p.D1.x, p.D1.y), 3 / len, 1e-4f);
    EXPECT_NEAR(p.D1.y / std::hypot(p.D1.x, p.D1.y), -4.1f / len, 1e-4f);
    ExpectNear(p.RunningDirection, {0, 1, 0});
    EXPECT_TRUE(p.AroundEntity.IsNull());
    ExpectNear(p.AroundPos, {0, 0, 0});
}

// Without a hero the actions that look for him change nothing of the flight, and the homing one
// still records what it was asked for.
TEST(BulletBehaviourActionSystemTest, ActionsThatLookForTheHeroDoNothingWithoutHim) {
    struct Case {
        const char* Action;
        const char* Params;
    };
    for (const Case c : {Case{"AimPlayer", "\t\t\t\t\t\t"}, Case{"HeadingToPlayer", "3\t\t\t\t\t\t"},
                         Case{"SetAroundEntityToPlayer", "2\t\t\t\t\t\t"}}) {
        SCOPED_TRACE(c.Action);
        platform::engine::LogCapture log;
        // The delay of 0.05 s outlasts the first frame of 0.02 s. The bullet can thus be shot
        // while the hero is still marked, and the rule fires after the mark is gone.
        RuleBattle b(Rule(60, c.Action, c.Params, 0, "Delay\t0.05\t\t\t\t\t"));
        const Entity e = b.Fire(40);
        ASSERT_FALSE(e.IsNull());
        // The entity stays in the world; losing the tag is what makes the hero impossible to find.
        b.World().RemoveComponent<LocalPlayerTag>(b.Hero);
        // Four more frames bring the bullet's age to 0.1 s, past the delay, so the rule has surely
        // fired.
        b.Frames(4);
        const BulletProperties& p = b.Props(e);
        ExpectNear(p.D1, {0, 1, 0});
        EXPECT_TRUE(p.HeadingToTarget.IsNull());
        EXPECT_TRUE(p.AroundEntity.IsNull());
        EXPECT_EQ(p.V1, 5);
        if (std::string_view(c.Action) == "HeadingToPlayer") {
            EXPECT_EQ(p.HeadingMethod, EHeadingMethod::Player);
            EXPECT_EQ(p.HeadBehaviourId, 60);
        }
        // Failing to find the hero may be logged, but not as an exception.
        for (const auto& entry : log.Entries()) EXPECT_NE(entry.Level, platform::engine::LogLevel::Exception) << entry.Text;
    }
}

// Homing on a summon picks among the source's summons of the asked monster id; the source is the
// owner, or the owner's own summoner when asked (the hero has none).
TEST(BulletBehaviourActionSystemTest, HomingOnASummonPicksOneOfTheSourcesSummonsOfTheId) {
    // Params holds the monster id, the turn speed, the scatter radius and a flag that switches the
    // source to the owner's summoner.
    struct Case {
        const char* Name;
        const char* Params;
        bool Homes;
        float Scatter;
    };
    // The id 5.9 is cut to 5. In the last case the hero does own a summon with id 5, but the flag
    // asks for his summoner's list, and with no summoner there is no target.
    const Case cases[] = {
        {"the id, no scatter", "5.9\t3\t0\t0\t\t\t", true, 0},
        {"the id, scattered", "5\t3\t2\t0\t\t\t", true, 2},
        {"an id no summon has", "7\t3\t0\t0\t\t\t", false, 0},
        {"the summoner's summons", "5\t3\t0\t1\t\t\t", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        RuleBattle b(Rule(60, "HeadingToSummon", c.Params));
        auto& w = b.World();
        const Entity five = b.Monster({2, 0.1f, 0});
        const Entity six = b.Monster({-2, 0.1f, 0});
        for (const auto& [m, id] : {std::pair(five, 5), std::pair(six, 6)}) {
            if (!w.HasComponent<MonsterProperties>(m)) w.AddComponent(m, MonsterProperties{});
            w.GetComponent<MonsterProperties>(m).Id = id;
        }
        if (!w.HasBuffer<SummonEntities>(b.Hero)) w.AddBuffer<SummonEntities>(b.Hero);
        // The monster with the wrong id is listed first, so taking the first summon without
        // comparing ids would fail.
        w.GetBuffer<SummonEntities>(b.Hero).Add({six});
        w.GetBuffer<SummonEntities>(b.Hero).Add({five});
        b.Frames(1);
        const Entity e = b.Fire(40);
        const BulletProperties& p = b.Props(e);
        EXPECT_EQ(p.HeadingMethod, EHeadingMethod::SummonMonster);
        EXPECT_EQ(p.HeadBehaviourId, 60);
        EXPECT_EQ(p.HeadingToTarget, c.Homes ? five : Entity::Null());
        if (c.Homes) {
            EXPECT_EQ(p.VTurn, 3);
        }
        // Without scatter the offset must be exactly zero. Otherwise it is a random point, of
        // which just the bounds are known: off the centre and no further out than the radius.
        const float offset = std::hypot(p.HeadingOffset.x, p.HeadingOffset.y);
        if (c.Scatter == 0) {
            EXPECT_EQ(offset, 0);
        } else {
            EXPECT_GT(offset, 0);
            EXPECT_LE(offset, c.Scatter);
        }
    }
}

// The volley a bullet orders from its owner, read right after the action step: n bullets one
// every P3 seconds (or all at once), turned from the flight or at a compass angle, from where the
// bullet is.
TEST(BulletBehaviourActionSystemTest, AVolleyOrderCarriesItsCountIntervalDirectionAndPlace) {
    struct Case {
        const char* Name;
        const char* Params;  // id, count, interval, rotation, angle, absolute
        int32_t Id;
        // MaxContTime is count × interval: 4 × 0.25 = 1 s, and 0 when the whole volley leaves at
        // once.
        float MaxContTime, ShootInterval;
        // One when there is an interval; otherwise the full count, with a count of 0 raised to 1.
        int32_t PerShot;
        float RotateAngle;
        float3 Direction;  // flying up (0, 1)
        bool Logs;
    };
    const float h = std::sqrt(0.5f);
    // Relative angles turn counter-clockwise from the upward flight, so 90 gives left and 270
    // gives right; the absolute 45 runs clockwise from +y, giving (h, h). The id 44.7 is cut to
    // 44. An id of 0 is logged as an error, yet the order is still placed.
    const Case cases[] = {
        {"one every 0.25 s, turned 90 from the flight", "44\t4\t0.25\t15\t90\t0", 44, 1, 0.25f, 1, 15, {-1, 0, 0}, false},
        {"five at once", "44\t5\t0\t0\t0\t0", 44, 0, 0, 5, 0, {0, 1, 0}, false},
        {"no count is one", "44\t0\t0\t0\t0\t0", 44, 0, 0, 1, 0, {0, 1, 0}, false},
        {"a compass angle", "44.7\t1\t0.5\t0\t45\t1", 44, 0.5f, 0.5f, 1, 0, {h, h, 0}, false},
        {"turned three quarters from the flight", "44\t2\t0\t0\t270\t0", 44, 0, 0, 2, 0, {1, 0, 0}, false},
        {"no bullet id", "0\t1\t0\t0\t0\t0", 0, 0, 0, 1, 0, {0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        RuleBattle b(Rule(60, "bh_ShootBullet", std::string(c.Params) + "\t"));
        auto& w = b.World();
        if (!w.HasBuffer<ShootBulletBuffer>(b.Hero)) w.AddBuffer<ShootBulletBuffer>(b.Hero);
        // Switched off beforehand, so that finding it enabled in the probe proves the action did
        // it.
        w.SetBufferEnabled<ShootBulletBuffer>(b.Hero, false);
        std::vector<ShootBulletBuffer> orders;
        float3 at;
        Entity bullet;
        // Has to be set before Fire, because the rule acts in the first frame, which Fire runs.
        // Reading inside the frame catches the order before later steps can change its timers.
        b.Probe->Each = [&] {
            auto queue = w.GetBuffer<ShootBulletBuffer>(b.Hero);
            // Keeps the first order seen; later frames must not overwrite it.
            if (!orders.empty() || queue.Length() == 0) return;
            // Copies the entries out, since the checks are made after the frame has gone on.
            orders.assign(queue.begin(), queue.end());
            w.Query<const BulletProperties, const platform::ecs::EntityTransform>().ForEach(
                [&](Entity e, const BulletProperties&, const platform::ecs::EntityTransform& t) {
                    bullet = e;
                    at = t.Position;
                });
            EXPECT_TRUE(w.IsBufferEnabled<ShootBulletBuffer>(b.Hero));
        };
        b.Fire(40);
        ASSERT_EQ(orders.size(), 1u);
        const ShootBulletBuffer& o = orders[0];
        EXPECT_EQ(o.BulletId, c.Id);
        EXPECT_NEAR(o.Direction.x, c.Direction.x, 1e-5f);
        EXPECT_NEAR(o.Direction.y, c.Direction.y, 1e-5f);
        EXPECT_TRUE(o.SkillEntity.IsNull());
        EXPECT_NEAR(o.MaxContTime, c.MaxContTime, 1e-6f);
        EXPECT_EQ(o.ShootInterval, c.ShootInterval);
        EXPECT_EQ(o.IntervalShootCount, c.PerShot);
        EXPECT_EQ(o.RotateAngle, c.RotateAngle);
        EXPECT_EQ(o.RotateSpeed, 0);
        EXPECT_EQ(o.StartOverDist, 0);
        ExpectNearXY(o.ForceShootPos, at);
        EXPECT_NEAR(at.y, 0.1f, 1e-5f);  // one move of 5 × 0.02 up
        EXPECT_FALSE(o.DisableSplit);
        // The timers and the count start at zero: the order is seen before any of its shots is
        // fired.
        EXPECT_EQ(o.ContTimer, 0);
        EXPECT_EQ(o.ShootTimer, 0);
        EXPECT_EQ(o.AlreadyShootCount, 0);
        EXPECT_EQ(log.Contains(platform::engine::LogLevel::Error, "BulletBehaviour Action ShootBullet Error, bulletId <= 0"),
                  c.Logs);
    }
}

// Clearing the hit list lets a piercing bullet hit the creature it already hit in the next hit step;
// without it the hit stays listed for the row's interval of 10 s.
TEST(BulletBehaviourActionSystemTest, ResettingTheHitListLetsTheSameCreatureBeHitAgain) {
    // Speed 0 keeps the bullet on its target, and the damage interval of 10 s is far longer than
    // the test, so a second hit can come only from the reset.
    const std::string rows =
        "id\tResourceId\tScale\tVelocity\tContTime\tBehaviour\tDamageInterval\n"
        "46\t3\t1\t0\t0\t60\t10\n";
    const std::string every = "Interval\t0\t0\t\t\t\t";
    struct Case {
        const char* Name;
        std::string Rules;
        bool Again;
    };
    // The first case is the control: it also fires a rule in each frame, but a harmless one, so
    // the difference lies in the reset and not in having a rule.
    const Case cases[] = {
        {"without the reset", Rule(60, "SetVelocity", "0\t0\t\t\t\t\t", 0, every), false},
        {"with the reset every frame", Rule(60, "ResetDamageInterval", "\t\t\t\t\t\t", 0, every), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        test::BulletBattle b(rows, std::string(kHeader) + c.Rules, true);
        const Entity target = b.Monster({0, 0, 0});
        b.Frames(1);
        b.HeroShot(46, {0, 0, 0});  // stands still on the creature
        b.Frames(5);
        // The shot and the five frames after it make six frames, about 0.12 s. Without the reset
        // that allows one hit; with it, nearly one a frame, and the bound of 4 leaves room for the
        // order of steps.
        const size_t hits = b.DamagesOn(target).size();
        if (c.Again) {
            EXPECT_GE(hits, 4u);
        } else {
            EXPECT_EQ(hits, 1u);
        }
    }
}

// A random angle turns the volley's direction by a draw of the bullet's own generator.
TEST(BulletBehaviourActionSystemTest, AVolleyAtARandomAngleStaysAUnitDirection) {
    platform::engine::LogCapture log;
    // The angle of -1 asks for a random one.
    RuleBattle b(Rule(60, "bh_ShootBullet", "44\t1\t0\t0\t-1\t0\t"));
    auto& w = b.World();
    if (!w.HasBuffer<ShootBulletBuffer>(b.Hero)) w.AddBuffer<ShootBulletBuffer>(b.Hero);
    w.SetBufferEnabled<ShootBulletBuffer>(b.Hero, false);
    std::vector<ShootBulletBuffer> orders;
    b.Probe->Each = [&] {
        auto queue = w.GetBuffer<ShootBulletBuffer>(b.Hero);
        // Assigning from an empty queue leaves orders empty, so the probe tries again in the next
        // frame until something has been ordered.
        if (orders.empty()) orders.assign(queue.begin(), queue.end());
    };
    b.Fire(40);
    ASSERT_EQ(orders.size(), 1u);
    // The heading is random, so the length is what can be checked: a turn must not stretch or
    // shrink the direction.
    EXPECT_NEAR(std::hypot(orders[0].Direction.x, orders[0].Direction.y), 1, 1e-5f);
}

// A row whose rule shoots its own bullet every tenth of a second, and a pair whose rules shoot
// and explode into each other: without a depth budget each bullet would multiply for ever.
TEST(BulletBehaviourActionSystemTest, RowsThatShootThemselvesOrEachOtherStayBoundedFor30Seconds) {
    // Bullet 70 shoots itself through rule 700. Bullet 71 shoots 72 through rule 710, and 72
    // explodes into 71 through rule 720, so the second cycle passes through both kinds of action.
    const std::string rows =
        "id\tResourceId\tScale\tVelocity\tContTime\tBehaviour\n"
        "70\t3\t1\t5\t0\t700\n"
        "71\t3\t1\t5\t0\t710\n"
        "72\t3\t1\t0\t0\t720\n";
    const std::string every = "Interval\t0.1\t0\t\t\t\t";
    const std::string rules = std::string(kHeader) + Rule(700, "bh_ShootBullet", "70\t1\t0\t0\t0\t0", 0, every) +
                              Rule(710, "bh_ShootBullet", "72\t1\t0\t0\t0\t0", 0, every) +
                              Rule(720, "bh_Explosion", "71\t\t\t\t\t", 0, every);
    platform::engine::LogCapture log;
    test::BulletBattle b(rows, rules, true);
    // The hero fires the volleys his bullets order.
    b.World().AddBuffer<ShootBulletBuffer>(b.Hero);
    b.World().SetBufferEnabled<ShootBulletBuffer>(b.Hero, false);
    if (!b.World().HasComponent<app::RandomSeed>(b.Hero)) b.World().AddComponent(b.Hero, app::RandomSeed::FromIndex(3));
    // A step equal to the rules' interval lets them fire about once a frame, and makes the 300
    // frames below last 30 s.
    b.W.Clock.SetFrameStep(0.1);
    b.HeroShot(70, {0, 0, 0});
    b.HeroShot(71, {0, 0, 0});
    int32_t most = 0;
    for (int frame = 0; frame < 300; ++frame) {
        b.Frames(1);
        // Keeps the peak rather than the final count, so a burst that dies down again is still
        // caught.
        most = std::max(most, b.World().Query<const BulletProperties>().Count());
    }
    // Each first bullet goes on shooting (one a volley); what it makes makes one more lap at most.
    EXPECT_GT(most, 300);
    EXPECT_LT(most, 1500);
    // The cycles are also reported by row id, grouped by cycle: 70 alone, then 71 with 72.
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning,
                             "bullet rows that make one another's bullets in a cycle: 70; 71 72;"));
}

}  // namespace
