// Knock-back: which requests are spent without effect, the physics push, the slide (its easing,
// its stop short of a wall, its size pop) and the protection that follows; and the creature size
// that follows base size, size buffs and the pop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "battle/Creature/CreatureRepelCd.h"
#include "battle/Creature/CreatureRepelPosition.h"
#include "battle/Creature/CreatureRepelStart.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InRepelTag.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "platform/physics/BodyComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/battle/Creature/CombatBattle.h"
#include "tests/battle/OneWall.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;
using platform::physics::BodyMass;
using platform::physics::BodyVelocity;

namespace {

// Runs one creature through knock-back on a started battle. A test queues a request, steps whole
// frames and then reads position, velocity, size and enabled flags back from the world. The
// Monster gets mass and velocity by hand, which the physics push needs, while a slide moves the
// transform itself. The clock step is set before the battle starts, and the expected numbers are
// worked out from it.
struct RepelWorld {
    CombatBattle B;
    Entity Monster;

    explicit RepelWorld(double step = 0.02) {
        B.W.Clock.SetFrameStep(step);
        B.Start();
        Monster = B.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {0, 0, 0});
        // With an inverse mass of 0.5, an impulse of 3 changes the velocity by 1.5.
        W().AddComponent(Monster, BodyMass{0.5f, {}});
        W().AddComponent(Monster, BodyVelocity{});
    }
    platform::ecs::World& W() { return B.World(); }
    // The request is written through a command buffer while a frame runs, so it takes effect
    // inside the next Frames call and not at once. The lambda keeps the fixture's address, so the
    // fixture must stay in place until that frame is over.
    void Request(const CreatureRepelStart& r) {
        B.Writer->Pending.push_back([this, r](platform::ecs::CommandBuffer& cb, Entity) {
            cb.SetComponent(Monster, r);
            cb.SetComponentEnabled<CreatureRepelStart>(Monster, true);
        });
    }
    // Answers for the enabled flag, not for presence: a component that is switched off keeps its
    // data on the entity and still counts as off here.
    template <class T>
    bool On() {
        return W().IsComponentEnabled<T>(Monster);
    }
    float3 Pos() { return W().GetComponent<EntityTransform>(Monster).Position; }
    float Scale() { return W().GetComponent<EntityTransform>(Monster).Scale; }
    float3 Velocity() { return W().GetComponent<BodyVelocity>(Monster).Linear; }
    float CdTimer() { return W().GetComponent<CreatureRepelCd>(Monster).Timer; }
};

// The flag after the force selects the physics push; size and time stay 0 because a push has no
// course of its own. A cd of 0 leaves the protection to the creature's own setting.
CreatureRepelStart Push(float force, float cd = 0) { return {{1, 0, 0}, force, true, 0, 0, cd}; }
// With the flag false, the same force field is read as a distance in units. A maxScale of 1 means
// no size pop.
CreatureRepelStart Slide(float dist, float time, float maxScale = 1, float cd = 0) {
    return {{1, 0, 0}, dist, false, maxScale, time, cd};
}

struct DropCase {
    const char* Name;
    CreatureRepelStart Request;
    int State;  // 0 none, 1 dead, 2 dashing, 3 already protected
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.Name; }

class RepelDropTest : public ::testing::TestWithParam<DropCase> {};

// Every case asks for 1 s of protection, so a request that was wrongly accepted on an unprotected
// creature would show up as an enabled CreatureRepelCd even if nothing had moved.
TEST_P(RepelDropTest, TheRequestIsSpentWithNoPushAndNoNewProtection) {
    RepelWorld r;
    const DropCase& c = GetParam();
    if (c.State == 1) r.W().SetComponentEnabled<InDeadTag>(r.Monster, true);
    if (c.State == 2) {
        InDashingTag dash;
        dash.TotalTime = 10;  // a dash in place, still under way when the request comes
        // The data is written before the tag is enabled, so the frame already sees a dash with its
        // full time left.
        if (!r.W().HasComponent<InDashingTag>(r.Monster)) r.W().AddComponent(r.Monster, dash);
        else r.W().SetComponent(r.Monster, dash);
        r.W().SetComponentEnabled<InDashingTag>(r.Monster, true);
    }
    if (c.State == 3) {
        r.W().SetComponent(r.Monster, CreatureRepelCd{5});
        r.W().SetComponentEnabled<CreatureRepelCd>(r.Monster, true);
    }
    r.Request(c.Request);
    r.B.Frames(1);
    EXPECT_FALSE(r.On<CreatureRepelStart>());
    EXPECT_EQ(r.Velocity(), float3{});
    EXPECT_FALSE(r.On<CreatureRepelPosition>());
    EXPECT_EQ(r.Pos(), float3{});
    if (c.State == 3) EXPECT_LT(r.CdTimer(), 5.0f);  // the old protection counts on, not renewed
    else EXPECT_FALSE(r.On<CreatureRepelCd>());
}

