#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

// A flying bullet's timers are counted down by the hit test, every other bullet's by the interval
// system: each list must lose exactly one frame's time a frame, whichever of the two walks it.
TEST(BulletHitTimersTest, EveryBulletsTimersLoseOneFrameAFrameWhetherOrNotTheHitTestVisitsIt) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        platform::engine::LogCapture log;
        test::BulletBattle b;
        struct Case {
            std::string Name;
            Entity Bullet;
        };
        std::vector<Case> cases;
        for (const char* name : {"flying", "exploding", "finished", "exploding and finished", "without a generator"})
            cases.push_back({name, b.Shoot(1, {1, 2, 0})});
        auto& w = b.World();
        w.SetComponentEnabled<BulletBombTag>(cases[1].Bullet, true);
        w.SetComponentEnabled<BulletDestroyTag>(cases[2].Bullet, true);
        w.SetComponentEnabled<BulletBombTag>(cases[3].Bullet, true);
        w.SetComponentEnabled<BulletDestroyTag>(cases[3].Bullet, true);
        ASSERT_TRUE(w.RemoveComponent<app::RandomSeed>(cases[4].Bullet));
        // Entries for entities nothing can hit again: only the count-down changes them.
        const Entity gone = w.CreateEntity();
        const Entity other = w.CreateEntity();
        for (const Case& c : cases) {
            auto hits = w.GetBuffer<BulletHitCreature>(c.Bullet);
            hits.Clear();
            hits.Add({gone, 1000.0f});
            hits.Add({other, 0.5f * b.Dt()});  // runs out in the coming frame
        }
        b.Global().SetInPause(paused);
        const float dt = b.Dt();
        b.Frames(1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            ASSERT_TRUE(w.Exists(c.Bullet));
            auto hits = w.GetBuffer<BulletHitCreature>(c.Bullet);
            if (paused) {
                ASSERT_EQ(hits.Length(), 2);
                EXPECT_EQ(hits[0].Timer, 1000.0f);
                EXPECT_EQ(hits[1].Timer, 0.5f * dt);
                continue;
            }
            ASSERT_EQ(hits.Length(), 1);
            EXPECT_EQ(hits[0].Value, gone);
            EXPECT_EQ(hits[0].Timer, 1000.0f - dt);
        }
    }
}

}  // namespace
