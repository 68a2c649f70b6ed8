// Dashes: their length and time, the afterimage pieces, obstacles and bounces, the end steps
// (after-dash skill, effect removal, collision), death, zero hit points, freezing and replacement.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "platform/physics/BodyComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/battle/Creature/DashBattle.h"

using namespace battle;
using battle::test::DashBattle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

void ExpectNear(float3 a, float3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// With forceDist 0 the length of the dash is the distance to pos. Another value replaces that
// length, and pos then gives the direction alone.
DashStartTag Toward(float3 pos, float speed, float forceDist = 0) {
    DashStartTag d;
    d.Pos = pos;
    d.Speed = speed;
    d.ForceDist = forceDist;
    return d;
}

// Walls 0.2 thick across the x axis, their inner faces at x = +-1.55 (static bodies in the obstacle
// layer), as the physics world of the battle would hold them.
struct Walls {
    // The bodies refer to this shape by a raw pointer. It is declared before Physics and so is
    // destroyed after it; keep that order.
    platform::physics::ColliderRef Shape =
        PhysicsHelper::CreateBoxCollider({}, {0.2f, 40, 1}, PhysicsLayers::Obstacle, PhysicsLayers::Creature);
    platform::physics::PhysicsWorld Physics;

    explicit Walls(bool both) {
        std::vector<platform::physics::BodyState> bodies;
        platform::physics::BodyState b;
        b.Entity = {100000, 1};
        b.Shape = Shape.get();
        // Half the thickness is 0.1, so a centre at 1.65 puts the inner face at 1.55.
        b.Position = {1.65f, 0, 0};
        bodies.push_back(b);
        if (both) {
            // The body state is reused with the same shape, so it needs an entity of its own as
            // well as the mirrored position.
            b.Entity = {100001, 1};
            b.Position = {-1.65f, 0, 0};
            bodies.push_back(b);
        }
        // The bodies enter the physics world through this step; until then it has been given no
        // wall for a ray to meet.
        Physics.Step(bodies);
    }
};

}  // namespace

TEST(Dash, LengthTimeAndDirectionComeFromTheTargetOrTheForcedDistance) {
    struct Case {
        float3 Pos;
        float ForceDist;
        float Speed;
        // Counted from the frame after the one that takes up the request, since that one does not
        // move the creature.
        int Frames;
        float3 End;
    };
    // Time is length over speed, at 32 frames a second. The forced 5 at speed 8 takes 0.625 s, so
    // 20 frames, though the target is 1 away; the target (3, 4) is 5 away and at speed 10 takes
    // 0.5 s, so 16. The case along z shows that the length is measured in three dimensions.
    for (const Case c : {Case{{1, 0, 0}, 0, 8, 4, {1, 0, 0}}, Case{{1, 0, 0}, 5, 8, 20, {5, 0, 0}},
                         Case{{0, -2, 0}, 0, 16, 4, {0, -2, 0}}, Case{{3, 4, 0}, 0, 10, 16, {3, 4, 0}},
                         Case{{0, 0, 2}, 0, 8, 8, {0, 0, 2}},
                         // On the target: a dash without length ends at its first update, unmoved.
                         Case{{0, 0, 0}, 0, 8, 1, {0, 0, 0}}}) {
        DashBattle b;
        b.Dash(Toward(c.Pos, c.Speed, c.ForceDist));
        b.Frames(1);
        // An assertion that stops the test, because counting the frames of a dash that never began
        // would tell nothing.
        ASSERT_TRUE(b.Dashing());
        EXPECT_FALSE(b.World().IsComponentEnabled<DashStartTag>(b.Dasher));
        ExpectNear(b.Pos(), {0, 0, 0});  // the first step comes in the next frame
        EXPECT_EQ(b.RunOut(), c.Frames) << c.Pos.x << "," << c.Pos.y;
        ExpectNear(b.Pos(), c.End);
        EXPECT_TRUE(b.Skills().empty());
        EXPECT_EQ(b.HitObstacle(), 0);
    }
}