// NaN compares false with everything, so a check such as force <= 0 would let it pass. Two cases
// feed it in, one as force and one inside the direction.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Bad values are spread over both kinds of request, push and slide. The last argument turns each
// Name into the test's suffix, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Requests, RepelDropTest,
    ::testing::Values(DropCase{"Dead", Push(3, 1), 1}, DropCase{"Dashing", Slide(2, 0.25f, 1, 1), 2},
                      DropCase{"NoForce", Push(0, 1), 0}, DropCase{"NegativeForce", Slide(-1, 0.25f, 1, 1), 0},
                      DropCase{"ZeroDirection", {{0, 0, 0}, 3, true, 0, 0, 1}, 0},
                      DropCase{"NaNDirection", {{kNaN, 1, 0}, 3, false, 0, 0.2f, 1}, 0},
                      DropCase{"NaNForce", Push(kNaN, 1), 0}, DropCase{"Protected", Push(3, 1), 3}),
    [](const auto& info) { return std::string(info.param.Name); });

// The timer still reads the full 0.4 after the frame that starts it, so counting down begins one
// frame later.
TEST(RepelTest, APhysicsPushAddsImpulseOverMassAndStartsTheProtection) {
    RepelWorld r;
    r.Request(Push(3, 0.4f));
    r.B.Frames(1);
    EXPECT_EQ(r.Velocity(), (float3{1.5f, 0, 0}));
    EXPECT_TRUE(r.On<CreatureRepelCd>());
    EXPECT_FLOAT_EQ(r.CdTimer(), 0.4f);
    EXPECT_FALSE(r.On<CreatureRepelPosition>());

    // An immovable body does not move, but is protected all the same.
    RepelWorld still;
    // Zero inverse mass is how a body of infinite mass is written: 3 x 0 adds no velocity. The
    // protection must not depend on whether the body really moved.
    still.W().GetComponent<BodyMass>(still.Monster).InverseMass = 0;
    still.Request(Push(3, 0.4f));
    still.B.Frames(1);
    EXPECT_EQ(still.Velocity(), float3{});
    EXPECT_TRUE(still.On<CreatureRepelCd>());
}

TEST(RepelTest, TheProtectionFallsBackToTheCreaturesOwnAndEndsWhenItsTimeIsUp) {
    RepelWorld r;
    // The push below carries a cd of 0, which makes this value the one that counts.
    r.B.Props(r.Monster).Props.RepelCd = 0.05f;
    r.Request(Push(1));
    r.B.Frames(1);
    ASSERT_TRUE(r.On<CreatureRepelCd>());
    EXPECT_FLOAT_EQ(r.CdTimer(), 0.05f);
    // 0.05 - 0.02 - 0.02 - 0.02 < 0: the frame after that lifts it.
    r.B.Frames(3);
    // The timer stands at about -0.01 here and the protection is still on, because the timer is
    // checked before the step is taken off it.
    EXPECT_TRUE(r.On<CreatureRepelCd>());
    r.B.Frames(1);
    EXPECT_FALSE(r.On<CreatureRepelCd>());

    // Neither the request nor the creature asks for protection: the next push lands at once.
    RepelWorld open;
    open.Request(Push(1));
    open.B.Frames(1);
    EXPECT_FALSE(open.On<CreatureRepelCd>());
    open.Request(Push(1));
    open.B.Frames(1);
    // Each push adds 1 x 0.5, so 1.0 is the sum of two and shows that the second was not dropped.
    EXPECT_FLOAT_EQ(open.Velocity().x, 1.0f);
}

TEST(RepelTest, DeathLiftsTheProtection) {
    RepelWorld r;
    // Ten seconds is far longer than the test runs, so the protection cannot have ended by running
    // out.
    r.Request(Push(1, 10));
    r.B.Frames(1);
    r.W().SetComponentEnabled<InDeadTag>(r.Monster, true);
    r.B.Frames(1);
    EXPECT_FALSE(r.On<CreatureRepelCd>());
}

