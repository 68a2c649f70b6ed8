// Pulls and taunts: the pull's fixed step and its swing across the point, the pulled creature's
// time buffs, who is moved, the ends on death and invincibility, the taunt's clock and the chase
// it steers, the pause, and the same results whatever the number of workers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Common/MaterialBlendColor.h"
#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Creature/CreatureAbsorbTag.h"
#include "battle/Creature/CreatureForceTargetTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Monster/MonsterTarget.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

namespace {

// The tests pick a monster's behaviour by row id: 1001 has CollisionType 1 and is moved by a pull,
// 1003 has type 4 and stays where it is, and looking up 4242 logs an error.
constexpr int32_t Movable = 1001;
constexpr int32_t Fixed = 1003;    // CollisionType Static_Character
constexpr int32_t Missing = 4242;  // no row

// A combat battle at 1/32 s a frame whose monster table also has a static monster row.
struct PullBattle : CombatBattle {
    PullBattle() {
        app::TableDatabase::SetHotTableText("Monster",
                                            "id\tScale\tMoveMode\tMoveParam1\tCollisionType\n"
                                            "1001\t1.5\t1\t2.5\t1\n1002\t1\t0\t0\t1\n1003\t1\t0\t0\t4\n");
        // Table text and cache sit behind static calls and not in a battle, so both are set here
        // for each battle, before Start.
        app::TableDatabase::ClearCache();
        // 1/32 is exact in binary, so summed timers carry no rounding and a test can name the very
        // update that passes a limit. With 0.5 s, update 16 brings the timer to exactly 0.5, which
        // is not more than the limit, and update 17 ends it.
        W.Clock.SetFrameStep(1.0 / 32);
        Start();
    }
    Entity Monster(float3 pos, int32_t id = Movable, ETeamId team = ETeamId::Monster,
                   app::ECreatureType type = app::ECreatureType::Small) {
        const Entity e = Make(type, team, 30, pos);
        MonsterProperties m;
        m.Id = id;
        World().AddComponent(e, m);
        return e;
    }
    // Nothing changes until the next frame plays the command buffer. The tag holds point, speed,
    // timer and time limit, and it is replaced whole, so the timer of 0 passed by the tests
    // restarts the clock. A limit of 0 means no limit.
    void Pull(Entity e, CreatureAbsorbTag t) {
        Writer->Pending.push_back([e, t](platform::ecs::CommandBuffer& cb, Entity) {
            cb.SetComponent(e, t);
            cb.SetComponentEnabled<CreatureAbsorbTag>(e, true);
        });
    }
    // Queued like a pull, but this tag has no speed: its values are point, timer and time limit.
    void Taunt(Entity e, CreatureForceTargetTag t) {
        Writer->Pending.push_back([e, t](platform::ecs::CommandBuffer& cb, Entity) {
            cb.SetComponent(e, t);
            cb.SetComponentEnabled<CreatureForceTargetTag>(e, true);
        });
    }
    float3 Pos(Entity e) { return World().GetComponent<EntityTransform>(e).Position; }
    bool Pulled(Entity e) { return World().IsComponentEnabled<CreatureAbsorbTag>(e); }
    bool Taunted(Entity e) { return World().IsComponentEnabled<CreatureForceTargetTag>(e); }
    // Frames until the pull ends, at most `limit`.
    int PullFrames(Entity e, int limit = 400) {
        int n = 0;
        // The frame comes before the check because a queued pull is not enabled until a frame has
        // run; testing first would return 0. The frame that ends the pull is counted, and a pull
        // that never ends returns the limit.
        do {
            Frames(1);
            ++n;
        } while (Pulled(e) && n < limit);
        return n;
    }
    void Buff(Entity e, app::BuffType type, float factor) {
        BuffCommonData d;
        d.AddFactor = factor;
        AddBuff(e, type, d);
    }
};

}  // namespace

