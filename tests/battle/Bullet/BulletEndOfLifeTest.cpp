#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

// Bullet kind 1 flying up, shot for `owner`.
BulletCreateBuffer OwnedBy(Entity owner) {
    BulletCreateBuffer r;
    r.BulletId = 1;
    r.ParentCreature = owner;
    r.Direction = {0, 1, 0};
    return r;
}

TEST(BulletEndOfLifeTest, AFinishedBulletIsGoneAtTheEndOfItsSecondNextFrameAlsoWhilePaused) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        platform::engine::LogCapture log;
        test::BulletBattle b;
        const Entity e = b.Shoot(1);
        b.Global().SetInPause(paused);
        b.World().SetComponentEnabled<BulletDestroyTag>(e, true);  // finished before frame N's late phase
        b.Frames(1);                                              // N
        EXPECT_EQ(b.World().GetComponent<BulletDestroyTag>(e).FrameCounter, 1);
        b.Frames(1);  // N + 1
        ASSERT_TRUE(b.World().Exists(e));
        EXPECT_TRUE(b.Finished(e));
        b.Frames(1);  // N + 2
        EXPECT_FALSE(b.World().Exists(e));
    }
}

TEST(BulletEndOfLifeTest, ABulletWhoseOwnerIsDestroyedIsFinishedInTheNextFrameAndGoneTwoLater) {
    platform::engine::LogCapture log;
    test::BulletBattle b;
    const Entity owner = b.Creature();
    const BulletCreateBuffer r = OwnedBy(owner);
    const Entity e = b.Shoot(r);
    ASSERT_FALSE(e.IsNull());
    b.Frames(1);
    EXPECT_FALSE(b.Finished(e));  // a live owner keeps it

    b.World().DestroyEntity(owner);  // gone at the end of frame N
    b.Frames(1);                     // N + 1
    EXPECT_TRUE(b.Finished(e));
    b.Frames(2);  // N + 3 ends with it gone
    EXPECT_FALSE(b.World().Exists(e));
}

TEST(BulletEndOfLifeTest, APausedBattleFinishesNoBulletOfAGoneOwner) {
    platform::engine::LogCapture log;
    test::BulletBattle b;
    const Entity owner = b.Creature();
    const BulletCreateBuffer r = OwnedBy(owner);
    const Entity e = b.Shoot(r);
    ASSERT_FALSE(e.IsNull());
    b.World().DestroyEntity(owner);
    b.Global().SetInPause(true);
    b.Frames(3);
    EXPECT_TRUE(b.World().Exists(e));
    EXPECT_FALSE(b.Finished(e));
    b.Global().SetInPause(false);
    b.Frames(1);
    EXPECT_TRUE(b.Finished(e));
}

// The mover checks the owners of the bullets it visits, the owner check all the others: each is
// finished in the frame after its owner went, and a finished bullet is not moved any more.
TEST(BulletEndOfLifeTest, EveryBulletOfAGoneOwnerIsFinishedWhetherOrNotTheMoverVisitsIt) {
    platform::engine::LogCapture log;
    test::BulletBattle b;
    const Entity owner = b.Creature();
    const BulletCreateBuffer r = OwnedBy(owner);
    const Entity flying = b.Shoot(r);
    const Entity unmoved = b.Shoot(r);  // without a generator the mover leaves it out
    const Entity kept = b.Shoot(1);     // the hero's
    ASSERT_FALSE(flying.IsNull() || unmoved.IsNull() || kept.IsNull());
    ASSERT_TRUE(b.World().RemoveComponent<app::RandomSeed>(unmoved));
    b.Frames(1);
    EXPECT_FALSE(b.Finished(flying));
    EXPECT_FALSE(b.Finished(unmoved));

    b.World().DestroyEntity(owner);  // gone at the end of frame N
    const auto at = b.Pos(flying);
    const auto keptAt = b.Pos(kept);
    b.Frames(1);  // N + 1
    EXPECT_TRUE(b.Finished(flying));
    EXPECT_TRUE(b.Finished(unmoved));
    EXPECT_FALSE(b.Finished(kept));
    EXPECT_EQ(b.Pos(flying).x, at.x);
    EXPECT_EQ(b.Pos(flying).y, at.y);
    EXPECT_NE(b.Pos(kept).y, keptAt.y);  // the others fly on
}

}  // namespace
