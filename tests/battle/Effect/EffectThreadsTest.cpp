/*
 * Compares the destruction queues of two identical battles, one run with no workers and one with
 * four. Endings feeds a crowd of effects and damage numbers, lets them end by delay, by book and
 * by uid, and returns what the probe saw in each frame. The comparison covers the order within a
 * frame, not just the set of entities.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/Common/XChild.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Effect/EffectBattle.h"

using namespace battle;
using battle::test::EffectBattle;
using platform::ecs::Entity;

namespace {

// The frames' destruction queues, frame by frame, for a crowd of effects and numbers that end at
// many different times: more than one job batch of each kind.
std::vector<std::vector<Entity>> Endings(uint32_t workers) {
    EffectBattle b(true);
    b.World().SetWorkerCount(workers);
    b.AddFlipBook(100, 8, 30);
    const Entity owner = b.World().CreateEntity(platform::ecs::EntityTransform{});
    b.World().AddBuffer<XChild>(owner);
    b.World().AddBuffer<DestroyEffectChild>(owner);
    b.World().SetBufferEnabled<DestroyEffectChild>(owner, false);
    GlobalAspect g = b.Global();
    // All requests are queued before the first frame, so they are built together. Delays run from
    // 0 to 0.72 s; a one-shot with delay 0 keeps its 5 s and outlasts the 120 frames.
    for (int32_t i = 0; i < 3000; ++i) {
        EffectCreateBuffer e = EffectBattle::Effect(i % 4 == 0 ? 100 : EffectBattle::OneShot,
                                                    0.02f * static_cast<float>(i % 37), static_cast<uint32_t>(i + 1));
        if (i % 5 == 0) e.Parent = owner;
        g.EffectCreateBuffer.Add(e);
    }
    for (int32_t i = 0; i < 1500; ++i) {
        DamageNumberCreateBuffer n;
        n.Number = i;
        n.MoveTime = 0.01f * static_cast<float>(i % 29);
        n.ToScale = 1;
        g.DamageNumberCreateBuffer.Add(n);
    }
    std::vector<std::vector<Entity>> out;
    for (int32_t f = 0; f < 120; ++f) {
        if (f == 3) {
            auto list = b.World().GetBuffer<DestroyEffectChild>(owner);
            // Only effects with i % 5 == 0 are the owner's children, so uid 36 (i = 35) can match
            // while uid 8 (i = 7) cannot.
            for (uint32_t u = 1; u <= 3000; u += 7) list.Add({u});
            b.World().SetBufferEnabled<DestroyEffectChild>(owner, true);
        }
        b.Frames(1);
        out.push_back(b.Probe->Seen);
    }
    return out;
}

TEST(EffectThreadsTest, EndingsDoNotDependOnTheWorkerCount) {
    platform::engine::LogCapture log;
    const auto serial = Endings(0);
    size_t ended = 0;
    for (const auto& frame : serial) ended += frame.size();
    // Keeps two nearly empty runs from passing as equal.
    EXPECT_GT(ended, 3000u);
    EXPECT_EQ(Endings(4), serial);
}

}  // namespace