// 4 a second at 1/32 s is 0.125 a frame; the point is 1.1 away.
TEST(Pull, TheFixedStepPassesThePointAndSwingsBackAcrossIt) {
    PullBattle b;
    const Entity m = b.Monster({1.1f, 0, 0});
    b.Pull(m, {{0, 0, 0}, 4, 0, 0});
    std::vector<float> xs;
    for (int i = 0; i < 12; ++i) {
        b.Frames(1);
        xs.push_back(b.Pos(m).x);
    }
    // The first frame already makes a step, so index 7 is after eight: 1.1 - 8 * 0.125 = 0.1. The
    // ninth step is not shortened to the remaining 0.1 and lands at -0.025.
    EXPECT_NEAR(xs[7], 0.1f, 1e-5f);
    EXPECT_NEAR(xs[8], -0.025f, 1e-5f);
    // From there x alternates between about 0.1 and -0.025. A product below zero means the point
    // was crossed in that frame, so stopping on it or drifting away would fail.
    for (size_t i = 9; i < xs.size(); ++i) EXPECT_LT(xs[i] * xs[i - 1], 0) << i;
    EXPECT_TRUE(b.Pulled(m));  // no time limit
    EXPECT_EQ(b.Pos(m).y, 0.0f);
}

// Factors are added up and the limit is multiplied by one plus their sum. Two of -0.25 turn 2 s
// into 1 s and 33 updates; multiplied one by one they would give 1.125 s and 37. A sum of -1 or
// less leaves zero or a negative time, which ends in the first update and is not taken for the
// unlimited 0 of the tag.
TEST(Pull, ThePulledCreaturesTimeBuffsScaleItsDuration) {
    struct Case {
        float DestroyDelay;
        std::vector<float> Factors;
        int Frames;  // updates the pull runs, the last one included
    };
    // Timer > duration: 1 s is passed in update 33, 2 s in update 65.
    for (const Case& c : {Case{2, {}, 65}, Case{2, {-0.5f}, 33}, Case{2, {-0.25f, -0.25f}, 33}, Case{2, {-1}, 1},
                         Case{2, {-3}, 1}, Case{1, {1}, 65}}) {
        PullBattle b;
        // At 1 a second the longest case covers about 2, so from 50 away the point is never
        // reached and the distance moved counts the steps.
        const Entity m = b.Monster({50, 0, 0});
        for (float f : c.Factors) b.Buff(m, app::BuffType::AbsorbTimeFactor, f);
        // The puller's buffs play no part.
        b.Buff(b.Hero, app::BuffType::AbsorbTimeFactor, 5);
        b.Pull(m, {{0, 0, 0}, 1, 0, c.DestroyDelay});
        EXPECT_EQ(b.PullFrames(m), c.Frames) << c.DestroyDelay << " " << c.Factors.size();
        // Every update made its step, the last one too.
        EXPECT_NEAR(b.Pos(m).x, 50 - c.Frames / 32.0f, 1e-4f);
    }
}

// The state is in place before the pull starts, so its first update already ends it. A single step
// would have moved the monster to 2.875. Invincibility counts by the buff being there, even with a
// factor of 0.
TEST(Pull, DeathOrInvincibilityEndsItWithoutAStep) {
    for (const bool dead : {true, false}) {
        PullBattle b;
        const Entity m = b.Monster({3, 0, 0});
        if (dead) b.World().SetComponentEnabled<InDeadTag>(m, true);
        else b.Buff(m, app::BuffType::Invincible, 0);
        b.Pull(m, {{0, 0, 0}, 4, 0, 5});
        b.Frames(1);
        EXPECT_FALSE(b.Pulled(m));
        EXPECT_EQ(b.Pos(m), (float3{3, 0, 0}));
    }
}