TEST(Dash, AForcedDistanceOnTheTargetRunsAlongTheFacing) {
    DashBattle b;
    // With the target underfoot there is no direction to take from it, so the facing supplies one.
    // It points left here, and the forced 2 at speed 8 gives 8 frames to x = -2.
    b.World().GetComponent<CreatureForward>(b.Dasher) = CreatureForward{{-1, 0, 0}, {-1, 0, 0}, true};
    b.Dash(Toward({0, 0, 0}, 8, 2));
    b.Frames(1);
    EXPECT_EQ(b.RunOut(), 8);
    ExpectNear(b.Pos(), {-2, 0, 0});
}

TEST(Dash, ASpeedThatGivesNoFiniteTimeIsDropped) {
    // Length over speed would be infinite for zero, negative for -3 and NaN for NaN. An infinite
    // speed is refused too.
    for (const float speed : {0.0f, -3.0f, Nan, Inf}) {
        DashBattle b;
        DashStartTag d = Toward({2, 0, 0}, speed);
        // The effect id shows that the speed is checked before anything is queued: a dropped
        // request must leave no effect behind.
        d.EffectId = 9;
        b.Dash(d);
        b.Frames(3);
        EXPECT_FALSE(b.World().IsComponentEnabled<DashStartTag>(b.Dasher)) << speed;
        EXPECT_FALSE(b.Dashing()) << speed;
        EXPECT_TRUE(b.Effects().empty()) << speed;
        ExpectNear(b.Pos(), {0, 0, 0});
    }
}

TEST(Dash, ARequestOnTheDeadIsUsedUp) {
    DashBattle b;
    b.World().SetComponentEnabled<InDeadTag>(b.Dasher, true);
    b.Dash(Toward({2, 0, 0}, 8));
    b.Frames(2);
    // The request is switched off even though no dash came of it, so it does not stay pending on
    // the dead creature.
    EXPECT_FALSE(b.World().IsComponentEnabled<DashStartTag>(b.Dasher));
    EXPECT_FALSE(b.Dashing());
}