// 2 units over 0.25 s at 1/32 s: eight steps of a quarter of the way left, a pop of 0.125 a step.
TEST(RepelTest, ASlideEasesOutOverItsTimeAndPopsTheSizeHalfWay) {
    // Both 1/32 and 0.25 are exact in binary, so the timer reaches the end after exactly eight
    // steps with no rounding to blur the count.
    RepelWorld r(1.0 / 32);
    r.Request(Slide(2, 0.25f, 1.5f));
    std::vector<float> extra;
    for (int i = 0; i < 8; ++i) {
        r.B.Frames(1);
        ASSERT_TRUE(r.On<CreatureRepelPosition>()) << i;
        EXPECT_TRUE(r.On<InRepelTag>());
        extra.push_back(r.W().GetComponent<CreatureRepelPosition>(r.Monster).ExtraScale);
        // The share covered per step is distance / time x step = 2 / 0.25 / 32 = 0.25, taken from
        // what is left. After eight steps about 0.2 units remain, so the slide ends near x = 1.8
        // and never quite reaches its target.
        const float left = 2 * std::pow(0.75f, static_cast<float>(i + 1));
        EXPECT_NEAR(r.Pos().x, 2 - left, 1e-4f) << i;
    }
    // The extra size peaks at 1.5 - 1 = 0.5 after half the time, which is four steps of 0.125 up
    // and then four down.
    const std::vector<float> expected{0.125f, 0.25f, 0.375f, 0.5f, 0.375f, 0.25f, 0.125f, 0};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(extra[i], expected[i], 1e-5f) << i;
    // The size shows the pop one frame late: 0.5 was set in step 4, seen after step 5.
    const float3 end = r.Pos();
    // The ninth frame finds the timer at 0.25, ends the slide and clears the tag without another
    // move.
    r.B.Frames(1);
    EXPECT_FALSE(r.On<CreatureRepelPosition>());
    EXPECT_FALSE(r.On<InRepelTag>());
    EXPECT_EQ(r.Pos(), end);
    r.B.Frames(1);
    EXPECT_FLOAT_EQ(r.Scale(), 1.0f);
}

TEST(RepelTest, TheSizePopShowsWhileSliding) {
    RepelWorld r(1.0 / 32);
    r.Request(Slide(2, 0.25f, 1.5f));
    // Four frames would show only 1.375, the extra size of step 3; the fifth shows the peak.
    r.B.Frames(5);
    EXPECT_NEAR(r.Scale(), 1.5f, 1e-5f);
}

// At 1/32 s (exact in binary): steps at 0, 1/32, 2/32 and 3/32 s, then 0.125 >= 0.1 ends it.
TEST(RepelTest, ASlideWithoutADurationLastsATenthOfASecond) {
    RepelWorld r(1.0 / 32);
    r.Request(Slide(1, 0));
    r.B.Frames(1);
    // The missing duration is filled in when the slide starts, so the running slide holds 0.1 and
    // the division by time has a usable value.
    EXPECT_FLOAT_EQ(r.W().GetComponent<CreatureRepelPosition>(r.Monster).ContTime, 0.1f);
    r.B.Frames(3);
    EXPECT_TRUE(r.On<CreatureRepelPosition>());
    r.B.Frames(1);
    EXPECT_FALSE(r.On<CreatureRepelPosition>());
}

TEST(RepelTest, ASecondSlideStartsOverAndDeathOrADashAbandonsIt) {
    RepelWorld r;
    r.Request(Slide(2, 0.2f, 1.4f));
    r.B.Frames(3);
    // The first slide is still under way with 0.24 of extra size, so this request must replace its
    // timer, distance, target and pop together.
    r.Request(Slide(1, 0.2f, 1.4f));
    r.B.Frames(1);
    const auto& slide = r.W().GetComponent<CreatureRepelPosition>(r.Monster);
    EXPECT_FLOAT_EQ(slide.Timer, 0.02f);
    EXPECT_FLOAT_EQ(slide.Distance, 1.0f);
    EXPECT_NEAR(slide.TargetPos.x - r.Pos().x, 0.9f, 1e-5f);  // a tenth of the new way made
    // A fresh pop has grown by 0.4 / 0.1 x 0.02 = 0.08; one carried on from the first slide would
    // stand at 0.32.
    EXPECT_LT(slide.ExtraScale, 0.1f);

    r.W().SetComponentEnabled<InDeadTag>(r.Monster, true);
    // Taken before the frame runs, to show that an abandoned slide makes no last step.
    const float3 at = r.Pos();
    r.B.Frames(1);
    EXPECT_FALSE(r.On<CreatureRepelPosition>());
    EXPECT_FALSE(r.On<InRepelTag>());
    EXPECT_EQ(r.Pos(), at);
}

// A wall whose face is at x = 1.
TEST(RepelTest, ASlideTowardAWallAimsShortOfIt) {
    // The wall is 1 wide and centred on 1.5. It is declared before the battle and so outlives it,
    // which matters because the world is handed only a pointer to its physics.
    battle::test::OneWall wall({1, 20, 1}, {1.5f, 0, 0}, PhysicsLayers::Character);
    auto& physics = wall.Physics;

    RepelWorld r;
    r.W().SetResource(&physics);
    r.Request(Slide(5, 0.2f));
    r.B.Frames(1);
    const auto& slide = r.W().GetComponent<CreatureRepelPosition>(r.Monster);
    // Unhindered, the target would be x = 5. It is cut to 0.3 in front of the wall's face.
    EXPECT_NEAR(slide.TargetPos.x, 0.7f, 1e-4f);
    // The share per step still comes from the requested distance of 5. Worked out from the
    // shortened 0.7 it would be 0.07 instead of a half.
    EXPECT_NEAR(r.Pos().x, 0.7f * 0.5f, 1e-4f);  // 5 / 0.2 x 0.02 = half the way
    // Twenty frames are twice the slide's 0.2 s, so this reads the resting place.
    r.B.Frames(20);
    EXPECT_LT(r.Pos().x, 0.7f + 1e-4f);
    // The pointer is withdrawn while the physics world still exists.
    r.W().SetResource<platform::physics::PhysicsWorld>(nullptr);
}

