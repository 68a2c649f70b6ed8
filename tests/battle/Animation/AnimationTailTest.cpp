/*
 * Checks the trail an entity leaves behind: how often it asks for a piece, what the request holds
 * and when the trail ends. A request put in the global buffer during one frame is built into an
 * effect in the next, so the buffer length after a frame tells what that frame's update asked for.
 * The built pieces are recognised by their follow component, which targets the tailed entity.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/Animation/AnimationFollowComponent.h"
#include "battle/Animation/AnimationTailComponent.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Animation/AnimationBattle.h"

using namespace battle;
using battle::test::AngleZ;
using battle::test::AnimationBattle;
using battle::test::TurnZ;
using platform::ecs::Entity;

namespace {

struct TailBattle : AnimationBattle {
    using AnimationBattle::AnimationBattle;
    Entity Caster;
    // Position, rotation, speed, scale and caster all get distinct values, so a request that took
    // one from the wrong place would be noticed.
    Entity MakeTailed(float interval, int32_t total) {
        Caster = MakeTarget({9, 9, 0});
        const Entity e = MakeTarget({3, 4, 0}, TurnZ(45));
        World().AddComponent(e, AnimationTailComponent{Looping, 0, total, interval, 0, 7, {1, 2, 0}, 1.5f, Caster});
        return e;
    }
    // '1' for each frame whose update asked for a piece, '0' otherwise.
    std::string Run(int32_t frames) {
        std::string out;
        for (int32_t i = 0; i < frames; ++i) {
            Frames(1);
            // This relies on the next frame emptying the buffer; requests left in it would raise
            // the digits above 1.
            out += std::to_string(Global().EffectCreateBuffer.Length());
        }
        return out;
    }
};

struct TailCase {
    const char* Name;
    double Step;
    float Interval;
    int32_t Total;
    const char* Requests;  // per frame
    bool EnabledAfter;
};

class TailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(TailTest, EmitsOnePieceEachInterval) {
    const TailCase& c = GetParam();
    platform::engine::LogCapture log;
    TailBattle b(c.Step);
    const Entity tailed = b.MakeTailed(c.Interval, c.Total);
    EXPECT_EQ(b.Run(static_cast<int32_t>(std::string(c.Requests).size())), c.Requests);
    EXPECT_EQ(b.World().IsComponentEnabled<AnimationTailComponent>(tailed), c.EnabledAfter);
}

// The timer restarts from zero after a piece and drops the excess. With steps of 0.02 s and an
// interval of 0.05 s it passes at 0.06, in the third frame, and again three frames later; carrying
// over the 0.01 would bring later pieces forward. An interval of 0.001 s fits twenty times into a
// step and still gives one piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, TailTest,
    ::testing::Values(TailCase{"EveryThirdUpdate", 0.02, 0.05f, 10, "001001001", true},
                      TailCase{"EveryFourthUpdate", 0.03, 0.1f, 10, "00010001", true},
                      TailCase{"AtMostOnePerFrame", 0.02, 0.001f, 10, "11111", true},
                      // The update after the third piece disables the trail for good.
                      TailCase{"StopsAfterTheTotal", 0.02, 0.001f, 3, "111000", false}),
    [](const ::testing::TestParamInfo<TailCase>& i) { return std::string(i.param.Name); });

TEST(TailTest, PieceStartsAtTheStartAndFollowsTheTailedEntity) {
    platform::engine::LogCapture log;
    TailBattle b;
    const Entity tailed = b.MakeTailed(0.001f, 1);
    b.Frames(1);
    ASSERT_EQ(b.Global().EffectCreateBuffer.Length(), 1);
    const EffectCreateBuffer r = b.Global().EffectCreateBuffer[0];
    EXPECT_EQ(r.ResourceId, AnimationBattle::Looping);
    EXPECT_EQ(r.Caster, b.Caster);
    EXPECT_EQ(r.Uid, 0u);
    EXPECT_EQ(r.Delay, 0);
    EXPECT_TRUE(r.Parent.IsNull());
    // The position is the start given in the component, not the tailed entity's own (3, 4), while
    // the rotation of 45 degrees comes from the entity.
    EXPECT_FLOAT_EQ(r.Pos.x, 1);
    EXPECT_FLOAT_EQ(r.Pos.y, 2);
    EXPECT_NEAR(AngleZ(r.Rotation), 45, 1e-3f);
    EXPECT_FLOAT_EQ(r.Scale, 1.5f);
    EXPECT_TRUE(r.FollowData.Enable);
    EXPECT_EQ(r.FollowData.FollowEntity, tailed);
    EXPECT_FLOAT_EQ(r.FollowData.FollowSpeed, 7);
    EXPECT_FALSE(r.MoveData.Enable || r.RotateData.Enable || r.StretchData.Enable || r.ScaleAni.Enable);
    b.Frames(1);  // built, and chasing in its first frame
    int32_t pieces = 0;
    b.World().Query<const AnimationFollowComponent>().ForEach([&](const AnimationFollowComponent& f) {
        pieces += f.Target == tailed;
    });
    // With a total of 1 the second frame adds no request, so exactly one follower can exist.
    EXPECT_EQ(pieces, 1);
}

TEST(TailTest, DestroyedTailedEntityStopsTheTrail) {
    platform::engine::LogCapture log;
    TailBattle b;
    // A total of 10 is far from reached, so only the destruction can end the trail.
    const Entity tailed = b.MakeTailed(0.001f, 10);
    b.Frames(2);
    b.World().DestroyEntity(tailed);
    b.Frames(1);  // builds the second piece; both pieces end with this frame
    EXPECT_EQ(b.Global().EffectCreateBuffer.Length(), 0);
    EXPECT_EQ(b.World().Query<const AnimationFollowComponent>().Count(), 0);
}

}  // namespace
