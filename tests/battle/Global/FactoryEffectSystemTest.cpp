#include <gtest/gtest.h>

#include <set>

#include "battle/Common/XChild.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Effect/EffectProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Global/WriterBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

// Resource 3 of the boot fixture is a looping effect with a template of its own.
constexpr int32_t Spark = 3;

struct EffectBattle : test::WriterBattle {
    EffectBattle() { Boot(); }
    static EffectCreateBuffer Effect(uint32_t uid, Entity parent = Entity::Null(), int32_t resourceId = Spark) {
        EffectCreateBuffer r;
        r.Uid = uid;
        r.ResourceId = resourceId;
        r.Parent = parent;
        return r;
    }
    void Queue(const EffectCreateBuffer& r) { Global().EffectCreateBuffer.Add(r); }
    std::multiset<uint32_t> Effects() {
        std::multiset<uint32_t> uids;
        World().Query<const EffectProperties>().ForEach([&](const EffectProperties& e) { uids.insert(e.Uid); });
        return uids;
    }
    // A creature an effect can hang under.
    Entity Owner(bool dead = false) {
        const Entity e = Creature(app::ECreatureType::Small, dead);
        World().AddBuffer<XChild>(e);
        return e;
    }
};

TEST(FactoryEffectSystemTest, ADelayedEffectAppearsOnceTheClockHasRunItsDelayNeverWhilePaused) {
    platform::engine::LogCapture log;
    EffectBattle b;
    log.Clear();  // the fixture's load logs one missing template on purpose
    b.Global().SetTime(10.0f);
    EffectCreateBuffer delayed = EffectBattle::Effect(4);
    delayed.Delay = 0.5f;
    delayed.CreateTime = 10.0f;
    b.Queue(delayed);
    b.Queue(EffectBattle::Effect(9));  // behind the delayed one, and without a delay

    float before = 0;
    int frames = 0;
    for (; frames < 100 && b.Effects().count(4) == 0; ++frames) {
        before = b.Global().Time();
        b.Frames(1);
        if (frames == 0) {
            EXPECT_EQ(b.Effects(), std::multiset<uint32_t>{9});
        }
    }
    ASSERT_LT(frames, 100);
    EXPECT_LT(before, 10.5f);              // the frame before still waited
    EXPECT_GE(b.Global().Time(), 10.5f);  // the clock read by the factory in the frame it was built
    EXPECT_EQ(b.Global().EffectCreateBuffer.Length(), 0);

    // The delay is long over, but a paused battle keeps every request.
    delayed.Uid = 5;
    delayed.CreateTime = 1.0f;
    b.Queue(delayed);
    b.Queue(EffectBattle::Effect(6));
    b.Global().SetInPause(true);
    b.Frames(3);
    EXPECT_EQ(b.Effects().count(5) + b.Effects().count(6), 0u);
    EXPECT_EQ(b.Global().EffectCreateBuffer.Length(), 2);
    b.Global().SetInPause(false);
    b.Frames(1);
    EXPECT_EQ(b.Effects(), (std::multiset<uint32_t>{4, 5, 6, 9}));
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 0u);
}

TEST(FactoryEffectSystemTest, RequestsOfNoResourceADeadOwnerOrAUidTheOwnerDroppedAreRemovedUnbuilt) {
    platform::engine::LogCapture log;
    EffectBattle b;
    log.Clear();  // the fixture's load logs one missing template on purpose
    const Entity alive = b.Owner();
    const Entity dead = b.Owner(true);
    const Entity thing = b.World().CreateEntity();  // no creature: its death cannot drop anything
    b.World().AddComponent(thing, platform::ecs::EntityTransform{});
    b.World().AddBuffer<XChild>(thing);
    b.World().AddComponent(thing, InDeadTag{});
    auto dropped = b.World().AddBuffer<DestroyEffectChild>(alive);
    dropped.Add({21});
    dropped.Add({0});

    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        for (const EffectCreateBuffer& r :
             {EffectBattle::Effect(11, Entity::Null(), 0), EffectBattle::Effect(12, Entity::Null(), -3),
              EffectBattle::Effect(13, dead), EffectBattle::Effect(14, thing), EffectBattle::Effect(21, alive),
              EffectBattle::Effect(22, alive), EffectBattle::Effect(0, alive)})
            cmd.AppendToBuffer(global, r);
    });
    b.Frames(1);
    EXPECT_TRUE(b.Effects().empty());
    b.Frames(1);
    // A listed uid 0 names no effect, so the anonymous one is built.
    EXPECT_EQ(b.Effects(), (std::multiset<uint32_t>{0, 14, 22}));
    EXPECT_EQ(b.Global().EffectCreateBuffer.Length(), 0);
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 0u);
}

TEST(FactoryEffectSystemTest, ADestroyByUidTakesEveryLiveEffectOfItAndUidZeroNone) {
    platform::engine::LogCapture log;
    EffectBattle b;
    log.Clear();  // the fixture's load logs one missing template on purpose
    for (const uint32_t uid : {7u, 7u, 8u, 0u}) b.Queue(EffectBattle::Effect(uid));
    b.Frames(1);
    ASSERT_EQ(b.Effects(), (std::multiset<uint32_t>{0, 7, 7, 8}));

    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        cmd.AppendToBuffer(global, EffectDestroyBuffer{0});
        cmd.AppendToBuffer(global, EffectDestroyBuffer{3});
    });
    b.Frames(2);
    EXPECT_EQ(b.Effects(), (std::multiset<uint32_t>{0, 7, 7, 8}));
    EXPECT_EQ(b.Global().EffectDestroyBuffer.Length(), 0);

    b.Global().SetInPause(true);  // destruction goes on while paused
    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        cmd.AppendToBuffer(global, EffectDestroyBuffer{7});
    });
    b.Frames(1);  // written in the simulation phase: seen in the next frame
    EXPECT_EQ(b.Effects(), (std::multiset<uint32_t>{0, 7, 7, 8}));
    b.Frames(1);  // found in the initialization phase, destroyed at the end of the same frame
    EXPECT_EQ(b.Effects(), (std::multiset<uint32_t>{0, 8}));
    EXPECT_EQ(b.Global().EntityDestroyBuffer.Length(), 0);
}

}  // namespace