// 1 s at 32 frames a second: pieces every 0.25 s are due at 0.2 s, so in frames 7, 14, 21 and 28.
TEST(Dash, TheEffectAndTheAfterimagePiecesAreQueued) {
    DashBattle b;
    // The forced 8 at speed 8 gives the 1 s; the target sets the direction alone. Four pieces over
    // 1 s make the interval of 0.25 s.
    DashStartTag d = Toward({1, 0, 0}, 8, 8);
    d.ShadowResourceId = 55;
    d.ShadowCount = 4;
    d.EffectId = 77;
    b.Dash(d);
    b.Frames(1);
    const auto started = b.Effects();
    ASSERT_EQ(started.size(), 1u);
    const EffectCreateBuffer fx = started[0];
    // The dash needs a uid to remove its effect at the end, so the effect gets one that is not
    // zero and the running dash remembers it.
    EXPECT_NE(fx.Uid, 0u);
    EXPECT_EQ(fx.ResourceId, 77);
    EXPECT_EQ(fx.Caster, b.Dasher);
    EXPECT_EQ(fx.Parent, b.Dasher);
    EXPECT_EQ(fx.Pos, (float3{}));
    EXPECT_EQ(fx.Rotation, app::MathHelper::getQuaternionByForward({0, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(fx.DelayDestroy, 0.0f);
    EXPECT_EQ(fx.Scale, 0.0f);
    EXPECT_EQ(b.Running().EffectUid, fx.Uid);
    EXPECT_EQ(b.Running().TailInterval, 0.25f);

    std::vector<int> pieceFrames;
    // Frames are counted from the first step. The limit of 100 ends the loop if the dash does not.
    for (int frame = 1; b.Dashing() && frame < 100; ++frame) {
        const size_t before = b.Effects().size();
        b.Frames(1);
        if (b.Effects().size() > before) pieceFrames.push_back(frame);
    }
    // 0.2 s is 6.4 frames, so a piece comes in the seventh. The wait then starts again from zero:
    // with the overshoot carried over, the second would come at 12.8, in frame 13 instead of 14.
    EXPECT_EQ(pieceFrames, (std::vector<int>{7, 14, 21, 28}));
    const auto all = b.Effects();
    // One effect of the dash and four pieces. The loop starts at 1 to skip the former.
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 1; i < all.size(); ++i) {
        // A piece has no uid and no parent, so the dash does not remove it; it carries a delay of
        // 1 for its own removal and follows the creature at the speed of the dash.
        EXPECT_EQ(all[i].Uid, 0u);
        EXPECT_EQ(all[i].ResourceId, 55);
        EXPECT_EQ(all[i].Caster, b.Dasher);
        EXPECT_TRUE(all[i].Parent.IsNull());
        EXPECT_EQ(all[i].Pos, (float3{}));
        EXPECT_EQ(all[i].Rotation, (platform::engine::quaternion{0, 0, 0, 0}));
        EXPECT_EQ(all[i].DelayDestroy, 1.0f);
        EXPECT_EQ(all[i].Scale, 1.0f);
        EXPECT_FALSE(all[i].FlipToLeft);
        EXPECT_TRUE(all[i].FollowData.Enable);
        EXPECT_EQ(all[i].FollowData.FollowEntity, b.Dasher);
        EXPECT_EQ(all[i].FollowData.FollowSpeed, 8.0f);
    }
    // The dash effect alone is removed at the end; the four pieces are not in the list.
    EXPECT_EQ(b.ChildRemovals(), (std::vector<uint32_t>{fx.Uid}));
    // Whether the buffer is enabled is kept apart from its contents, so the entry and the flag are
    // checked separately.
    EXPECT_TRUE(b.World().IsBufferEnabled<DestroyEffectChild>(b.Dasher));
}

TEST(Dash, TheAfterDashSkillCarriesTheChainOn) {
    DashBattle b;
    const Entity target = b.Make(app::ECreatureType::Small, ETeamId::Player, 10, {5, 5, 0});
    DashStartTag d = Toward({1, 0, 0}, 8);
    d.AfterSkillId = 123;
    d.RootSkillId = 45;
    d.SkillAtkValue = AtkValue(7, 0.5f, 2, ETeamId::Monster);
    // The dash hands both recursion values on as they are: 2 of 5 goes in and 2 of 5 comes out,
    // with no level added for the dash.
    d.SkillRecursionCount = 2;
    d.SkillMaxRecursion = 5;
    d.PrevTarget = target;
    d.PrevTargetPos = {5, 5, 0};
    b.Dash(d);
    b.Frames(1);
    b.RunOut();
    const auto skills = b.Skills();
    ASSERT_EQ(skills.size(), 1u);
    const CreateSkillBuffer& s = skills[0];
    EXPECT_EQ(s.Master, b.Dasher);
    EXPECT_EQ(s.StartEntity, b.Dasher);
    EXPECT_EQ(s.SkillId, 123);
    EXPECT_EQ(s.AtkValue.Atk, 7.0f);
    EXPECT_EQ(s.RootSkillId, 45);
    EXPECT_EQ(s.CastDelay, 0.0f);
    EXPECT_EQ(s.Recursion, 2);
    EXPECT_EQ(s.MaxRecursion, 5);
    // The skill starts where the dash ended, not where it was requested.
    ExpectNear(s.StartPos, {1, 0, 0});
    EXPECT_TRUE(s.PrevTarget.Enable);
    EXPECT_EQ(s.PrevTarget.Target, target);
    EXPECT_EQ(s.PrevTarget.Pos, (float3{5, 5, 0}));
}

TEST(Dash, ObstaclesStopOrBounceEveryoneButServantsWithoutBounces) {
    struct Case {
        app::ECreatureType Type;
        bool BothWalls;
        int32_t Bounces;
        int32_t Hits;       // OnDashHitObstacle
        int32_t Bounced;
        float MinX, MaxX;   // where the dash ends
    };
    // Legs of 10 at 8 a second (40 frames); a step is 0.25 and the ray looks 0.2 ahead.
    for (const Case c : {Case{app::ECreatureType::Small, false, 0, 1, 0, 1.35f, 1.55f},
                         Case{app::ECreatureType::Servant, false, 0, 0, 0, 9.99f, 10.01f},
                         Case{app::ECreatureType::Small, true, 2, 1, 2, 1.35f, 1.55f},
                         Case{app::ECreatureType::Servant, true, 2, 0, 2, 5, 10}}) {
        // Declared before the battle, so the physics world behind the raw pointer is still there
        // when the battle is destroyed.
        Walls walls(c.BothWalls);
        DashBattle b(c.Type);
        b.World().SetResource(&walls.Physics);
        DashStartTag d = Toward({1, 0, 0}, 8, 10);
        d.BounceCount = c.Bounces;
        b.Dash(d);
        b.Frames(1);
        b.RunOut();
        EXPECT_FALSE(b.Dashing());
        EXPECT_EQ(b.HitObstacle(), c.Hits) << static_cast<int>(c.Type) << " " << c.Bounces;
        // The values of the dash can still be read after its end, so the bounces are counted here
        // rather than during the run.
        EXPECT_EQ(b.Running().CurBounceCount, c.Bounced);
        EXPECT_GE(b.Pos().x, c.MinX);
        EXPECT_LE(b.Pos().x, c.MaxX);
        b.World().SetResource<platform::physics::PhysicsWorld>(nullptr);
    }
}

TEST(Dash, ABounceStartsAFullLegFromTheWallAndMirrorsLaterPieces) {
    Walls walls(false);
    DashBattle b;
    b.World().SetResource(&walls.Physics);
    DashStartTag d = Toward({1, 0, 0}, 8, 1.5f);  // legs of 6 frames; the wall is met in the 6th
    // One bounce is enough: the leg back leads away from the only wall.
    d.BounceCount = 1;
    d.ShadowResourceId = 3;
    // A leg lasts 0.1875 s, so eight pieces give an interval of about 0.023 s, shorter than a
    // frame of 0.031 s. Six frames to the wall cannot use up eight pieces, which leaves some for
    // the way back.
    d.ShadowCount = 8;  // pieces are due at once: one every frame while any is left
    b.Dash(d);
    b.Frames(1);
    // Stops in the very frame of the bounce, so the values below are those it set, before another
    // step changes them.
    for (int i = 0; i < 10 && b.Running().CurBounceCount == 0; ++i) b.Frames(1);
    ASSERT_EQ(b.Running().CurBounceCount, 1);
    const float3 wall = b.Pos();
    EXPECT_EQ(b.Running().StartPos, wall);
    ExpectNear(b.Running().Forward, {-1, 0, 0});
    // The time starts again with the leg, which is why the way back takes the full six frames and
    // covers the full 1.5.
    EXPECT_EQ(b.Running().CurTime, 0.0f);
    // Facing stays the first direction.
    EXPECT_FALSE(b.World().GetComponent<CreatureForward>(b.Dasher).LookingLeft);
    EXPECT_EQ(b.RunOut(), 6);
    ExpectNear(b.Pos(), wall - float3{1.5f, 0, 0});
    // A bounce that is still allowed is not reported as a hit on an obstacle.
    EXPECT_EQ(b.HitObstacle(), 0);
    const auto pieces = b.Effects();
    // The count of pieces holds for the whole dash and is not renewed by the bounce: eight in
    // twelve frames.
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_FALSE(pieces.front().FlipToLeft);
    EXPECT_TRUE(pieces.back().FlipToLeft);
    // Pieces made after the bounce start from the wall, as the leg does.
    EXPECT_EQ(pieces.back().Pos, wall);
    b.World().SetResource<platform::physics::PhysicsWorld>(nullptr);
}

TEST(Dash, RunningOutOfHitPointsEndsItWithTheSkillButDeathEndsItBare) {
    for (const bool dead : {false, true}) {
        DashBattle b;
        // The collider and the velocity are added so that the switch of collision has something to
        // act on. The velocity is not zero, to show that the dash clears it.
        b.World().AddComponent(b.Dasher, platform::physics::BodyCollider{});
        b.World().AddComponent(b.Dasher, platform::physics::BodyVelocity{{1, 0, 0}, {}});
        DashStartTag d = Toward({1, 0, 0}, 8, 10);
        d.AfterSkillId = 9;
        d.EffectId = 4;
        d.DisableCollision = true;
        b.Dash(d);
        // One frame takes up the request and two make steps, so the dash is far from its 40 frames
        // when it is cut short.
        b.Frames(3);
        const auto& cache = b.World().GetComponent<CacheProperties>(b.World().GetSingletonEntity<CacheProperties>());
        EXPECT_EQ(b.World().GetComponent<platform::physics::BodyCollider>(b.Dasher).Value, cache.Sphere_None);
        EXPECT_EQ(b.World().GetComponent<platform::physics::BodyVelocity>(b.Dasher).Linear, (float3{}));
        if (dead) b.World().SetComponentEnabled<InDeadTag>(b.Dasher, true);
        else b.Props(b.Dasher).CurHp = 0;
        const float3 at = b.Pos();
        b.Frames(1);
        EXPECT_FALSE(b.Dashing()) << dead;
        // Without hit points the dash goes through its end steps: the skill is queued, the effect
        // removed and the collider put back. Death skips these three.
        EXPECT_EQ(b.Skills().size(), dead ? 0u : 1u);
        EXPECT_EQ(b.ChildRemovals().size(), dead ? 0u : 1u);
        EXPECT_EQ(b.World().GetComponent<platform::physics::BodyCollider>(b.Dasher).Value,
                  dead ? cache.Sphere_None : cache.Sphere_Creature);
        // The dead creature stays where it was. The one at zero hit points still makes the step of
        // 0.25 in the frame that ends its dash.
        if (dead) ExpectNear(b.Pos(), at);
        else ExpectNear(b.Pos(), at + float3{0.25f, 0, 0});
    }
}

TEST(Dash, AFrozenDashResumesUnchanged) {
    DashBattle b;
    b.Dash(Toward({1, 0, 0}, 8, 2));  // 8 frames
    b.Frames(3);
    const float3 at = b.Pos();
    b.World().SetComponentEnabled<InFreezeTag>(b.Dasher, true);
    // Ten frames are more than the six steps left, so a dash whose time ran on under the freeze
    // would be over by now.
    b.Frames(10);
    EXPECT_TRUE(b.Dashing());
    EXPECT_EQ(b.Pos(), at);
    b.World().SetComponentEnabled<InFreezeTag>(b.Dasher, false);
    // Two of the eight steps were made before the freeze, and the other six follow it.
    EXPECT_EQ(b.RunOut(), 6);
    ExpectNear(b.Pos(), {2, 0, 0});
}

TEST(Dash, ASecondRequestReplacesTheRunningDashWithoutItsEndSteps) {
    DashBattle b;
    b.World().AddComponent(b.Dasher, platform::physics::BodyCollider{});
    DashStartTag first = Toward({1, 0, 0}, 8, 10);
    first.EffectId = 4;
    first.AfterSkillId = 9;
    first.DisableCollision = true;
    b.Dash(first);
    b.Frames(3);
    // Read before the second request, which overwrites the values of the running dash.
    const uint32_t firstUid = b.Running().EffectUid;
    DashStartTag second = Toward({0.75f, 5, 0}, 8, 1);  // straight up from where the third step puts it
    b.Dash(second);
    // The running dash makes its third step first, from 0.5 to 0.75, and then the request is taken
    // up. In the other order the new direction would lean to the right and not be (0, 1, 0).
    b.Frames(1);
    EXPECT_TRUE(b.Dashing());
    ExpectNear(b.Running().Forward, {0, 1, 0});
    EXPECT_EQ(b.RunOut(), 4);
    // Neither the skill nor the effect removal of the first dash happens, at the replacement or
    // when the second dash ends.
    EXPECT_TRUE(b.Skills().empty());
    EXPECT_TRUE(b.ChildRemovals().empty());
    EXPECT_NE(firstUid, 0u);
    const auto& cache = b.World().GetComponent<CacheProperties>(b.World().GetSingletonEntity<CacheProperties>());
    // The second dash did not ask for collision to be off, so its end does not put the collider
    // back, and the first never reached the step that would.
    EXPECT_EQ(b.World().GetComponent<platform::physics::BodyCollider>(b.Dasher).Value, cache.Sphere_None);
}

TEST(Dash, NothingMovesWhileThePauseHolds) {
    DashBattle b;
    b.Dash(Toward({1, 0, 0}, 8, 2));
    b.Frames(3);
    const float3 at = b.Pos();
    b.Global().SetInPause(true);
    b.Frames(5);
    EXPECT_EQ(b.Pos(), at);
    b.Global().SetInPause(false);
    // The six steps left before the pause are still six after it, so the time of the dash stood
    // still along with the position.
    EXPECT_EQ(b.RunOut(), 6);
}