// Being moved and being timed are separate: the fixed monster, the one without a row and the hero
// keep their place, yet their pulls also last the 17 updates of a 0.5 s limit.
TEST(Pull, OnlyMonstersThatMayMoveAreMovedButEveryPullRunsItsCourse) {
    struct Case {
        bool Hero;
        int32_t Id;
        bool Moves;
    };
    for (const Case c : {Case{false, Movable, true}, Case{false, Fixed, false}, Case{false, Missing, false},
                         Case{true, 0, false}}) {
        PullBattle b;
        // The capture has to exist before the first frame, as the lookup error is logged while the
        // pull runs.
        platform::engine::LogCapture log;
        Entity e = b.Hero;
        if (c.Hero) b.World().GetComponent<EntityTransform>(e).Position = {3, 0, 0};
        else e = b.Monster({3, 0, 0}, c.Id);
        b.Pull(e, {{0, 0, 0}, 1, 0, 0.5f});
        EXPECT_EQ(b.PullFrames(e), 17);
        EXPECT_EQ(b.Pos(e).x < 3, c.Moves) << c.Id;
        const bool logged = log.Contains(platform::engine::LogLevel::Error, "GetMonsterConfig error, id:4242");
        EXPECT_EQ(logged, c.Id == Missing);
    }
}

TEST(Pull, AFrozenMonsterIsPulledAndOneOnThePointStaysThere) {
    PullBattle b;
    const Entity frozen = b.Monster({2, 0, 0});
    b.World().SetComponentEnabled<InFreezeTag>(frozen, true);
    const Entity on = b.Monster({1, 1, 0});
    b.Pull(frozen, {{0, 0, 0}, 4, 0, 0});
    b.Pull(on, {{1, 1, 0}, 4, 0, 0});
    b.Frames(4);
    EXPECT_NEAR(b.Pos(frozen).x, 1.5f, 1e-5f);
    // Distance to the point is zero here, so there is no direction to step in. The exact
    // comparison would also fail on a NaN from normalizing a zero vector.
    EXPECT_EQ(b.Pos(on), (float3{1, 1, 0}));
}

TEST(Pull, ANewPullReplacesTheRunningOneTimerIncluded) {
    PullBattle b;
    const Entity m = b.Monster({10, 0, 0});
    b.Pull(m, {{0, 0, 0}, 1, 0, 0.5f});
    b.Frames(10);
    // Ten frames have used 0.3125 s of the first pull. With that timer kept, the second would end
    // after 7 more frames; the full 17 show that it started from 0.
    b.Pull(m, {{10, 10, 0}, 1, 0, 0.5f});
    EXPECT_EQ(b.PullFrames(m), 17);
}

TEST(Taunt, TheClockEndsTheTauntAndTheMonsterChasesTheHeroInThatFrame) {
    PullBattle b;
    const Entity m = b.Monster({5, 0, 0});
    auto& w = b.World();
    w.AddComponent(m, MonsterTarget{});
    w.AddComponent(m, MaterialBlendOpacity{});
    w.AddComponent(m, MaterialBlendColor{});
    b.Taunt(m, {{7, 7, 0}, 0, 3});
    b.Frames(96);  // Timer = 3: not yet more than 3
    EXPECT_TRUE(b.Taunted(m));
    EXPECT_EQ(w.GetComponent<MonsterTarget>(m).Pos, (float3{7, 7, 0}));
    b.Frames(1);
    EXPECT_FALSE(b.Taunted(m));
    // This holds only if the taunt ends before the chase picks its target within the same frame;
    // in the other order Pos would still be the taunt's point for one more frame.
    EXPECT_EQ(w.GetComponent<MonsterTarget>(m).Pos, b.Pos(b.Hero));
}

// A servant on the player's side has its taunt timed as well. Without the early end, the 3 s cases
// would take 97 updates, still under the loop's cap of 100.
TEST(Taunt, DeathInvincibilityAndTheServantsSide) {
    struct Case {
        bool Dead;
        bool Invincible;
        float Delay;
        int Frames;  // updates until the tag is off
    };
    for (const Case c : {Case{true, false, 3, 1}, Case{false, true, 3, 1}, Case{false, false, 0.5f, 17}}) {
        PullBattle b;
        const Entity servant = b.Monster({2, 0, 0}, Movable, ETeamId::Player, app::ECreatureType::Servant);
        if (c.Dead) b.World().SetComponentEnabled<InDeadTag>(servant, true);
        if (c.Invincible) b.Buff(servant, app::BuffType::Invincible, 0);
        b.Taunt(servant, {{7, 7, 0}, 0, c.Delay});
        int n = 0;
        do {
            b.Frames(1);
            ++n;
        } while (b.Taunted(servant) && n < 100);
        EXPECT_EQ(n, c.Frames);
    }
}

