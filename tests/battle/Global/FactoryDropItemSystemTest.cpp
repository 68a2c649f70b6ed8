/*
 * Follows drop requests from the global queue to item entities, and exp and gold events from their
 * own queues through the shared random generator into that same drop queue. An event handled in
 * one frame leaves a drop request, which becomes an item in the next. Plain requests carry a tag
 * in DynamicParam2 that their items keep, so the tests can tell which were served. For the events
 * a test copies the generator's state before the frame, steps the copy itself and compares the
 * state, the amounts and the running totals.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/DropItem/DropItemProperties.h"
#include "battle/Global/FactoryDropItemSystem.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/NumericCast.h"
#include "tests/battle/Global/WriterBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::LogLevel;

namespace {

struct DropBattle : test::WriterBattle {
    DropBattle() {
        // 1004 and 1006 are the ids that the dynamic cases below drop; without their rows the
        // queued requests could not be built in the following frame.
        app::TableDatabase::SetHotTableText("DropItem", "id\tScale\n1\t1\n2\t1\n1004\t1\n1006\t1\n");
        Boot();
    }
    // Drop requests tagged in DynamicParam2, so the test can tell which ones were served.
    static DropItemCreateBuffer Drop(int32_t id, int32_t tag, int32_t count = 1) {
        DropItemCreateBuffer r;
        r.DropItemId = id;
        r.Count = count;
        r.DynamicParam2 = tag;
        return r;
    }
    // A request for several items shows its tag once per item, which a plain set would hide.
    std::multiset<int32_t> Served() {
        std::multiset<int32_t> tags;
        World().Query<const DropItemProperties>().ForEach([&](const DropItemProperties& d) { tags.insert(d.DynamicParam2); });
        return tags;
    }
    // A state of the shared generator from which the test foresees the draws.
    app::RandomSeed Seed(uint32_t state) {
        *Global().Random = app::RandomSeed{state, Global().Random->Uid};
        // Returned by value: the caller steps a copy, while the battle's own generator stays at
        // the given state.
        return *Global().Random;
    }
};

TEST(FactoryDropItemSystemTest, ElevenRequestsWithAnIdAFrameNewestFirstIdZeroUncounted) {
    platform::engine::LogCapture log;
    DropBattle b;
    log.Clear();  // the fixture's load logs one missing template on purpose
    // Oldest first: 15 with an id (tags 1 to 15), three without one among them.
    std::vector<DropItemCreateBuffer> queue;
    // The queue becomes 1, 2, -2, 3 and so on to 8, -8, then up to 13, -13, 14, 15. A negative tag
    // marks a request without an id.
    for (int32_t tag = 1; tag <= 15; ++tag) {
        queue.push_back(DropBattle::Drop(1 + tag % 2, tag));
        if (tag == 2 || tag == 8 || tag == 13) queue.push_back(DropBattle::Drop(0, -tag));
    }
    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        for (const auto& r : queue) cmd.AppendToBuffer(global, r);
    });
    b.Frames(1);
    EXPECT_TRUE(b.Served().empty());
    b.Frames(1);
    // Taken from the newest end, tags 15 down to 5 use up the eleven; -13 and -8 are met on the
    // way and go without counting. Left over are 1, 2, -2, 3, 4, hence five requests with -2 at
    // index 2.
    EXPECT_EQ(b.Served(), (std::multiset<int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // The four oldest wait, with the request without an id that stood among them.
    auto waiting = b.Global().DropItemCreateBuffer;
    ASSERT_EQ(waiting.Length(), 5);
    EXPECT_EQ(waiting[2].DynamicParam2, -2);
    b.Frames(1);
    EXPECT_EQ(b.Served().size(), 15u);
    EXPECT_EQ(b.Global().DropItemCreateBuffer.Length(), 0);
    // A request with id 0 is removed silently, unlike one whose id has no row.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST(FactoryDropItemSystemTest, ARequestMakesCountItemsAndAnUnknownIdIsLogged) {
    platform::engine::LogCapture log;
    DropBattle b;
    log.Clear();  // the fixture's load logs one missing template on purpose
    b.Global().DropItemCreateBuffer.Add(DropBattle::Drop(1, 3, 3));
    // A count of 0 or below makes no item, and the request still leaves the queue.
    b.Global().DropItemCreateBuffer.Add(DropBattle::Drop(2, 4, 0));
    b.Global().DropItemCreateBuffer.Add(DropBattle::Drop(2, 5, -2));
    b.Global().DropItemCreateBuffer.Add(DropBattle::Drop(55, 6));
    b.Frames(1);
    EXPECT_EQ(b.Served(), (std::multiset<int32_t>{3, 3, 3}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CreateDropItem Error, 找不到配置, DropItem:55"));
    EXPECT_EQ(b.Global().DropItemCreateBuffer.Length(), 0);
}

TEST(FactoryDropItemSystemTest, TiersByAmount) {
    // The upper bound belongs to its tier, and the inputs sit on both sides of each border: 50 exp
    // is still 1006, 51 is already 1007.
    const std::pair<int32_t, int32_t> exp[] = {{0, 1006},   {50, 1006},   {51, 1007},  {200, 1007}, {201, 1008},
                                               {500, 1008}, {501, 1009}, {1000, 1009}, {1001, 1010}};
    for (const auto& [amount, id] : exp) EXPECT_EQ(FactoryDropItemSystem::GetExpDropItemId(amount), id) << amount;
    // Gold has much lower borders than exp: 5, 20, 50 and 100.
    const std::pair<int32_t, int32_t> gold[] = {{1, 1001}, {5, 1001},  {6, 1002},  {20, 1002},
                                                {21, 1003}, {50, 1003}, {51, 1004}, {100, 1004}, {101, 1005}};
    for (const auto& [amount, id] : gold) EXPECT_EQ(FactoryDropItemSystem::GetGoldDropItemId(amount), id) << amount;
}

// The dynamic drops for fixed states of the shared generator: r1 decides, r2 sizes.
struct DynamicCase {
    const char* Name;
    bool Gold;
    float Avg;
    float Extra;         // the wanted amount: the curve is empty
    // The total already dropped before the event; the more it exceeds the wanted amount, the
    // smaller the base becomes.
    int32_t Dropped;
    float Prob;
    float Lo, Hi;        // the amount's range; Hi 0: no drop
    int32_t DropId;
    int32_t Draws;       // generator steps taken
};

TEST(FactoryDropItemSystemTest, DynamicDropsFollowTheWantedCurveForFixedGeneratorStates) {
    // The base is Avg * (1 + h) with h = (wanted - dropped) / 100; with nothing wanted or dropped
    // h counts as 1. 300 wanted and 200 dropped give h 1 and base 20, so exp lies between 0.75 and
    // 1.25 times that, 15 to 25. With 500 dropped h is -2 and the base -10, so nothing drops. Gold
    // of average 50 has base 100 but ends at 100, not at 125.
    const DynamicCase cases[] = {
        {"exp, nothing wanted or dropped: h 1, base 20", false, 10, 0, 0, 1, 15, 25, 1006, 2},
        {"exp, 300 wanted, 200 dropped: h 1, base 20", false, 10, 300, 200, 1, 15, 25, 1006, 2},
        {"exp, 300 wanted, 500 dropped: base -10, r2 still drawn", false, 10, 300, 500, 1, 0, 0, 0, 2},
        {"exp, chance 0: one draw", false, 10, 0, 0, 0, 0, 0, 0, 1},
        {"gold, base 100", true, 50, 0, 0, 1, 75, 100, 1004, 2},
        {"gold, base below 0: no r2", true, 50, 300, 500, 1, 0, 0, 0, 1},
    };
    // Chances of 1 and 0 take r1 out of the outcome, so each case must hold for whatever r2 these
    // states yield.
    for (const uint32_t state : {1u, 0x12345678u, 0xDEADBEEFu, 0x7FFFFFFFu}) {
        for (const DynamicCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << ", state " << state);
            platform::engine::LogCapture log;
            DropBattle b;
    log.Clear();  // the fixture's load logs one missing template on purpose
            GlobalAspect g = b.Global();
            g.SetMissionTime(0);
            if (c.Gold) {
                g.DynamicGoldData->WantGold.clear();
                g.SetAvgGold(c.Avg);
                g.SetExtraGold(c.Extra);
                g.SetTotalDropGold(c.Dropped);
                g.DynamicGoldDropEvents.Add({{1, 2, 0}, c.Prob, 1});
            } else {
                g.DynamicExpData->WantExp.clear();
                g.SetAvgExp(c.Avg);
                g.SetExtraExp(c.Extra);
                g.SetTotalDropExp(c.Dropped);
                g.DynamicExpDropEvents.Add({{1, 2, 0}, c.Prob, 1});
            }
            // Taken directly before the frame: any draw between this copy and the factory's own
            // would put the foreseen state off.
            app::RandomSeed foresee = b.Seed(state);
            b.Frames(1);
            g = b.Global();
            for (int32_t i = 0; i < c.Draws; ++i) foresee.Step();
            // Comparing the raw state catches a missing or surplus draw even where the drop itself
            // looks right; such a draw would shift every later result of the shared generator.
            EXPECT_EQ(g.Random->Value, foresee.Value);
            // The event is used up in each case, also when it leads to no drop.
            EXPECT_EQ(g.DynamicExpDropEvents.Length() + g.DynamicGoldDropEvents.Length(), 0);
            const int32_t total = c.Gold ? g.TotalDropGold() : g.TotalDropExp();
            if (c.Hi == 0) {
                EXPECT_EQ(g.DropItemCreateBuffer.Length(), 0);
                EXPECT_EQ(total, c.Dropped);
                continue;
            }
            ASSERT_EQ(g.DropItemCreateBuffer.Length(), 1);  // queued for the next frame
            const DropItemCreateBuffer d = g.DropItemCreateBuffer[0];
            EXPECT_GE(d.DynamicParam1, c.Lo);
            EXPECT_LT(d.DynamicParam1, c.Hi);
            // Each range lies inside a single tier, 15 to 25 below the exp border of 50 and 75 to
            // 100 within gold's 51 to 100, so the id does not depend on r2.
            EXPECT_EQ(d.DropItemId, c.DropId);
            EXPECT_EQ(d.Count, 1);
            EXPECT_FLOAT_EQ(d.RandomRange, 0.5f);
            EXPECT_EQ(d.FromCreatureType, app::ECreatureType::None);
            EXPECT_EQ(d.Pos, (platform::engine::float3{1, 2, 0}));
            // The total grows when the event is handled, a frame before the item exists.
            EXPECT_EQ(total, c.Dropped + d.DynamicParam1);
            b.Frames(1);
            EXPECT_EQ(b.Served().size(), 1u);  // built in the next frame
        }
    }
}

TEST(FactoryDropItemSystemTest, EachDynamicDropCountsAtOnceForTheNextEventAndTheMissionSecondTruncates) {
    platform::engine::LogCapture log;
    DropBattle b;
    log.Clear();  // the fixture's load logs one missing template on purpose
    GlobalAspect g = b.Global();
    // Second 1 wants 300; second 2 would want 1000 and size the drops far larger.
    g.DynamicExpData->WantExp = {1000, 300, 1000};
    // Truncation picks index 1. Rounding would pick the 1000 at index 2, giving h 8 and base 90
    // where h 1 and base 20 are due.
    g.SetMissionTime(1.99f);
    g.SetAvgExp(10);
    g.SetExtraExp(0);
    g.SetTotalDropExp(200);
    g.DynamicExpDropEvents.Add({{0, 0, 0}, 1, 1});
    g.DynamicExpDropEvents.Add({{0, 0, 0}, 1, 1});
    app::RandomSeed foresee = b.Seed(0xC0FFEEu);
    b.Frames(1);
    g = b.Global();
    ASSERT_EQ(g.DropItemCreateBuffer.Length(), 2);
    int32_t dropped = 200;
    for (int32_t k = 0; k < 2; ++k) {
        foresee.Step();  // r1
        // The first event has h 1 and base 20. Had it dropped 20, the second would see 220
        // dropped, h 0.8 and base 18; without the update both would use base 20.
        const float h = (300.0f - static_cast<float>(dropped)) / 100;
        const float base = 10 * (1 + h);
        const float r2 = foresee.NextFloat();
        // Runs from 0.75 to 1.25 times the base: with base 20 and r2 0.5 the amount is 15 + 10 *
        // 0.5 = 20.
        const int32_t amount = platform::engine::SaturatingCast<int32_t>(0.75f * base + (1.25f * base - 0.75f * base) * r2);
        EXPECT_EQ(g.DropItemCreateBuffer[k].DynamicParam1, amount) << k;
        dropped += amount;
    }
    EXPECT_EQ(g.TotalDropExp(), dropped);
}

}  // namespace
