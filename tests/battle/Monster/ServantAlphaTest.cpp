/*
 * Checks how a servant turns transparent as it comes close to its master. The first test calls the
 * fade formula directly; the others make a master and servants in a battle, place a servant, run
 * one frame and read its ServantAlpha. The id a servant is made with selects its fade settings,
 * and its order names the master as parent. The cases cover the curve, the situations where the
 * last value has to stay, and equal results with and without worker threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/Monster/ServantAlpha.h"
#include "battle/Monster/ServantAlphaSystem.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Monster/MonsterBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

using test::MonsterBattle;

constexpr float3 kMasterAt{10, 10, 0};

struct CurveCase {
    float KeepDist, Dist, PerDist, PerValue, Alpha;
};

// The loss is (KeepDist - Dist) / PerDist * PerValue, taken from 1. With 3, 1, 1 and 0.25 that is
// two steps of 0.25, so 0.5; with 0.5 per step nothing would be left and the floor of 0.2 holds.
// At KeepDist or beyond the alpha is 1.
TEST(ServantAlphaTest, TheCurveFadesByStepsDownToItsFloor) {
    const CurveCase cases[] = {
        {3, 3, 1, 0.25f, 1},     {3, 5, 1, 0.25f, 1},    {3, 2, 1, 0.25f, 0.75f}, {3, 1, 1, 0.25f, 0.5f},
        {3, 0, 1, 0.25f, 0.25f}, {3, 1, 1, 0.5f, 0.2f},  {3, 2.5f, 0.5f, 0.1f, 0.9f},
        {3, 1, 0, 0.25f, 0.2f},  // no step: anything inside is at the floor
    };
    for (const CurveCase& c : cases) {
        const float a =
            ServantAlphaSystem::CalcServantAlpha(c.KeepDist, {c.Dist, 0, 0}, {0, 0, 0}, c.PerDist, c.PerValue);
        EXPECT_NEAR(a, c.Alpha, 1e-5f) << c.KeepDist << " " << c.Dist << " " << c.PerDist << " " << c.PerValue;
    }
    // The distance counts all three coordinates.
    EXPECT_NEAR(ServantAlphaSystem::CalcServantAlpha(3, {0, 0, 2}, {0, 0, 0}, 1, 0.25f), 0.75f, 1e-5f);
    // Neither a step nor a loss per step: no value.
    EXPECT_TRUE(std::isnan(ServantAlphaSystem::CalcServantAlpha(3, {1, 0, 0}, {0, 0, 0}, 0, 0)));
}

Entity MakeMaster(MonsterBattle& b) {
    MonsterBattle::Order order;
    order.Id = 18;
    order.Pos = kMasterAt;
    order.Team = ETeamId::Player;
    const Entity m = b.MakeOne(order);
    b.Frames(1);
    return m;
}

Entity MakeServant(MonsterBattle& b, int32_t id, Entity master, float dist) {
    MonsterBattle::Order order;
    order.Id = id;
    order.Pos = kMasterAt + float3{dist, 0, 0};
    order.Team = ETeamId::Player;
    order.Parent = master;
    return b.MakeOne(order);
}

// One frame with the servant `dist` to the right of where its master stands.
float AlphaAt(MonsterBattle& b, Entity servant, float dist) {
    auto& t = b.World().GetComponent<platform::ecs::EntityTransform>(servant);
    // Both coordinates are set again before the frame, so movement in an earlier frame cannot add
    // to the distance.
    t.Position.x = kMasterAt.x + dist;
    t.Position.y = kMasterAt.y;
    b.Frames(1);
    return b.World().GetComponent<ServantAlpha>(servant).Value;
}

struct RowCase {
    const char* Name;
    int32_t Row;
    std::vector<std::pair<float, float>> DistAlpha;
};

TEST(ServantAlphaTest, FollowingServantsFadeNearTheirMasterByTheirRow) {
    platform::engine::LogCapture log;
    // Steps are not rounded to whole numbers: at 0.01 the first row loses 2.99 * 0.25 = 0.7475 and
    // keeps 0.2525.
    const RowCase cases[] = {
        {"follow", 890, {{5, 1}, {3, 1}, {2, 0.75f}, {1, 0.5f}, {0.01f, 0.2525f}}},
        {"steep", 891, {{3, 1}, {2, 0.5f}, {1, 0.2f}}},
        {"guard", 892, {{3, 1}, {1, 0.5f}}},
        {"no step", 893, {{4, 1}, {2, 0.2f}}},
    };
    for (const RowCase& c : cases) {
        MonsterBattle b;
        const Entity master = MakeMaster(b);
        const Entity s = MakeServant(b, c.Row, master, 6);
        ASSERT_FALSE(s.IsNull()) << c.Name;
        for (const auto& [dist, alpha] : c.DistAlpha) EXPECT_NEAR(AlphaAt(b, s, dist), alpha, 1e-4f) << c.Name << dist;
    }
}

TEST(ServantAlphaTest, AServantKeepsItsAlphaWithoutAFadeItCanUse) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    const Entity master = MakeMaster(b);
    auto& w = b.World();
    const Entity direct = MakeServant(b, 14, master, 0.5f);
    const Entity noValue = MakeServant(b, 894, master, 6);
    const Entity orphan = MakeServant(b, 890, master, 6);
    const Entity paused = MakeServant(b, 890, master, 6);
    ASSERT_FALSE(direct.IsNull() || noValue.IsNull() || orphan.IsNull() || paused.IsNull());
    // Read before the servant is moved, since its starting value is what must survive.
    const float madeWith = w.GetComponent<ServantAlpha>(direct).Value;

    // A Direct servant keeps what it was made with, however close.
    EXPECT_EQ(AlphaAt(b, direct, 0), madeWith);
    // Both fade parameters 0: the last value stays.
    EXPECT_EQ(AlphaAt(b, noValue, 6), 1.0f);
    EXPECT_EQ(AlphaAt(b, noValue, 1), 1.0f);

    // Paused: nothing changes.
    EXPECT_EQ(AlphaAt(b, paused, 6), 1.0f);
    b.Global().SetInPause(true);
    EXPECT_EQ(AlphaAt(b, paused, 1), 1.0f);
    // The servant still stands at distance 1, so the first running frame catches up with the fade:
    // 1 - 2 * 0.25 = 0.5.
    b.Global().SetInPause(false);
    EXPECT_NEAR(AlphaAt(b, paused, 1), 0.5f, 1e-4f);

    // The master gone: the last value stays.
    EXPECT_NEAR(AlphaAt(b, orphan, 2), 0.75f, 1e-4f);
    // The alpha is 0.75 at this point, a value that neither distance 0 nor distance 6 would give,
    // so any new calculation after the master is gone would show.
    w.DestroyEntity(master);
    EXPECT_NEAR(AlphaAt(b, orphan, 0), 0.75f, 1e-4f);
    EXPECT_NEAR(AlphaAt(b, orphan, 6), 0.75f, 1e-4f);
}

std::vector<float> PlayFaders(uint32_t workers) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    b.World().SetWorkerCount(workers);
    const Entity master = MakeMaster(b);
    std::vector<Entity> servants;
    // Three servants for each of the rows 890 to 893, from almost on top of the master to 3.3 to
    // his right, so the mix has both faded and opaque ones at the start.
    for (int i = 0; i < 12; ++i) {
        MonsterBattle::Order order;
        order.Id = 890 + i % 4;
        order.Pos = kMasterAt + float3{0.3f * static_cast<float>(i), 0.2f, 0};
        order.Team = ETeamId::Player;
        order.Parent = master;
        b.Make(order);
    }
    b.Frames(20);
    std::vector<float> out;
    b.World().Query<const ServantAlpha>().ForEach([&](const ServantAlpha& a) { out.push_back(a.Value); });
    return out;
}

TEST(ServantAlphaTest, TheSameFadeOnAnyNumberOfWorkers) {
    const auto serial = PlayFaders(0);
    // Without the count, two empty results would pass as equal. The comparison below is exact, in
    // both the values and their order.
    EXPECT_EQ(serial.size(), 12u);
    EXPECT_EQ(serial, PlayFaders(3));
}

}  // namespace
