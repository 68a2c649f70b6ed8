/*
 * Checks how a bullet splits into others: the split puts one create request per child into the
 * global BulletCreateBuffer and finishes the bullet, and the next frame builds the children. Some
 * tests read the queue right after the split, where order, direction and offset show; others count
 * living bullets after more frames, where the limits on repeated splitting show. The bullet rows
 * come from small tables handed to the battle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Bullet/BulletSplit.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// Standing bullets that split at once: 50 a fan of three 30 degrees apart, 51 a fan of two 20
// apart, 52 a row of three 1 apart, 53 a row of two, 54 a fan of three rows of two, 55 a fan of
// two of itself (a chain without end), 56 a fan of two of 50, 57 a fan of three after 0.05 s of
// flight at 5.
constexpr std::string_view kRows =
    "id\tResourceId\tScale\tVelocity\tSplitTime\tSplitCount\tSplitAngle\tSplitBulletId\tHorizCount\tHorizDist\n"
    "50\t3\t1\t0\t0\t3\t30\t0\t0\t0\n"
    "51\t3\t1\t0\t0\t2\t20\t0\t0\t0\n"
    "52\t3\t1\t0\t0\t0\t0\t0\t3\t1\n"
    "53\t3\t1\t0\t0\t0\t0\t0\t2\t1\n"
    "54\t3\t1\t0\t0\t3\t30\t0\t2\t1\n"
    "55\t3\t1\t0\t0\t2\t90\t55\t0\t0\n"
    "56\t3\t1\t0\t0\t2\t20\t50\t0\t0\n"
    "57\t3\t1\t5\t0.05\t3\t30\t0\t0\t0\n";

// A queued create request cut down to the values compared. DisableSplit is what ends a chain: a
// child queued with it is built without a BulletSplit component.
struct Child {
    int32_t Id;
    float Angle;  // compass angle of its direction
    float X, Y;
    bool DisableSplit;
};

// Counts clockwise from +y: +x is 90, and 30 degrees to the left reads 330, not -30.
float Compass(float3 d) {
    const float a = app::MathHelper::Forward2Angle(d);
    return std::round(a * 1000) / 1000;
}

// Copies the requests in queue order. Call it before the next frame, which builds the children
// from the queue.
std::vector<Child> Queued(test::BulletBattle& b) {
    std::vector<Child> out;
    auto queue = b.Global().BulletCreateBuffer;
    for (int32_t i = 0; i < queue.Length(); ++i)
        out.push_back({queue[i].BulletId, Compass(queue[i].Direction), queue[i].ShootPos.x, queue[i].ShootPos.y,
                       queue[i].DisableSplit});
    return out;
}

TEST(BulletSplitSystemTest, FansRowsAndRowsOfFansGoOutInTheirOrder) {
    struct Case {
        int32_t Id;
        std::vector<Child> Expected;
    };
    // An odd fan sends the middle first, then the positive and the negative side: 0, 30, 330. An
    // even one has no middle and starts half a step out: 20 apart gives 10 and 350. Rows follow
    // the same pattern with offsets, but three begin with -1 after the middle while two begin with
    // +0.5. A SplitBulletId of 0 repeats the bullet's own row with splitting disabled; row 56
    // names 50, whose bullets may split again.
    const std::vector<Case> cases = {
        {50, {{50, 0, 0, 0, true}, {50, 30, 0, 0, true}, {50, 330, 0, 0, true}}},
        {51, {{51, 10, 0, 0, true}, {51, 350, 0, 0, true}}},
        {52, {{52, 0, 0, 0, true}, {52, 0, -1, 0, true}, {52, 0, 1, 0, true}}},
        {53, {{53, 0, 0.5f, 0, true}, {53, 0, -0.5f, 0, true}}},
        {56, {{50, 10, 0, 0, false}, {50, 350, 0, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        platform::engine::LogCapture log;
        test::BulletBattle b(kRows);
        // Emptied before the shot, so that afterwards the queue holds the children alone.
        b.Global().BulletCreateBuffer.Clear();
        const Entity e = b.HeroShot(c.Id, {0, 0, 0});
        ASSERT_FALSE(e.IsNull());
        // These rows have a SplitTime of 0, so the split is already over when HeroShot returns.
        // Splitting finishes the bullet without making it explode.
        EXPECT_TRUE(b.Finished(e));
        EXPECT_FALSE(b.Bombing(e));
        const std::vector<Child> got = Queued(b);
        ASSERT_EQ(got.size(), c.Expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].Id, c.Expected[i].Id);
            EXPECT_NEAR(got[i].Angle, c.Expected[i].Angle, 1e-3f);
            EXPECT_NEAR(got[i].X, c.Expected[i].X, 1e-5f);
            EXPECT_NEAR(got[i].Y, c.Expected[i].Y, 1e-5f);
            EXPECT_EQ(got[i].DisableSplit, c.Expected[i].DisableSplit);
        }
        // Only errors that mention a bullet fail the test; others in the log are let through.
        for (const std::string& t : log.Texts(platform::engine::LogLevel::Error))
            if (t.find("Bullet") != std::string::npos) ADD_FAILURE() << t;
    }
}

TEST(BulletSplitSystemTest, ARowOfAFanFollowsEveryFanDirectionWithTheBulletsOwnId) {
    platform::engine::LogCapture log;
    test::BulletBattle b(kRows);
    const Entity e = b.HeroShot(54, {0, 0, 0});
    ASSERT_FALSE(e.IsNull());
    const std::vector<Child> got = Queued(b);
    ASSERT_EQ(got.size(), 6u);
    // Three fan directions times a row of two make six children, both of a pair queued before the
    // next direction.
    const float angles[] = {0, 0, 30, 30, 330, 330};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Id, 54);
        EXPECT_TRUE(got[i].DisableSplit);
        EXPECT_NEAR(got[i].Angle, angles[i], 1e-3f);
        // Each pair stands half a unit either side of its direction.
        EXPECT_NEAR(std::hypot(got[i].X, got[i].Y), 0.5f, 1e-5f);
    }
}

TEST(BulletSplitSystemTest, ChildrenAreBuiltNextFrameWhereTheBulletSplitAndNeverSplitAgain) {
    platform::engine::LogCapture log;
    test::BulletBattle b(kRows);
    const Entity e = b.HeroShot(57, {0, 0, 0});
    // The shot itself accounts for one frame, so this one brings the flight to 0.04 s, still short
    // of the row's 0.05.
    b.Frames(1);
    EXPECT_FALSE(b.Finished(e));
    b.Frames(1);  // 0.06 s flown: splits
    ASSERT_TRUE(b.Finished(e));
    const float3 at = b.Pos(e);
    b.Frames(1);
    int32_t children = 0;
    b.World().Query<const BulletProperties>().ForEach([&](Entity c, const BulletProperties& p) {
        // The split bullet shares the id 57 with its children and can still be in the world, so it
        // is left out by entity.
        if (c == e || p.BulletId != 57) return;
        ++children;
        EXPECT_FALSE(b.World().HasComponent<BulletSplit>(c));
        EXPECT_FALSE(p.AllowSkillEndAction);
        EXPECT_EQ(p.MasterCreature, b.Hero);
        EXPECT_EQ(p.AtkValue.Atk, 10);
        EXPECT_NEAR(p.ShootPos.x, at.x, 1e-5f);
        EXPECT_NEAR(p.ShootPos.y, at.y, 1e-5f);
    });
    EXPECT_EQ(children, 3);
}

TEST(BulletSplitSystemTest, ABulletAboutToExplodeOrPausedDoesNotSplit) {
    platform::engine::LogCapture log;
    test::BulletBattle b(kRows);
    BulletCreateBuffer r;
    r.BulletId = 57;
    r.ParentCreature = b.Hero;
    r.Direction = {0, 1, 0};
    const Entity e = b.Shoot(r);
    b.Global().SetInPause(true);
    // Three running frames would be 0.06 s, past the 0.05 s split time, so the pause alone holds
    // the split back.
    b.Frames(3);
    EXPECT_FALSE(b.Finished(e));
    b.Global().SetInPause(false);
    b.Frames(1);
    // The tag goes on before the second running frame, the one in which the bullet of the previous
    // test split. Clearing the queue as well means a request found afterwards can only come from
    // that frame.
    b.World().SetComponentEnabled<BulletBombTag>(e, true);
    b.Global().BulletCreateBuffer.Clear();
    b.Frames(1);
    EXPECT_EQ(b.Global().BulletCreateBuffer.Length(), 0);
}

// The live bullets of a row, and how many of them are still to split.
std::pair<int32_t, int32_t> Live(test::BulletBattle& b, int32_t id) {
    int32_t live = 0;
    int32_t splitting = 0;
    b.World().Query<const BulletProperties>().ForEach([&](Entity c, const BulletProperties& p) {
        // A bullet that has split is finished but may still exist as an entity, so it must not
        // count as live.
        if (p.BulletId != id || b.Finished(c)) return;
        ++live;
        splitting += b.World().HasComponent<BulletSplit>(c) ? 1 : 0;
    });
    return {live, splitting};
}

TEST(BulletSplitSystemTest, AFanThatNamesItselfSplitsOnceAndStaysBoundedFor30Seconds) {
    platform::engine::LogCapture log;
    test::BulletBattle b(kRows);
    // At 0.1 s a frame, the ten frames run per pass below make one second.
    b.W.Clock.SetFrameStep(0.1);
    b.HeroShot(55, {0, 0, 0});
    for (int second = 0; second < 30; ++second) {
        b.Frames(10);
        // The first split queues two copies that cannot split, so the count stays at 2. If the
        // copies kept their split, it would double with each generation.
        EXPECT_EQ(Live(b, 55), (std::pair<int32_t, int32_t>{2, 0})) << second;
    }
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning,
                             "bullet rows that make one another's bullets in a cycle: 55;"));
}

// Five different rows, each a fan of two of the next; the last a fan of two copies of itself.
constexpr std::string_view kChainRows =
    "id\tResourceId\tScale\tVelocity\tSplitTime\tSplitCount\tSplitAngle\tSplitBulletId\n"
    "60\t3\t1\t0\t0\t2\t20\t61\n"
    "61\t3\t1\t0\t0\t2\t20\t62\n"
    "62\t3\t1\t0\t0\t2\t20\t63\n"
    "63\t3\t1\t0\t0\t2\t20\t64\n"
    "64\t3\t1\t0\t0\t2\t20\t0\n";

TEST(BulletSplitSystemTest, AChainOfFiveDifferentSplitRowsSplitsFiveTimes) {
    platform::engine::LogCapture log;
    test::BulletBattle b(kChainRows);
    b.HeroShot(60, {0, 0, 0});
    // Children are built a frame after their parent splits, so the five generations need several
    // frames; 20 leave room to spare.
    b.Frames(20);
    // Each split row must be used up: one 60 gives two 61, four 62, eight 63 and sixteen 64, and
    // those sixteen split once more into 32.
    for (const int32_t id : {60, 61, 62, 63}) EXPECT_EQ(Live(b, id).first, 0) << id;
    // The fifth split made 32 copies of the last row, which never split again.
    EXPECT_EQ(Live(b, 64), (std::pair<int32_t, int32_t>{32, 0}));
    // Row 64 makes copies of itself through a SplitBulletId of 0, which does not count as a cycle,
    // unlike row 55 naming its own id.
    EXPECT_FALSE(log.Contains(platform::engine::LogLevel::Warning, "in a cycle"));
}

}  // namespace