TEST(Taunt, ATauntWithoutTimeLimitLastsAndBuffsDoNotScaleIt) {
    PullBattle b;
    const Entity m = b.Monster({2, 0, 0});
    // Were this factor applied to taunts, 1 s would shrink to 0.1 s and be over in update 4, long
    // before the check at 32.
    b.Buff(m, app::BuffType::AbsorbTimeFactor, -0.9f);
    const Entity forever = b.Monster({3, 0, 0});
    b.Taunt(m, {{0, 0, 0}, 0, 1});
    b.Taunt(forever, {{0, 0, 0}, 0, 0});
    b.Frames(32);
    EXPECT_TRUE(b.Taunted(m));
    b.Frames(1);
    EXPECT_FALSE(b.Taunted(m));
    b.Frames(200);
    EXPECT_TRUE(b.Taunted(forever));
}

TEST(PullAndTaunt, ThePauseHoldsTimersAndPositions) {
    PullBattle b;
    const Entity m = b.Monster({5, 0, 0});
    b.Pull(m, {{0, 0, 0}, 1, 0, 1});
    b.Taunt(m, {{0, 0, 0}, 0, 1});
    b.Frames(4);
    const float3 at = b.Pos(m);
    const float timer = b.World().GetComponent<CreatureAbsorbTag>(m).Timer;
    b.Global().SetInPause(true);
    // Fifty frames are more than 1.5 s, enough to outlast both 1 s limits if the clocks ran on.
    // Both tags started in the same frame, so one saved timer serves for both.
    b.Frames(50);
    EXPECT_EQ(b.Pos(m), at);
    EXPECT_EQ(b.World().GetComponent<CreatureAbsorbTag>(m).Timer, timer);
    EXPECT_EQ(b.World().GetComponent<CreatureForceTargetTag>(m).Timer, timer);
    EXPECT_TRUE(b.Pulled(m) && b.Taunted(m));
}

TEST(PullAndTaunt, WorkersDoNotChangeTheResult) {
    auto run = [](int workers) {
        PullBattle b;
        b.World().SetWorkerCount(workers);
        std::vector<Entity> monsters;
        for (int i = 0; i < 300; ++i) {
            const float a = 0.37f * static_cast<float>(i);
            const Entity m = b.Monster({std::cos(a) * (2 + i % 7), std::sin(a) * (2 + i % 5), 0});
            if (i % 11 == 0) b.Buff(m, app::BuffType::AbsorbTimeFactor, -0.5f);
            if (i % 13 == 0) b.Buff(m, app::BuffType::Invincible, 0);
            // Limits vary by index so that pulls end in different updates, while the halved and
            // invincible ones end sooner. Every pull is over by update 14, well within the 40
            // frames; taunts with i % 9 == 0 have no limit and stay on.
            b.Pull(m, {{0.5f, -0.5f, 0}, 3, 0, 0.25f + 0.01f * static_cast<float>(i % 17)});
            b.Taunt(m, {{1, 1, 0}, 0, 0.1f * static_cast<float>(i % 9)});
            monsters.push_back(m);
        }
        std::vector<float> out;
        // Recording each frame, and not just the last, keeps a difference visible even if the
        // monsters later come to the same place. The floats are compared exactly.
        for (int f = 0; f < 40; ++f) {
            b.Frames(1);
            for (const Entity m : monsters) {
                out.push_back(b.Pos(m).x);
                out.push_back(b.Pos(m).y);
                out.push_back(b.Pulled(m) ? 1.0f : 0.0f);
                out.push_back(b.Taunted(m) ? 1.0f : 0.0f);
            }
        }
        return out;
    };
    EXPECT_EQ(run(0), run(3));
}