// Damage has to be handled before knock-back within the frame, or the slide would begin a frame
// later. Its first step covers 1 / 0.1 x 0.02 = 0.2 of a distance of 1, along the y direction
// given by the hit.
TEST(RepelTest, AHitWithAPushSlidesItsTargetInTheSameFrame) {
    RepelWorld r;
    DamageBuffer hit = CombatBattle::Hit(r.B.Hero, 1);
    hit.RepelForward = {0, 1, 0};
    hit.RepelForce = 1;
    hit.RepelTime = 0.1f;
    hit.RepelMaxScale = 1;
    r.B.Queue(r.Monster, hit);
    r.B.Frames(1);
    EXPECT_TRUE(r.On<InRepelTag>());
    EXPECT_NEAR(r.Pos().y, 0.2f, 1e-5f);
}

// ---- size ------------------------------------------------------------------------------------

struct SizeCase {
    const char* Name;
    float Origin;
    float BuffFactor;  // summed over two buffs
    float Before;      // the transform's size before the frame
    // Expected size: base x (1 + factor), not below 0, unless that lies so close to Before that
    // the old size is kept.
    float After;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.Name; }

class ScaleSyncTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScaleSyncTest, SizeFollowsBaseAndBuffsOutsideTheDeadBand) {
    const SizeCase& c = GetParam();
    RepelWorld r;
    r.B.Props(r.Monster).OriginScale = c.Origin;
    r.W().GetComponent<EntityTransform>(r.Monster).Scale = c.Before;
    if (c.BuffFactor != 0) {
        // Two equal halves show that factors are added before they are applied: 1.2 x (1 + 0.25 +
        // 0.25) = 1.8, where multiplying them one after the other would give 1.875.
        BuffCommonData half{};
        half.AddFactor = c.BuffFactor / 2;
        r.B.AddBuff(r.Monster, app::BuffType::CreatureScale, half);
        r.B.AddBuff(r.Monster, app::BuffType::CreatureScale, half);
    }
    r.B.Frames(1);
    EXPECT_NEAR(r.Scale(), c.After, 1e-6f);
}

// A factor of -1.4 would give -0.4 and is held at 0. The last two cases bracket the dead band: a
// difference of 0.005 is left alone and one of 0.02 is applied.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaleSyncTest,
                         ::testing::Values(SizeCase{"BuffedBase", 1.2f, 0.5f, 1.2f, 1.8f},
                                           SizeCase{"BuffsToNothing", 1, -1.4f, 1, 0},
                                           SizeCase{"InsideTheBand", 1, 0, 1.005f, 1.005f},
                                           SizeCase{"OutsideTheBand", 1.02f, 0, 1, 1.02f}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ScaleSyncTest, ItRunsWhileThePauseHoldsAndLeavesNonCreaturesAlone) {
    RepelWorld r;
    auto& w = r.W();
    // This entity is created with just a tag and a transform, without the base size the others are
    // scaled from, so its 3 has to survive.
    const Entity bare = w.CreateEntity(CreatureTag{}, EntityTransform{{}, {}, 3});
    r.B.Global().SetInPause(true);
    r.B.Props(r.Monster).OriginScale = 2;
    r.B.Frames(1);
    EXPECT_FLOAT_EQ(r.Scale(), 2.0f);
    EXPECT_FLOAT_EQ(w.GetComponent<EntityTransform>(bare).Scale, 3.0f);
    // A slide's pop only counts while the slide runs, and nothing slides while paused.
    w.SetComponent(r.Monster, CreatureRepelPosition{{1, 0, 0}, 1, 1.5f, 1, 0.5f, {}, 0.4f});
    r.B.Frames(1);
    EXPECT_FLOAT_EQ(r.Scale(), 2.0f);
    w.SetComponentEnabled<CreatureRepelPosition>(r.Monster, true);
    r.B.Frames(1);
    // The pop is added to the size and not multiplied in: 2 + 0.4, where a factor would give 2.8.
    EXPECT_FLOAT_EQ(r.Scale(), 2.4f);
    EXPECT_EQ(r.Pos(), float3{});
}

}  // namespace
