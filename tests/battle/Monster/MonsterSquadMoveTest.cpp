/*
 * Checks the move modes that monsters use in groups or on patrol: formation legs, random points,
 * legs toward a target, sweeps, screen crossings, and following or guarding a master. Mode builds
 * a MonsterMove, Mover puts it on a monster of row 18 and MakeNew returns that monster after one
 * frame, so a mover has made its first move before a test sees it. Tests then play frames and
 * compare positions, mostly with a tolerance of a step or the arrival distance. The last test
 * plays all these modes together and compares runs with different worker counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSkillMove.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Monster/MonsterIsSummonTargetTag.h"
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

// The step of a default MonsterBattle; expected distances are speeds times this.
constexpr float kDt = 1.0f / 60;

// Distance in the x-y plane; z is left out.
float Flat(float3 a, float3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The monster of `order` made in the next frame; several tests make many of one row.
Entity MakeNew(MonsterBattle& b, MonsterBattle::Order order) {
    // Read before the order is moved from two lines below.
    const int32_t id = order.Id;
    // Noted before the new monster exists, so that it can be told from older ones of the same row
    // by comparing the two lists.
    const auto before = b.Monsters(id);
    b.Make(std::move(order));
    b.Frames(1);
    for (const Entity e : b.Monsters(id))
        if (std::find(before.begin(), before.end(), e) == before.end()) return e;
    // Reached when the frame made no new monster of that row; callers that check the result test
    // for this.
    return Entity::Null();
}

// A monster of row 18 (no mode of its own) that moves by `mv`, made at `pos` in the next frame.
Entity Mover(MonsterBattle& b, const MonsterMove& mv, float3 pos, ETeamId team = ETeamId::Monster,
             Entity master = Entity::Null(), float bornAngle = 0) {
    // Row 18 brings no mode, so nothing from the row mixes with the values in `mv`.
    MonsterBattle::Order order;
    order.Id = 18;
    order.Pos = pos;
    order.Team = team;
    order.Parent = master;
    order.BornAngle = bornAngle;
    // Without a mode in the order a monster of row 18 gets no MonsterMove, and Extra would have no
    // component to overwrite.
    order.Move.MoveMode = mv.Mode;
    MonsterMove move = mv;
    // Extra replaces the whole component, start angle included, so the angle has to be in the copy
    // too.
    move.AroundAngle = bornAngle;
    order.Extra = [move](platform::ecs::CommandBuffer& cmd, Entity e) { cmd.SetComponent(e, move); };
    return MakeNew(b, order);
}

// The meaning of the parameters changes with the mode. Param1, for example, is the speed of a
// formation member but the slot distance of a follower.
MonsterMove Mode(app::EMonsterMoveMode mode, float p1, float p2 = 0, float p3 = 0, float p4 = 0) {
    MonsterMove mv;
    mv.Mode = mode;
    mv.Param1 = p1;
    mv.Param2 = p2;
    mv.Param3 = p3;
    mv.Param4 = p4;
    return mv;
}

// Speed, Keep and Breathe go into Param1 to Param3. Frames come on top of the one that Mover runs.
struct FormationCase {
    const char* Name;
    float MinDist, Speed, Keep, Breathe;
    int Frames;
    float ExpectedX;  // born at x = 5, centre at the origin
    bool ToCenter;
};

// A leg is MinDist - Keep = 4 long and takes 4 / 2 = 2 s, or 120 frames. With breathing, 181
// frames are one leg in and about half a leg out, near x = 3.07. With Keep 6 the leg time is (5 -
// 6) / 2, below 0, so the monster stands and flips each frame: two frames, two flips, and ToCenter
// is true again.
TEST(MonsterSquadMove, AFormationMemberWalksItsLegAndBreathesWhenAsked) {
    const FormationCase cases[] = {
        {"one frame in", 5, 2, 1, 0, 0, 5 - 2 * kDt, true},
        {"the leg ends a Param2 short of the centre", 5, 2, 1, 0, 180, 1, true},
        {"breathing: nearly back out on the second leg", 5, 2, 1, 1, 236, 4.93f, false},
        {"breathing: half way out", 5, 2, 1, 1, 180, 3.07f, false},
        {"no formation distance: never moves", 0, 2, 1, 1, 60, 5, true},
        {"a leg time of 0 or less: stands and flips", 5, 2, 6, 1, 1, 5, true},
    };
    for (const FormationCase& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        MonsterBattle b;
        MonsterMove mv = Mode(app::EMonsterMoveMode::ToFormationCenter, c.Speed, c.Keep, c.Breathe);
        mv.FormationMinDist = c.MinDist;
        mv.BornPos = {5, 0, 0};
        mv.CenterPos = {0, 0, 0};
        mv.ToCenter = true;
        const Entity m = Mover(b, mv, {5, 0, 0});
        ASSERT_FALSE(m.IsNull());
        b.Frames(c.Frames);
        // The tolerance is three steps of 2/60, so a frame more or less at a turn does not matter.
        EXPECT_NEAR(b.At(m).x, c.ExpectedX, 0.1f);
        EXPECT_NEAR(b.At(m).y, 0, 1e-3f);
        EXPECT_EQ(b.World().GetComponent<MonsterMove>(m).ToCenter, c.ToCenter);
    }
}

// Inner and outer radius are both 2, so a picked point must lie exactly 2 from the born point,
// whatever the random angle.
TEST(MonsterSquadMove, ARandomPatrolPicksPointsInItsRingAndWalksToThem) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    MonsterMove ring = Mode(app::EMonsterMoveMode::PatrolRandomPoint, 3, 2, 2);
    ring.BornPos = {10, 10, 0};
    const Entity m = Mover(b, ring, {10, 10, 0});
    const auto& mv = b.World().GetComponent<MonsterMove>(m);
    EXPECT_TRUE(mv.IsMoving);
    EXPECT_NEAR(Flat(mv.TargetPos, {10, 10, 0}), 2, 1e-4f);
    EXPECT_NEAR(Flat(b.At(m), {10, 10, 0}), 0, 1e-6f);  // the frame it picks, it stands
    // A copy of the point, because the component is overwritten at the next pick.
    float3 first = mv.TargetPos;
    int picks = 0;
    // At 0.05 a frame the first point, 2 away, takes about 40 frames, and a later one, at most 4
    // away, about 80. So 200 frames are enough for two new picks.
    for (int i = 0; i < 200; ++i) {
        b.Frames(1);
        if (b.World().GetComponent<MonsterMove>(m).TargetPos != first) {
            ++picks;
            // It had reached the old point before picking a new one.
            EXPECT_LE(Flat(b.At(m), first), 0.2f + 3 * kDt);
            first = b.World().GetComponent<MonsterMove>(m).TargetPos;
            EXPECT_NEAR(Flat(first, {10, 10, 0}), 2, 1e-4f);
        }
    }
    EXPECT_GE(picks, 2);

    // A ring of radius 0 leaves the born point as the one possible target, and the monster must
    // stay on it.
    MonsterMove still = Mode(app::EMonsterMoveMode::PatrolRandomPoint, 3, 0, 0);
    still.BornPos = {-4, 0, 0};
    const Entity s = Mover(b, still, {-4, 0, 0});
    b.Frames(30);
    EXPECT_NEAR(Flat(b.At(s), {-4, 0, 0}), 0, 1e-5f);
}

// Again and Die are switches passed as floats in Param3 and Param4.
struct PatrolDirCase {
    const char* Name;
    float Again, Die;
    bool Dies;
    float ExpectedX, Tolerance;  // after 2 s, from x = 5 toward the hero at the origin in legs of 2
};

// The leg from 5 ends at 3 and counts as done within 0.5 of that, so the monster rests at 3.5. It
// needs 1.5 / 3 = 0.5 s for this. With further legs it passes to and fro over the hero, so only a
// wide range around 0 can be expected.
TEST(MonsterSquadMove, AnEnemyDirectionPatrolWalksLegsTowardItsTarget) {
    const PatrolDirCase cases[] = {
        {"one leg ends within 0.5 of its end, then it rests", 0, 0, false, 3.5f, 0.06f},
        {"legs again and again, round the target", 1, 0, false, 0, 1.6f},
        {"one leg, then it dies without drops", 0, 1, true, 3.5f, 0.06f},
    };
    for (const PatrolDirCase& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        MonsterBattle b;
        MonsterMove mv = Mode(app::EMonsterMoveMode::PatrolEnemyDirection, 3, 2, c.Again, c.Die);
        mv.BornPos = mv.CenterPos = {5, 0, 0};
        const Entity m = Mover(b, mv, {5, 0, 0});
        // Stops at death, so that the position checked below is the one where it died.
        for (int i = 0; i < 120 && !b.World().IsComponentEnabled<InDeadTag>(m); ++i) b.Frames(1);
        EXPECT_EQ(b.World().IsComponentEnabled<InDeadTag>(m), c.Dies);
        // The tag's values can still be read after the death has been handled.
        if (c.Dies) {
            EXPECT_TRUE(b.World().GetComponent<EnterDieTag>(m).BanDrop);
        }
        EXPECT_NEAR(b.At(m).x, c.ExpectedX, c.Tolerance);
        EXPECT_NEAR(b.At(m).y, 0, 1e-3f);
    }
}

// A sweep of length 4 is centred on the hero and runs between x = 2 and x = -2. The place where
// the monster was made, (7, 7), plays no part.
TEST(MonsterSquadMove, ASweepStartsNextToItsTargetAndJumpsBackEachLength) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    MonsterMove mv = Mode(app::EMonsterMoveMode::PatrolLR, 2, 4, 0, 0);
    const Entity m = Mover(b, mv, {7, 7, 0});
    // The first frame places it at the right end (it was made moving right) and walks left.
    EXPECT_NEAR(b.At(m).x, 2 - 2 * kDt, 1e-4f);
    EXPECT_NEAR(b.At(m).y, 0, 1e-6f);
    EXPECT_TRUE(b.World().GetComponent<MonsterMove>(m).MoveLeft);
    b.Frames(100);
    // 101 steps of 2/60 lead from 2 to -1.367, still on the first sweep, which takes 4 / 2 = 2 s
    // or 120 frames.
    EXPECT_NEAR(b.At(m).x, 2 - 101 * 2 * kDt, 1e-3f);
    EXPECT_NEAR(b.At(m).y, 0, 1e-6f);  // no wave: a straight line
    b.Frames(25);
    const MonsterMove& after = b.World().GetComponent<MonsterMove>(m);
    EXPECT_FALSE(after.MoveLeft);
    EXPECT_LT(b.At(m).x, -1.0f);  // the second sweep runs right from the left end
    // The timer runs on across sweeps instead of starting again: 126 frames are 2.1 s.
    EXPECT_GT(after.Timer, 2.0f);

    // At a length of 40 the sweep lasts 20 s, so the 2 s watched here hold no turn and y changes
    // by the wave alone.
    MonsterMove wave = Mode(app::EMonsterMoveMode::PatrolLR, 2, 40, 1, 3);
    const Entity w = Mover(b, wave, {0, 0, 0});
    float low = 0, high = 0;
    for (int i = 0; i < 120; ++i) {
        b.Frames(1);
        low = std::min(low, b.At(w).y);
        high = std::max(high, b.At(w).y);
    }
    // Both signs are required, so a constant offset to one side would not pass as a wave.
    EXPECT_GT(high, 0.05f);
    EXPECT_LT(low, -0.05f);
}

// Param2 is the number of crossings. Three of them go right, left and right; the last arrival also
// flips the direction, so it appears as a third turn although the monster dies there.
TEST(MonsterSquadMove, AScreenCrosserTurnsAtBothEndsAndDiesAtItsLastArrival) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    // One frame is played before the screen bounds are read.
    b.Frames(1);
    const auto bound = b.Global().ScreenBound();
    const float width = std::abs(bound.z - bound.x);
    // With an empty screen the two ends would fall together and the turns below would mean
    // nothing.
    ASSERT_GT(width, 1.0f);
    const float bornX = bound.x + 1;
    // At most 0.4 a frame: a faster crosser can step to and fro over its end point for ever.
    MonsterMove mv = Mode(app::EMonsterMoveMode::MoveLR, 9, 3);
    mv.BornPos = {bornX, 2, 0};
    const Entity m = Mover(b, mv, {bornX, 2, 0});
    EXPECT_FALSE(b.World().GetComponent<MonsterMove>(m).MoveLeft);  // born near the left edge
    std::vector<float> turns;
    // Matches the direction just checked, so the first recorded change is a real turn.
    bool moveLeft = false;
    int frames = 0;
    // The frame limit keeps a crosser that never arrives from hanging the test.
    while (!b.World().IsComponentEnabled<InDeadTag>(m) && frames < 3000) {
        b.Frames(1);
        ++frames;
        const MonsterMove& now = b.World().GetComponent<MonsterMove>(m);
        if (now.MoveLeft != moveLeft) {
            turns.push_back(b.At(m).x);
            moveLeft = now.MoveLeft;
        }
    }
    ASSERT_EQ(turns.size(), 3u);
    // An arrival counts within 0.2 of the end, and one step of 9/60 = 0.15 is added for the frame
    // in which it is noticed.
    EXPECT_NEAR(turns[0], bornX + width, 0.2f + 9 * kDt);
    EXPECT_NEAR(turns[1], bornX, 0.2f + 9 * kDt);
    EXPECT_NEAR(turns[2], bornX + width, 0.2f + 9 * kDt);
    EXPECT_TRUE(b.World().IsComponentEnabled<InDeadTag>(m));
    EXPECT_TRUE(b.World().GetComponent<EnterDieTag>(m).BanDrop);

    // Nearly half a unit a frame, so that a crossing ends half a step short of its end: without
    // landing on its ends it would hop across them for ever.
    const float step = width / (std::floor(width / 0.5f) + 0.5f);
    // Dividing by kDt turns the step back into a speed. For a width of 20 the step is 20 / 40.5 =
    // 0.494: 40 steps reach 19.75 and 41 reach 20.25, so no step comes within 0.2 of the end.
    MonsterMove fast = Mode(app::EMonsterMoveMode::MoveLR, step / kDt, 1);
    fast.BornPos = {bornX, -2, 0};
    const Entity f = Mover(b, fast, fast.BornPos);
    for (int i = 0; i < 240 && !b.World().IsComponentEnabled<InDeadTag>(f); ++i) b.Frames(1);
    EXPECT_TRUE(b.World().IsComponentEnabled<InDeadTag>(f));
}

// A master that stands where the test puts it and moves at `speed` (its copied move speed).
Entity Master(MonsterBattle& b, float3 pos, ETeamId team, float speed) {
    MonsterBattle::Order order;
    order.Id = 18;
    order.Pos = pos;
    order.Team = team;
    const Entity m = MakeNew(b, order);
    // Written by hand because this master has no mode and never walks; its followers take their
    // speed from this value.
    b.World().GetComponent<CreatureMove>(m).MoveSpeedResult = speed;
    b.Frames(1);
    return m;
}

// Sets the position directly, without a walk; others react to it in the next frame.
void Place(MonsterBattle& b, Entity e, float3 pos) {
    b.World().GetComponent<platform::ecs::EntityTransform>(e).Position = pos;
}

// Param1 is the slot's distance from the master, Param2 the distance within which the follower
// rests.
TEST(MonsterSquadMove, AFollowerRestsByItsSlotAndCatchesUpFasterFromAfar) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    const Entity master = Master(b, {3, 3, 0}, ETeamId::Player, 2);
    // Slot 1 to the right of the master (compass angle 90); it rests within 0.5 of it.
    const Entity f = Mover(b, Mode(app::EMonsterMoveMode::Follow, 1, 0.5f), {4.3f, 3, 0}, ETeamId::Player, master, 90);
    // The slot is at (4, 3) and the follower stands 0.3 from it, inside 0.5, so it must not move
    // at all.
    b.Frames(30);
    EXPECT_NEAR(b.At(f).x, 4.3f, 1e-4f);
    EXPECT_FALSE(b.World().GetComponent<CreatureMove>(f).InMove);

    // The slot jumps to (4, 9), about 6 from the follower.
    Place(b, master, {3, 9, 0});
    b.Frames(3);
    const CreatureMove& move = b.World().GetComponent<CreatureMove>(f);
    // The source is the master's speed; the result is what the follower makes of it for the
    // distance left.
    EXPECT_FLOAT_EQ(move.MoveSpeedSource, 2);
    EXPECT_NEAR(move.MoveSpeedResult, 4, 0.2f);  // about 6 from its slot: twice as fast
    b.Frames(180);
    EXPECT_LE(Flat(b.At(f), {4, 9, 0}), 0.2f + 2 * kDt);
    EXPECT_FALSE(b.World().GetComponent<MonsterMove>(f).Init);
    EXPECT_FALSE(b.World().GetComponent<CreatureMove>(f).InMove);

    // A skill move takes it elsewhere; on arrival it is locked for the skill's stop time.
    b.World().GetComponent<CreatureSkillMove>(f) = CreatureSkillMove{Entity::Null(), {8, 9, 0}, 0, 1.5f};
    b.World().SetComponentEnabled<CreatureSkillMove>(f, true);
    int frames = 0;
    // The component switches itself off on arrival. The limit of 300 frames ends the loop
    // otherwise, and the check after it reports that case.
    while (b.World().IsComponentEnabled<CreatureSkillMove>(f) && frames < 300) {
        b.Frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 300);
    EXPECT_LT(Flat(b.At(f), {8, 9, 0}), 0.5f);
    EXPECT_TRUE(b.World().IsComponentEnabled<DisableMoveTag>(f));
    // The lock time is the last value given to CreatureSkillMove above.
    EXPECT_FLOAT_EQ(b.World().GetComponent<DisableMoveTag>(f).DestroyDelay, 1.5f);
}

// Param3 is the leash of 4 within which enemies are engaged. The slot of angle 0 lies 1 above the
// master, at (20, 1).
TEST(MonsterSquadMove, AGuardFollowsItsMasterAndEngagesEnemiesNearIt) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    // Needed for the guard's enemy search; the tests above with no such search do not add it.
    b.W.Runner.Steps().FixedStep->Add(b.World().CreateSystem<platform::physics::PhysicsStepSystem>());
    const Entity master = Master(b, {20, 0, 0}, ETeamId::Player, 2);
    const Entity g = Mover(b, Mode(app::EMonsterMoveMode::FollowMasterNearEnemy, 1, 0.5f, 4),
                           {20, 3, 0}, ETeamId::Player, master, 0);
    b.Frames(2);
    const CreatureMove& move = b.World().GetComponent<CreatureMove>(g);
    EXPECT_TRUE(b.World().GetComponent<MonsterMove>(g).IsMoving);
    EXPECT_FLOAT_EQ(move.MoveSpeedSource, 2);
    EXPECT_FLOAT_EQ(move.MoveSpeedResult, 2.5f);  // a quarter faster than its master
    EXPECT_FALSE(b.World().GetComponent<MonsterTarget>(g).HasTarget);
    // The guard starts 2 from its slot, and 60 frames at 2.5 per second cover 2.5 units, enough to
    // arrive.
    b.Frames(60);
    EXPECT_LE(Flat(b.At(g), {20, 1, 0}), 0.2f + 2.5f * kDt);

    // An enemy it may not target, and one it may: it goes for the second.
    MonsterBattle::Order enemy;
    enemy.Id = 18;
    // 2.5 from the master and so inside the leash: only the tag set below keeps the guard from
    // choosing it.
    enemy.Pos = {20, -2.5f, 0};
    enemy.Extra = [](platform::ecs::CommandBuffer& cmd, Entity e) {
        cmd.SetComponentEnabled<DisableAutoTargetTag>(e, true);
    };
    const Entity banned = MakeNew(b, enemy);
    EXPECT_TRUE(b.World().GetComponent<MonsterMove>(g).CurrentTarget.IsNull());
    enemy.Pos = {22, 0, 0};
    // The order is used again, so the callback has to be cleared or the second enemy would be
    // banned as well.
    enemy.Extra = nullptr;
    const Entity foe = MakeNew(b, enemy);
    b.Frames(3);
    EXPECT_EQ(b.World().GetComponent<MonsterMove>(g).CurrentTarget, foe);
    EXPECT_TRUE(b.World().IsComponentEnabled<MonsterIsSummonTargetTag>(foe));
    EXPECT_FALSE(b.World().IsComponentEnabled<MonsterIsSummonTargetTag>(banned));
    const MonsterTarget& target = b.World().GetComponent<MonsterTarget>(g);
    EXPECT_TRUE(target.HasTarget);
    EXPECT_EQ(target.HatredEnemy, foe);
    b.Frames(60);
    // It stands half a unit in front of the enemy, on the master's side.
    EXPECT_LE(Flat(b.At(g), {21.5f, 0, 0}), 0.5f);

    // Beyond the leash the enemy is dropped at once.
    Place(b, foe, {30, 0, 0});
    // The banned enemy is moved away too, which leaves nothing near the master.
    Place(b, banned, {31, 0, 0});
    // Checked after each frame, so that a target dropped and then taken up again is noticed.
    for (int i = 0; i < 3; ++i) {
        b.Frames(1);
        EXPECT_TRUE(b.World().GetComponent<MonsterMove>(g).CurrentTarget.IsNull()) << i;
    }
}

// Every mode of the squad at once, on 0 and 3 workers: identical positions and states.
std::vector<std::string> PlaySquad(uint32_t workers) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    // Set before the monsters are made, so that the frames which create them run on these workers
    // too.
    b.World().SetWorkerCount(workers);
    b.W.Runner.Steps().FixedStep->Add(b.World().CreateSystem<platform::physics::PhysicsStepSystem>());
    const Entity master = Master(b, {0, -3, 0}, ETeamId::Player, 2);
    // Six rounds of seven movers, one for each mode. Each Mover call plays a frame, so earlier
    // ones are already under way when later ones appear; this is the same for each worker count.
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i);
        MonsterMove f = Mode(app::EMonsterMoveMode::ToFormationCenter, 2, 1, 1);
        f.FormationMinDist = 5;
        // Six points on a circle of radius 5 around the origin.
        f.BornPos = {5 * std::sin(a), 5 * std::cos(a), 0};
        f.ToCenter = true;
        Mover(b, f, f.BornPos);
        MonsterMove p = Mode(app::EMonsterMoveMode::PatrolRandomPoint, 2, 1, 3);
        p.BornPos = {a, 8, 0};
        Mover(b, p, p.BornPos);
        MonsterMove d = Mode(app::EMonsterMoveMode::PatrolEnemyDirection, 2, 3, 1);
        d.BornPos = d.CenterPos = {-8, a, 0};
        Mover(b, d, d.BornPos);
        Mover(b, Mode(app::EMonsterMoveMode::PatrolLR, 2, 4, 0.5f, 2), {a, -8, 0});
        MonsterMove lr = Mode(app::EMonsterMoveMode::MoveLR, 6, 4);
        lr.BornPos = {a - 4, 4, 0};
        Mover(b, lr, lr.BornPos);
        // 60 * a spreads the six followers evenly around the master, at 0 to 300 degrees.
        Mover(b, Mode(app::EMonsterMoveMode::Follow, 1.5f, 0.5f), {a, -2, 0}, ETeamId::Player, master, 60 * a);
        Mover(b, Mode(app::EMonsterMoveMode::FollowMasterNearEnemy, 1, 0.5f, 6), {a, -4, 0}, ETeamId::Player,
              master, 60 * a);
    }
    for (int i = 0; i < 90; ++i) {
        // Moves the master to x = 0, 3 and 6 at frames 0, 30 and 60, so that followers and guards
        // have to set off again.
        if (i % 30 == 0) Place(b, master, {static_cast<float>(i) / 10, -3, 0});
        b.Frames(1);
    }
    std::vector<std::string> out;
    // The master has no MonsterMove and is therefore not listed. The lines keep the order of the
    // query, so a change in entity order shows up as a difference as well.
    b.World().Query<const MonsterMove, const platform::ecs::EntityTransform>().ForEach(
        [&](Entity e, const MonsterMove& mv, const platform::ecs::EntityTransform& t) {
            char line[256];
            // %a writes floats in hexadecimal without rounding, so two lines are equal only if the
            // values are exactly equal.
            std::snprintf(line, sizeof line, "%d %a %a %a %d %d %d %a %d", e.Index, t.Position.x, t.Position.y,
                          mv.Timer, mv.IsMoving, mv.MoveLeft, mv.CurrentTarget.Index, mv.TargetPos.x,
                          b.World().IsComponentEnabled<InDeadTag>(e));
            out.emplace_back(line);
        });
    return out;
}

TEST(MonsterSquadMove, EveryModeGivesTheSameResultOnAnyNumberOfWorkers) {
    const auto serial = PlaySquad(0);
    // 6 rounds of 7 movers make 42. Without this check two empty results would compare as equal.
    EXPECT_EQ(serial.size(), 42u);
    EXPECT_EQ(PlaySquad(3), serial);
}

}  // namespace
