/*
 * Checks when a buff's lifetime counts as over and what BuffRemoveSystem does then: it queues a
 * Remove, enables the event buffer and zeroes the lifetime. The world holds just the global data,
 * the system and bare buff entities, and the tests set the clock themselves. Nothing here consumes
 * the events, so a queued Remove stays readable over several runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/Buff/BuffRemoveSystem.h"
#include "battle/Buff/BuffTimeProperty.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Global/GlobalData.h"
#include "battle/Global/GlobalInitialized.h"
#include "platform/ecs/World.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

struct RemoveWorld {
    platform::ecs::World W;
    Entity Global;
    BuffRemoveSystem* System = nullptr;

    explicit RemoveWorld(uint32_t workers = 0) {
        W.SetWorkerCount(workers);
        Global = W.CreateEntity(GlobalInitialized{}, GlobalData{});
        System = &W.CreateSystem<BuffRemoveSystem>();
    }
    // The event buffer starts empty and switched off, so finding it enabled shows that the system
    // queued something. With timed false the time component is disabled, which stands for a buff
    // without a duration.
    Entity Buff(float start, float cont, bool timed = true) {
        const Entity b = W.CreateEntity(BuffTimeProperty{start, cont});
        W.SetComponentEnabled<BuffTimeProperty>(b, timed);
        W.AddBuffer<BuffUpdateBuffer>(b);
        W.SetBufferEnabled<BuffUpdateBuffer>(b, false);
        return b;
    }
    // Sets the absolute battle time, so a test can jump to any moment without stepping through
    // frames.
    void Run(float time, bool pause = false) {
        auto& g = W.GetComponent<GlobalData>(Global);
        g.Time = time;
        g.InPause = pause;
        System->Update();
    }
    std::vector<EBuffUpdate> Events(Entity b) {
        std::vector<EBuffUpdate> out;
        for (const BuffUpdateBuffer& e : W.GetBuffer<BuffUpdateBuffer>(b)) out.push_back(e.Value);
        return out;
    }
};

TEST(BuffRemoveSystemTest, TimesOutStrictlyAfterItsLifetimeAndOnce) {
    RemoveWorld w;
    // Binary fractions, so the elapsed time is exact.
    const Entity tie = w.Buff(1.0f, 0.5f);       // elapsed 0.5 at 1.5: not yet
    const Entity over = w.Buff(1.0f, 0.25f);     // elapsed 0.5 > 0.25
    const Entity endless = w.Buff(0, 0.25f, false);  // no duration: never
    const Entity spent = w.Buff(0, 0);           // already queued
    w.Run(1.5f);
    EXPECT_TRUE(w.Events(tie).empty());
    EXPECT_FALSE(w.W.IsBufferEnabled<BuffUpdateBuffer>(tie));
    EXPECT_EQ(w.Events(over), std::vector<EBuffUpdate>{EBuffUpdate::Remove});
    EXPECT_TRUE(w.W.IsBufferEnabled<BuffUpdateBuffer>(over));
    EXPECT_EQ(w.W.GetComponent<BuffTimeProperty>(over).ContTime, 0.0f);
    EXPECT_TRUE(w.Events(endless).empty());
    EXPECT_TRUE(w.Events(spent).empty());

    // 1.5 plus 1/128: the elapsed 0.5078125 is now just over the 0.5 that was a tie before.
    w.Run(1.5078125f);
    EXPECT_EQ(w.Events(tie), std::vector<EBuffUpdate>{EBuffUpdate::Remove});
    EXPECT_EQ(w.Events(over).size(), 1u);  // the zeroed lifetime is not timed out again
}

TEST(BuffRemoveSystemTest, APauseHoldsTheTimeOut) {
    RemoveWorld w;
    const Entity b = w.Buff(0, 0.25f);
    w.Run(10.0f, true);
    EXPECT_TRUE(w.Events(b).empty());
    EXPECT_EQ(w.W.GetComponent<BuffTimeProperty>(b).ContTime, 0.25f);
    // The same time again; only the pause is gone.
    w.Run(10.0f);
    EXPECT_EQ(w.Events(b), std::vector<EBuffUpdate>{EBuffUpdate::Remove});
}

TEST(BuffRemoveSystemTest, WorkersGiveTheSerialResult) {
    std::vector<std::vector<std::byte>> images;
    for (uint32_t workers : {0u, 3u}) {
        RemoveWorld w(workers);
        // Starts of 0 to 6 and lifetimes of 0.5 to 4.5 mix both outcomes at time 4: start 0 with
        // 0.5 is over, start 6 has not begun.
        for (int i = 0; i < 3000; ++i) w.Buff(static_cast<float>(i % 7), 0.5f + static_cast<float>(i % 5));
        w.Run(4.0f);
        images.emplace_back();
        w.W.WriteSnapshot(images.back());
    }
    // Compares the whole world byte by byte, not just the events.
    EXPECT_EQ(images[0], images[1]);
}

}  // namespace
