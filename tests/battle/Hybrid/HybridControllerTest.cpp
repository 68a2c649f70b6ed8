// The view controller on its own scene object, without a battle.
#include "battle/Hybrid/HybridController.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

using namespace battle;
using platform::engine::Color;

namespace {

// A hit flash fades toward the resting tint by the fraction clamp(4 dt, 0, 1) of what is left:
// a long frame lands on the resting tint, and a channel above 1 is reached, not cut at 1.
TEST(HybridController, TheHitFlashFadesByTheClampedFraction) {
    struct Case {
        float Dt;
        Color Rest;
        Color Expected;
        float ExpectedOpacity;
    };
    const Case cases[] = {
        {0.02f, {0.2f, 0.4f, 0.6f, 1}, {0.936f, 0.952f, 0.968f, 1}, 0.92f},
        {0.3f, {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}, -0.2f},
        {0.02f, {2, 0.5f, 0, 1}, {1.08f, 0.96f, 0.92f, 1}, 0.92f},
        {0.3f, {2, 0.5f, 0, 1}, {2, 0.5f, 0, 1}, -0.2f},
    };
    for (const Case& c : cases) {
        platform::engine::Engine engine;
        auto& view = engine.CreateObject("view").AddComponent<HybridController>();
        view.Init(HybridType::Monster, 0);
        view.SetColor(c.Rest, 0);
        view.OnHit();
        EXPECT_EQ(view.PrevOpacity(), 1);
        view.UpdateColor(c.Dt);
        const Color got = view.PrevColor();
        EXPECT_NEAR(got.r, c.Expected.r, 1e-6f) << c.Dt;
        EXPECT_NEAR(got.g, c.Expected.g, 1e-6f) << c.Dt;
        EXPECT_NEAR(got.b, c.Expected.b, 1e-6f) << c.Dt;
        EXPECT_NEAR(got.a, c.Expected.a, 1e-6f) << c.Dt;
        // The opacity steps by 4 dt unclamped and may end the frame below the resting one.
        EXPECT_NEAR(view.PrevOpacity(), c.ExpectedOpacity, 1e-6f) << c.Dt;
    }
}

}  // namespace
