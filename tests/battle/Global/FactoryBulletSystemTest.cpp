/*
 * Checks that queued bullet requests all become bullet entities in one frame, that requests which
 * cannot be built leave the queue as well, and that the number of live bullets has a ceiling. The
 * tests put shots of the Hero into the global BulletCreateBuffer, run frames and count the live
 * bullets by id. The log capture is declared before the battle, so it already listens during boot
 * and is still there when the battle is torn down.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Global/FactoryBulletSystem.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Global/WriterBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

struct BulletBattle : test::WriterBattle {
    BulletBattle() {
        // Resource 3 is a looping template of the boot fixture.
        app::TableDatabase::SetHotTableText("Bullet", "id\tResourceId\tScale\n1\t3\t1\n2\t3\t1\n");
        // Boot comes after the table text, so that rows 1 and 2 are in place before the battle
        // runs its first frame.
        Boot();
        MakeCreature(Hero, app::ECreatureType::Character);
    }
    // The Hero is the parent of each shot made here; a test that needs another shooter overwrites
    // ParentCreature afterwards.
    BulletCreateBuffer Shot(int32_t bulletId, float x) const {
        BulletCreateBuffer r;
        r.BulletId = bulletId;
        r.ParentCreature = Hero;
        r.ShootPos = {x, 0, 0};
        r.Direction = {0, 1, 0};
        return r;
    }
    // A multiset keeps duplicates, so bullets of the same id are counted, while the order of the
    // query does not matter.
    std::multiset<int32_t> Bullets() {
        std::multiset<int32_t> ids;
        World().Query<const BulletProperties>().ForEach([&](const BulletProperties& b) { ids.insert(b.BulletId); });
        return ids;
    }
};

TEST(FactoryBulletSystemTest, TenRequestsOfAFrameAreAllBuiltInTheNextAlsoWhilePaused) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        platform::engine::LogCapture log;
        BulletBattle b;
        b.Global().SetInPause(paused);
        b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
            // 1 + i % 2 alternates between the ids, so i from 0 to 9 gives five bullets of id 1
            // and five of id 2.
            for (int32_t i = 0; i < 10; ++i) cmd.AppendToBuffer(global, b.Shot(1 + i % 2, static_cast<float>(i)));
        });
        b.Frames(1);
        EXPECT_TRUE(b.Bullets().empty());
        EXPECT_EQ(b.Global().BulletCreateBuffer.Length(), 10);
        b.Frames(1);
        EXPECT_EQ(b.Bullets(), (std::multiset<int32_t>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
        EXPECT_EQ(b.Global().BulletCreateBuffer.Length(), 0);
    }
}

TEST(FactoryBulletSystemTest, AnUnknownBulletOrAGoneShooterBuildsNothingAndLeavesTheQueue) {
    platform::engine::LogCapture log;
    BulletBattle b;
    const Entity gone = b.Creature();
    // The handle in gone outlives its entity, so the request below names a shooter that no longer
    // exists.
    b.World().DestroyEntity(gone);
    BulletCreateBuffer orphan = b.Shot(1, 0);
    orphan.ParentCreature = gone;
    b.Global().BulletCreateBuffer.Add(b.Shot(77, 0));
    b.Global().BulletCreateBuffer.Add(orphan);
    // A valid shot shares the frame with two that fail: a failure must neither stay in the queue
    // nor take this one with it.
    b.Global().BulletCreateBuffer.Add(b.Shot(2, 0));
    b.Frames(1);
    EXPECT_EQ(b.Bullets(), std::multiset<int32_t>{2});
    EXPECT_EQ(b.Global().BulletCreateBuffer.Length(), 0);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "BulletId:77"));
}

}  // namespace

namespace {

// rfind with position 0 can match only at the very start, so this counts the messages beginning
// with the prefix, whatever number follows it.
int CountDrops(const platform::engine::LogCapture& log) {
    int n = 0;
    for (const std::string& t : log.Texts(platform::engine::LogLevel::Error))
        n += t.rfind("bullet requests dropped: ", 0) == 0 ? 1 : 0;
    return n;
}

// The last guard against runaway content: requests past the live cap are dropped, and said at
// most once a second of battle time.
TEST(FactoryBulletSystemTest, BulletsPastTheLiveCapAreDroppedAndSaidOnceASecond) {
    platform::engine::LogCapture log;
    BulletBattle b;
    b.W.Clock.SetFrameStep(0.3);
    constexpr int32_t cap = FactoryBulletSystem::MaxLiveBullets;
    // Five requests are too many, yet they yield one message together. The modulo keeps the start
    // positions between 0 and 49 however large the cap is.
    for (int32_t i = 0; i < cap + 5; ++i) b.Global().BulletCreateBuffer.Add(b.Shot(1, static_cast<float>(i % 50)));
    b.Frames(1);
    EXPECT_EQ(b.World().Query<const BulletProperties>().Count(), cap);
    EXPECT_EQ(b.Global().BulletCreateBuffer.Length(), 0);
    EXPECT_EQ(CountDrops(log), 1);
    // At 0.3 seconds a frame the drops of frames 1 to 3 fall within a second of the first message
    // and stay silent; frame 4 speaks at 1.2, and frame 8 at 2.4.
    for (int frame = 1; frame <= 8; ++frame) {
        b.Global().BulletCreateBuffer.Add(b.Shot(2, 0));
        b.Frames(1);
    }
    EXPECT_EQ(b.World().Query<const BulletProperties>().Count(), cap);
    // 2.4 seconds of drops: said when they began and after 1.2 and 2.4 seconds.
    EXPECT_EQ(CountDrops(log), 3);
}

}  // namespace
