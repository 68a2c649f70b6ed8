/*
 * Checks where the basic move modes put a monster: straight at the hero, round its born point, at
 * a kept distance, left when it has nothing to aim at, or after enemies as a servant. Order.Id
 * picks the row that brings mode and speed, and the order may override them. A monster takes its
 * first step within MakeOne, so mission settings are written before that call and several
 * expectations need no further Frames. Expected positions assume the hero at the origin unless a
 * test moves it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Utility/MathHelper.h"
#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Creature/CreatureFps.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Monster/MonsterMove.h"
#include "battle/Monster/MonsterTarget.h"
#include "platform/engine/EngineLog.h"
#include "platform/physics/PhysicsStepSystem.h"
#include "tests/battle/Monster/MonsterBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

using test::MonsterBattle;

// Must equal the step of a default MonsterBattle, or the expected positions are off.
constexpr float kDt = 1.0f / 60;

// False for NaN as well as for infinity.
bool Finite(float3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A force value of 0 leaves the monster's own speed or stop distance in effect.
struct DirectCase {
    const char* Name;
    float3 Start;
    float ForceSpeed;
    float ForceStop;
    float ExpectedX;  // after one frame of movement
    bool Moving;
};

TEST(MonsterMoveTest, DirectWalksAtItsSpeedAndStopsAtItsStopDistance) {
    // At speed 1 one frame leads from 5 to 4.983, at the forced speed 3 to 4.95. 0.3 lies inside
    // the row's stop distance of 0.5; 1.9 lies outside that but inside the forced 2, so both of
    // these stand.
    const DirectCase cases[] = {
        {"walks at its own speed", {5, 0, 0}, 0, 0, 5 - 1 * kDt, true},
        {"inside its stop distance it stands", {0.3f, 0, 0}, 0, 0, 0.3f, false},
        {"a forced speed ignores its own", {5, 0, 0}, 3, 0, 5 - 3 * kDt, true},
        {"a forced stop distance replaces its own", {1.9f, 0, 0}, 0, 2, 1.9f, false},
    };
    // A new battle for each case keeps forced values from leaking into the next one.
    for (const DirectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        MonsterBattle b;
        // Written before MakeOne, because the step under test happens inside that call.
        b.Global().GlobalData->GlobalMissionParams.MonsterForceMoveSpeed = c.ForceSpeed;
        b.Global().GlobalData->GlobalMissionParams.MonsterStopDist = c.ForceStop;
        MonsterBattle::Order order;
        order.Id = 12;  // Direct, speed 1, stop 0.5
        order.Pos = c.Start;
        const Entity m = b.MakeOne(order);
        ASSERT_FALSE(m.IsNull());
        EXPECT_NEAR(b.At(m).x, c.ExpectedX, 1e-5);
        EXPECT_EQ(b.World().GetComponent<CreatureMove>(m).InMove, c.Moving);
        // Standing counts as a step: the walked distance still grows.
        EXPECT_GT(b.World().GetComponent<CreatureMove>(m).MoveDistTemp, 0.0f);
    }
}

// The factor is the current speed over the monster's own: with SpeedFac 1 the speed of 1 becomes
// 2, hence 2.
TEST(MonsterMoveTest, TheFrameRateFactorsFollowTheSpeedUpAndBackDown) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    MonsterBattle::Order order;
    order.Id = 12;  // Direct, speed 1, stop 0.5
    order.Pos = {5, 0, 0};
    const Entity m = b.MakeOne(order);
    ASSERT_FALSE(m.IsNull());
    // Both lambdas fetch the component anew on each call, so no reference is held across frames.
    auto creatureFps = [&] { return b.World().GetComponent<CreatureFps>(m).FpsFactor; };
    auto materialFps = [&] { return b.World().GetComponent<MaterialFpsFactor>(m).Value; };
    b.Frames(1);
    EXPECT_EQ(creatureFps(), 1);
    EXPECT_EQ(materialFps(), 1);
    b.World().GetComponent<CreatureProperties>(m).Props.SpeedFac = 1;  // twice as fast
    // The second pass would read 4 if the factor were multiplied onto itself each frame instead of
    // being set.
    for (int frame = 0; frame < 2; ++frame) {  // set, then held
        b.Frames(1);
        EXPECT_EQ(creatureFps(), 2);
        EXPECT_EQ(materialFps(), 2);
    }
    b.World().GetComponent<CreatureProperties>(m).Props.SpeedFac = 0;
    b.Frames(1);
    EXPECT_EQ(creatureFps(), 1);
    EXPECT_EQ(materialFps(), 1);
    // Still walking, so the factor fell back because of the speed and not because the monster had
    // stopped.
    EXPECT_TRUE(b.World().GetComponent<CreatureMove>(m).InMove);
}

TEST(MonsterMoveTest, RoundSitsOnItsCircleAroundTheBornPoint) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    MonsterBattle::Order order;
    order.Id = 15;  // speed 2, radius 4
    order.Pos = {10, 10, 0};
    order.BornAngle = 30;
    const Entity m = b.MakeOne(order);
    ASSERT_FALSE(m.IsNull());
    const auto& mv = b.World().GetComponent<MonsterMove>(m);
    // The circle starts at the born angle, and the frame inside MakeOne has already added one
    // step. The helper computes the expected step, so its own formula is not tested here.
    const float angle = 30 + app::MathHelper::SpeedToCircleAngle(2, kDt, 4);
    EXPECT_FLOAT_EQ(mv.AroundAngle, angle);
    // The centre is the born point, not the hero: the monster is put 4 away from where it was
    // made.
    const float3 expected = float3{10, 10, 0} + app::MathHelper::GetCirclePos(angle, 4);
    EXPECT_FLOAT_EQ(b.At(m).x, expected.x);
    EXPECT_FLOAT_EQ(b.At(m).y, expected.y);
}

// 31 frames at 3 per second are at most 1.55 units, so passing x = -1 leaves room for a turn at
// the start. An unchanged y shows that it does not head for the hero below it.
TEST(MonsterMoveTest, RandomEnemyWithoutMasterOrEnemiesHeadsLeft) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    MonsterBattle::Order order;
    order.Id = 16;  // speed 3, turn rate 60
    order.Pos = {0, 4, 0};
    const Entity m = b.MakeOne(order);
    ASSERT_FALSE(m.IsNull());
    b.Frames(30);
    const float3 p = b.At(m);
    EXPECT_LT(p.x, -1.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    EXPECT_TRUE(b.World().GetComponent<MonsterMove>(m).CurrentTarget.IsNull());
}

struct KeepDistCase {
    const char* Name;
    float StartX;
    float ExpectedDistance;  // from the hero after one frame
    // Also true when walking outward: it tells walking along the radius from circling, not the
    // direction.
    bool ToCenter;
};

// For a distance of 4 the band runs from 3.6 to 4.4. Inside it the monster is put on the circle at
// once: 4.39 becomes 4 in one frame, far more than the step of 0.033. Outside it walks one step,
// from 5 to 4.967 or from 3 to 3.033.
TEST(MonsterMoveTest, KeepDistHoldsItsBandAndCirclesInsideIt) {
    const float step = 2 * kDt;
    const KeepDistCase cases[] = {
        {"too far: walks in", 5, 5 - step, true},
        {"just inside 1.1 R: circles", 4.39f, 4, false},
        {"just inside 0.9 R: circles", 3.61f, 4, false},
        {"too near: walks out", 3, 3 + step, true},
    };
    for (const KeepDistCase& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        MonsterBattle b;
        MonsterBattle::Order order;
        order.Id = 17;  // speed 2, distance 4
        order.Pos = {c.StartX, 0, 0};
        const Entity m = b.MakeOne(order);
        ASSERT_FALSE(m.IsNull());
        // Measured as a distance, since circling changes y as well as x.
        EXPECT_NEAR(app::MathHelper::Distance(b.At(m), {0, 0, 0}), c.ExpectedDistance, 1e-4);
        EXPECT_EQ(b.World().GetComponent<MonsterMove>(m).ToCenter, c.ToCenter);
    }
}

// With no distance to the target, a direction made by dividing by its length would be NaN.
TEST(MonsterMoveTest, AMonsterStandingOnItsTargetKeepsAFinitePosition) {
    const int32_t rows[] = {12, 15, 16, 17};
    for (const int32_t row : rows) {
        SCOPED_TRACE(row);
        platform::engine::LogCapture log;
        MonsterBattle b;
        MonsterBattle::Order order;
        order.Id = row;
        // Row 12 would stand inside its own stop distance, so it gets a Direct order without one.
        // The other rows keep their own modes.
        order.Move.MoveMode = row == 12 ? app::EMonsterMoveMode::Direct : app::EMonsterMoveMode::None;
        order.Move.MoveParam1 = 2;  // Direct with stop distance 0, right on the hero
        const Entity m = b.MakeOne(order);
        ASSERT_FALSE(m.IsNull());
        // NaN carries over from frame to frame, so one check at the end also covers the frames
        // before it.
        b.Frames(5);
        EXPECT_TRUE(Finite(b.At(m)));
        const auto& mv = b.World().GetComponent<MonsterMove>(m);
        EXPECT_TRUE(Finite(mv.Dir));
        EXPECT_TRUE(std::isfinite(mv.AroundAngle));
    }
}

TEST(MonsterMoveTest, AModelessMoverIsOnlyStoppedAndAFrozenFieldStandsStill) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    MonsterBattle::Order order;
    order.Id = 18;  // no move mode in its row
    const Entity still = b.MakeOne(order);
    ASSERT_FALSE(still.IsNull());
    EXPECT_FALSE(b.World().HasComponent<MonsterMove>(still));

    order.Id = 12;
    order.Pos = {5, 0, 0};
    const Entity walker = b.MakeOne(order);
    b.Global().GlobalMonsterPauseData->ContTime = 100;
    b.Global().SetInMonsterPause(true);
    // A copy, taken before the hero moves, to compare with the target after the frozen frames.
    const MonsterTarget before = b.World().GetComponent<MonsterTarget>(walker);
    b.World().GetComponent<platform::ecs::EntityTransform>(b.Hero).Position = {-3, 0, 0};
    b.Frames(3);
    EXPECT_FALSE(b.World().GetComponent<CreatureMove>(walker).InMove);
    EXPECT_EQ(b.World().GetComponent<MonsterTarget>(walker).Pos, before.Pos);  // frozen monsters keep theirs
    // One frame after the freeze ends, the target is the hero's new position.
    b.Global().SetInMonsterPause(false);
    b.Frames(1);
    EXPECT_EQ(b.World().GetComponent<MonsterTarget>(walker).Pos, (float3{-3, 0, 0}));
}

// Distances from the servant are 6, 8 and 12: two enemies are in reach and the nearer one must
// win.
TEST(MonsterMoveTest, ADirectServantTargetsTheNearestEnemyWithinTen) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    // Added for the enemy search; the tests above, whose monsters do not have to find an enemy,
    // run without it.
    b.W.Runner.Steps().FixedStep->Add(b.World().CreateSystem<platform::physics::PhysicsStepSystem>());
    MonsterBattle::Order enemy;
    enemy.Id = 12;
    enemy.Pos = {6, 0, 0};
    const Entity nearEnemy = b.MakeOne(enemy);
    enemy.Pos = {-8, 0, 0};
    b.MakeOne(enemy);
    enemy.Pos = {0, 12, 0};
    b.MakeOne(enemy);
    MonsterBattle::Order servant;
    servant.Id = 14;
    servant.Type = app::ECreatureType::Servant;
    servant.Team = ETeamId::Player;
    const Entity s = b.MakeOne(servant);
    ASSERT_FALSE(s.IsNull());
    // The enemies walk at speed 1, about 0.017 a frame, so neither their order nor the limit of 10
    // is touched meanwhile.
    b.Frames(3);
    const MonsterTarget& target = b.World().GetComponent<MonsterTarget>(s);
    EXPECT_TRUE(target.HasTarget);
    EXPECT_EQ(target.HatredEnemy, nearEnemy);
}

}  // namespace
