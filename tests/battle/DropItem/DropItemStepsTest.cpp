// The per-item rules of the hop and the flight, and the idle item's reach, expiry and magnet in a
// real battle world.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Utility/MathHelper.h"
#include "battle/DropItem/DropItemBornSystem.h"
#include "battle/DropItem/DropItemFlySystem.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Player/PickupMagnetTag.h"
#include "battle/Player/PlayerMapItemInfo.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/DropItem/LootWorld.h"

namespace battle::test {
namespace {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

TEST(DropItemHop, AtSixtyFramesASecondAnItemTurnsIdleAtTheEndOfItsTwentyFourthUpdate) {
    DropItemBornTag born;
    float3 pos{1, 2, 3};
    app::RandomSeed random = app::RandomSeed::FromIndex(7);
    // The copy repeats the item's own draws, so the order matters: the first number sets the hop's
    // width and the second its side.
    app::RandomSeed copy = random;
    const float u1 = copy.NextFloat();
    const float u2 = copy.NextFloat();
    int updates = 0;
    bool idle = false;
    while (!idle && updates < 100) {
        idle = DropItemBornSystem::Step(born, pos, random, 1.0f / 60);
        ++updates;
        // The first update only chooses width, side and starting angle. The width lies between 0.4
        // and 0.6, and a second draw below 0.5 sends the item to the right.
        if (updates == 1) {
            EXPECT_FLOAT_EQ(born.LRDist, 0.4f + 0.2f * u1);
            EXPECT_EQ(born.ToRight, 100 * u2 < 50);
            EXPECT_EQ(pos, (float3{1, 2, 3})) << "the set-up update does not move";
            EXPECT_EQ(born.CurrAngle, born.ToRight ? 270.0f : 90.0f);
        }
    }
    // 24 updates of 1/60 s make 0.4 s for the whole hop, with the set-up update included.
    EXPECT_EQ(updates, 24);
    EXPECT_EQ(pos.z, 3);
    // Two hops to one side, the second half as wide: about 1.5 widths of the first, give or take
    // the overshoot of each hop's last step.
    const float side = born.ToRight ? 1.0f : -1.0f;
    // Multiplying by the side makes a hop to the left count as positive too. The expected distance
    // is between 0.6 and 0.9, depending on the width drawn.
    EXPECT_NEAR((pos.x - 1) * side, 1.5f * (0.4f + 0.2f * u1), 0.1f);
}

TEST(DropItemHop, PausedItemsDoNotHop) {
    LootWorld b;
    b.Spawn();
    b.Drop(ExpOrb, {6, 0, 0});
    // Two frames put the item into its hop before the pause starts, so there is a movement to hold
    // still.
    b.Frames(2);
    const Entity item = b.Items().at(0);
    b.Global().SetInPause(true);
    // Copied by value, so the later frames cannot change what is compared against.
    const DropItemBornTag before = b.World().GetComponent<DropItemBornTag>(item);
    const float3 at = b.World().GetComponent<EntityTransform>(item).Position;
    b.Frames(3);
    EXPECT_EQ(b.World().GetComponent<DropItemBornTag>(item).AngleCount, before.AngleCount);
    const float3 now = b.World().GetComponent<EntityTransform>(item).Position;
    EXPECT_EQ(now.x, at.x);
    EXPECT_EQ(now.y, at.y);  // z is draw depth, kept up to date by the depth system
}

TEST(DropItemFlight, TheAwayPhaseTheTurnTheCapAndTheArrival) {
    // Fly and Pos are the state before one step, After and PosAfter the state expected after it.
    // The hero stands at the origin in every case.
    struct Case {
        const char* Name;
        DropItemFlyTag Fly;
        float3 Pos;
        float Acceleration;
        bool Arrives;
        DropItemFlyTag After;
        float3 PosAfter;
    };
    const float dt = 0.5f;
    // The tag's values are speed, homing flag and time spent. In the capped case the item moves 14
    // x 0.5 = 7, from 20 to 13; the time becomes 1.5, and 14 + 4 x 1.5 = 20 is cut to 15.
    const Case cases[] = {
        {"away: move with the speed as it stands, then slow by a x time spent", {4, false, 0}, {2, 0, 0}, 2, false,
         {4 - 2 * 0.5f, false, 0.5f}, {4, 0, 0}},
        {"no speed left: the homing phase starts with time reset", {0, false, 3}, {2, 0, 0}, 2, false,
         {0, true, 0}, {2, 0, 0}},
        {"standing on the hero: no move, the position stays valid", {4, false, 0}, {0, 0, 0}, 2, false,
         {3, false, 0.5f}, {0, 0, 0}},
        {"homing: move with last speed, then speed up by a x time spent", {2, true, 0}, {3, 0, 0}, 4, false,
         {4, true, 0.5f}, {2, 0, 0}},
        {"homing speed is capped at 15", {14, true, 1}, {20, 0, 0}, 4, false, {15, true, 1.5f}, {13, 0, 0}},
        {"arrival is inclusive at 0.5 units", {9, true, 0}, {0, 0.5f, 0}, 4, true, {9, true, 0}, {0, 0.5f, 0}},
        {"passing the hero while moving away does not arrive", {1, false, 0}, {0, 0.1f, 0}, 0, false,
         {1, false, 0.5f}, {0, 0.6f, 0}},
    };
    for (const Case& c : cases) {
        // The step changes tag and position in place, so it works on copies of the constant case.
        DropItemFlyTag fly = c.Fly;
        float3 pos = c.Pos;
        EXPECT_EQ(DropItemFlySystem::Step(fly, pos, {0, 0, 0}, c.Acceleration, dt), c.Arrives) << c.Name;
        EXPECT_FLOAT_EQ(fly.Speed, c.After.Speed) << c.Name;
        EXPECT_EQ(fly.BackAniFlag, c.After.BackAniFlag) << c.Name;
        EXPECT_FLOAT_EQ(fly.TimeSpent, c.After.TimeSpent) << c.Name;
        EXPECT_NEAR(pos.x, c.PosAfter.x, 1e-5f) << c.Name;
        EXPECT_NEAR(pos.y, c.PosAfter.y, 1e-5f) << c.Name;
        // An item exactly on the hero has no direction to move in, and normalising a zero vector
        // could give NaN.
        EXPECT_TRUE(std::isfinite(pos.x) && std::isfinite(pos.y)) << c.Name;
    }
}

// Runs until the item of `id` is idle; returns it.
Entity IdleItem(LootWorld& b, int32_t id, float3 at) {
    // Drops the item, finds it by id while it is still hopping, and runs up to 40 frames until it
    // is idle. If none is found the entity stays null and the wait is skipped, so callers should
    // check the result.
    b.Drop(id, at);
    b.Frames(1);
    Entity item;
    for (Entity e : b.Items())
        if (b.World().GetComponent<DropItemProperties>(e).Id == id && b.Is(e, 0)) item = e;
    for (int i = 0; i < 40 && !item.IsNull() && !b.Is(item, 1); ++i) b.Frames(1);
    return item;
}

TEST(DropItemIdle, ReachIsStrictAtOnePointTwoForItemsThatCannotBeMagnetised) {
    struct Case {
        float Distance;
        bool Flies;
    } cases[] = {{1.1f, true}, {1.19f, true}, {1.21f, false}, {1.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Distance);
        // A new world for each distance, because an item that was reached is used up.
        LootWorld b;
        b.Spawn();
        const Entity item = IdleItem(b, Heart, {8, 0, 0});
        ASSERT_TRUE(b.Is(item, 1));
        const float3 at = b.World().GetComponent<EntityTransform>(item).Position;
        // The hero is placed to the left of where the item really landed, since the hop has moved
        // it away from its drop point.
        b.World().GetComponent<EntityTransform>(b.Hero).Position = at - float3{c.Distance, 0, 0};
        b.Frames(3);
        // Within three frames a close item may already have arrived and been destroyed, so a
        // missing item also counts as having flown.
        if (c.Flies)
            EXPECT_TRUE(b.Is(item, 2) || !b.World().Exists(item));
        else
            EXPECT_TRUE(b.Is(item, 1));
    }
}

TEST(DropItemIdle, AnAutoFlyItemFliesFromAnywhere) {
    LootWorld b;
    b.Spawn();
    b.Drop(SelfFlying, {40, 0, 0});
    b.Frames(1);
    const Entity item = b.Items().at(0);
    // Ends as soon as the hop is over; the extra frame after it gives the idle rules time to start
    // the flight.
    for (int i = 0; i < 40 && b.Is(item, 0); ++i) b.Frames(1);
    b.Frames(1);
    EXPECT_TRUE(b.Is(item, 2));
}

TEST(DropItemIdle, AnExpiredMapItemTakesItsNearestArrowEntryWithIt) {
    LootWorld b;
    b.Spawn();
    auto& w = b.World();
    // Another map entry of the same id far away, then the item's own one from the factory.
    w.GetBuffer<PlayerMapItemInfo>(b.Hero).Add({{MapMarker, {-30, 0, 0}, 0}});
    const Entity item = IdleItem(b, MapMarker, {20, 0, 0});
    ASSERT_FALSE(item.IsNull());
    // One entry was added by hand and the other by the factory for the new item. They share an id,
    // so only the distance can tell them apart.
    ASSERT_EQ(w.GetBuffer<PlayerMapItemInfo>(b.Hero).Length(), 2);
    for (int i = 0; i < 80 && w.Exists(item); ++i) b.Frames(1);
    EXPECT_FALSE(w.Exists(item));
    auto entries = w.GetBuffer<PlayerMapItemInfo>(b.Hero);
    ASSERT_EQ(entries.Length(), 1);
    // The entry at -30 is the one left, so the expired item took the entry near its own place at
    // 20.
    EXPECT_EQ(entries[0].Value.Pos, (float3{-30, 0, 0}));
    EXPECT_TRUE(b.Heard.empty()) << "no event for an expiry";
}

TEST(DropItemIdle, AnItemWithoutMapLevelExpiresAfterItsDelayAndLeavesTheEntriesAlone) {
    LootWorld b;
    b.Spawn();
    auto& w = b.World();
    // An entry with the item's own id at its drop point: it would be the one to go if expiry also
    // cleared entries for items without a map level.
    w.GetBuffer<PlayerMapItemInfo>(b.Hero).Add({{Fading, {20, 0, 0}, 0}});
    const Entity item = IdleItem(b, Fading, {20, 0, 0});
    // Read while the item still exists, because the component goes with it.
    const float created = w.GetComponent<DropItemIdleTag>(item).CreateTime;
    for (int i = 0; i < 80 && w.Exists(item); ++i) b.Frames(1);
    EXPECT_FALSE(w.Exists(item));
    // The item has lasted at least its delay of one second, measured on the battle's own clock.
    EXPECT_GE(b.Global().Time() - created, 1.0f);
    EXPECT_EQ(w.GetBuffer<PlayerMapItemInfo>(b.Hero).Length(), 1);
}

TEST(DropItemIdle, AMagnetPulseGathersTheMagnetisableIdleItemsWithinItsRadiusOnce) {
    LootWorld b;
    b.Spawn();
    const Entity orb = IdleItem(b, ExpOrb, {30, 0, 0});
    const Entity heart = IdleItem(b, Heart, {-30, 0, 0});
    const Entity far = IdleItem(b, GoldCoin, {0, 80, 0});
    // All three have to be idle before the pulse, since it gathers only idle items and happens
    // once.
    ASSERT_TRUE(b.Is(orb, 1) && b.Is(heart, 1) && b.Is(far, 1));
    auto& w = b.World();
    // The radius of 50 covers the orb and the heart, both dropped 30 out, but not the coin at 80.
    w.SetComponent(b.Hero, PickupMagnetTag{-50});
    w.SetComponentEnabled<PickupMagnetTag>(b.Hero, true);
    b.Frames(1);
    // Switched off again within the same frame, so one pulse cannot gather items that turn idle
    // later.
    EXPECT_FALSE(w.IsComponentEnabled<PickupMagnetTag>(b.Hero));
    EXPECT_TRUE(b.Is(orb, 2)) << "a negative radius gathers like its absolute value";
    // Within the radius but not magnetisable, so the heart stays where it is.
    EXPECT_TRUE(b.Is(heart, 1));
    EXPECT_TRUE(b.Is(far, 1));
}

}  // namespace
}  // namespace battle::test
