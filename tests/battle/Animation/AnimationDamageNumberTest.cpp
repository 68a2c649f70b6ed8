/*
 * Follows a damage number through its life frame by frame: it swells to a peak, shrinks back,
 * rises, and is then removed with its glyphs. A number is queued in a global buffer, and the frame
 * that builds it also runs its first animation step, so frame counts include that one. The phases
 * run one after another and are read from the flags IsScaleMax, IsScaleOver and MoveOver. The
 * frame step is chosen per test, because the expected values depend on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/Animation/AnimationDamageNumber.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Effect/EffectBattle.h"

using namespace battle;
using battle::test::EffectBattle;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;

namespace {

struct NumberBattle : EffectBattle {
    explicit NumberBattle(double step = 0.02) { W.Clock.SetFrameStep(step); }

    static DamageNumberCreateBuffer Request(float moveTime, float toScale = 1.5f) {
        DamageNumberCreateBuffer r;
        r.Number = 123;
        r.Position = {1, 2, 0};
        r.MoveTime = moveTime;
        r.MoveSpeed = 3;
        r.ToScale = toScale;
        r.Color = {1, 1, 1, 1};
        return r;
    }
    // Queues the request and runs the frame N that builds and first animates it.
    Entity Make(const DamageNumberCreateBuffer& r) {
        Global().DamageNumberCreateBuffer.Add(r);
        Frames(1);
        // Takes the first number found, so it is the requested one only while no other number is
        // alive.
        return World().Query<const DamageNumberProperties>().First();
    }
    // Glyphs are found by their Parent link. The list is copied out so that a test can still ask
    // about them once the root is gone.
    std::vector<Entity> GlyphsOf(Entity root) {
        std::vector<Entity> out;
        World().Query<const platform::ecs::Parent>().ForEach([&](Entity e, const platform::ecs::Parent& p) {
            if (p.Value == root) out.push_back(e);
        });
        return out;
    }
    float Scale(Entity e) { return World().GetComponent<EntityTransform>(e).Scale; }
    const DamageNumberProperties& Props(Entity e) { return World().GetComponent<DamageNumberProperties>(e); }
};

TEST(AnimationDamageNumberTest, SwellsToItsPeakThenShrinksBackInNineFrames) {
    platform::engine::LogCapture log;
    NumberBattle b(1.0 / 60);
    const Entity root = b.Make(NumberBattle::Request(1));
    ASSERT_FALSE(root.IsNull());
    EXPECT_NEAR(b.Scale(root), 1.745f, 1e-5f);
    b.Frames(1);
    EXPECT_NEAR(b.Scale(root), 2.37f, 1e-5f);
    b.Frames(1);
    EXPECT_FLOAT_EQ(b.Scale(root), 2.62f);
    EXPECT_TRUE(b.Props(root).IsScaleMax);
    for (int32_t k = 1; k <= 8; ++k) {
        b.Frames(1);
        EXPECT_NEAR(b.Scale(root), 2.62f - 0.175f * static_cast<float>(k), 1e-4f) << "shrinking frame " << k;
        EXPECT_FALSE(b.Props(root).IsScaleOver);
    }
    b.Frames(1);
    EXPECT_FLOAT_EQ(b.Scale(root), 1.12f);
    EXPECT_TRUE(b.Props(root).IsScaleOver);
}

TEST(AnimationDamageNumberTest, RisesThenGoesWithItsGlyphsInTheStepAfterItsTimeIsUp) {
    platform::engine::LogCapture log;
    // 1/64 has an exact binary form, so eight steps add up to exactly 0.125 and the comparison
    // with the time limit is not blurred by rounding.
    NumberBattle b(1.0 / 64);  // steps that sum exactly
    const Entity root = b.Make(NumberBattle::Request(0.125f));
    const std::vector<Entity> glyphs = b.GlyphsOf(root);
    ASSERT_EQ(glyphs.size(), 3u);
    while (!b.Props(root).IsScaleOver) b.Frames(1);
    // The height is noted only now because the rise begins after the scaling is over.
    const float y0 = b.World().GetComponent<EntityTransform>(root).Position.y;
    const float rise = 8 * 3 / 64.0f;  // eight rising frames at speed 3
    b.Frames(8);
    EXPECT_FLOAT_EQ(b.World().GetComponent<EntityTransform>(root).Position.y, y0 + rise);
    EXPECT_FALSE(b.Props(root).MoveOver);
    b.Frames(1);  // finds the time used up
    EXPECT_TRUE(b.Props(root).MoveOver);
    // At 8/64 the time equals the limit and the number still moved; at 9/64 it is past it, so that
    // frame sets the flag and leaves the position alone.
    EXPECT_FLOAT_EQ(b.Props(root).CurMoveTime, 9 / 64.0f);
    EXPECT_FLOAT_EQ(b.World().GetComponent<EntityTransform>(root).Position.y, y0 + rise);
    for (const Entity g : glyphs) EXPECT_TRUE(b.World().Exists(g));
    // The flag is set in one step and acted on in the next, so root and glyphs live one frame
    // longer than the rise.
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(root));
    for (const Entity g : glyphs) EXPECT_FALSE(b.World().Exists(g));
}

TEST(AnimationDamageNumberTest, WithNoRiseTimeTheFirstRisingStepEndsIt) {
    platform::engine::LogCapture log;
    NumberBattle b;
    // With a limit of 0 the first rising step, 0.02 s, is already past it, so the number never
    // leaves its height.
    const Entity root = b.Make(NumberBattle::Request(0));
    while (!b.Props(root).IsScaleOver) b.Frames(1);
    const float y0 = b.World().GetComponent<EntityTransform>(root).Position.y;
    b.Frames(1);
    EXPECT_TRUE(b.Props(root).MoveOver);
    EXPECT_FLOAT_EQ(b.World().GetComponent<EntityTransform>(root).Position.y, y0);
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(root));
    EXPECT_EQ(b.Glyphs(), 0);
}

TEST(AnimationDamageNumberTest, ARootWithoutGlyphsOnlyQueuesItself) {
    platform::engine::LogCapture log;
    EffectBattle b(true);
    // Made by hand with the rise already over, so the only thing left to happen is its removal.
    DamageNumberProperties done;
    done.MoveOver = true;
    const Entity root = b.World().CreateEntity(done, EntityTransform{});
    b.Frames(1);
    // The probe's list holds the root alone: no empty glyph entry was queued beside it.
    EXPECT_EQ(b.Probe->Seen, (std::vector<Entity>{root}));
    EXPECT_FALSE(b.World().Exists(root));
}

TEST(AnimationDamageNumberTest, NumbersFreezeWhilePaused) {
    platform::engine::LogCapture log;
    NumberBattle b;
    const Entity root = b.Make(NumberBattle::Request(0));
    const float scale = b.Scale(root);
    const DamageNumberProperties before = b.Props(root);
    b.Global().SetInPause(true);
    // Running, the number is finished within the 20 frames used below, so 100 frames without a
    // change can only come from the pause.
    b.Frames(100);
    EXPECT_FLOAT_EQ(b.Scale(root), scale);
    EXPECT_EQ(b.Props(root).IsScaleMax, before.IsScaleMax);
    EXPECT_EQ(b.Props(root).IsScaleOver, before.IsScaleOver);
    b.Global().SetInPause(false);
    b.Frames(20);
    EXPECT_FALSE(b.World().Exists(root));
}

}  // namespace
