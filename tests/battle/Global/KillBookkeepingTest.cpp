/*
 * Boots a battle, queues monster deaths or sets boss counts on its global record, runs frames, and
 * reads back the kill counts, the boss count and bar, the spawn points, the entities tied to them
 * and the end of the mission. Queued deaths do nothing until a frame runs, so each check comes
 * after Frames. The state is shared through the battle's world and its global record. The two
 * mission tests boot the battle themselves, because their table text has to be set before the
 * first frame reads it.
 */
#include <gtest/gtest.h>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/DropItem/DropItemFlyTag.h"
#include "battle/DropItem/DropItemIdleTag.h"
#include "battle/Monster/MonsterDestroyBySpawnPointId.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootedBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

namespace {

using app::ECollisionType;
using app::ECreatureType;

// Boots in its constructor, so a test can queue deaths at once; a test that must replace table
// text first uses BootedBattle directly.
struct KillBattle : test::BootedBattle {
    KillBattle() : BootedBattle(1, test::KeepHeroEvents) { Boot(); }
    // Appends the event and nothing more; the counts change in the next frame. Spawn point 0 is
    // passed by the tests that make no point of their own.
    void Die(int32_t spawnPoint, ECreatureType type, int32_t monsterId,
             ECollisionType collision = ECollisionType::Dynamic_All) {
        Global().MonsterDieEvent.Add({spawnPoint, collision, type, monsterId});
    }
    // Both counts start at the same value, so a later difference between them shows which one a
    // death has lowered.
    Entity SpawnPoint(int32_t id, int32_t alive, bool finished) {
        const Entity e = World().CreateEntity();
        SpawnMonsterProperties p;
        p.Id = id;
        p.AliveCount = alive;
        p.DynamicAliveCount = alive;
        p.RefreshFinished = finished;
        p.StartTime = 1e9f;  // never due: the spawner leaves the counts to the bookkeeping
        World().AddComponent(e, std::move(p));
        return e;
    }
    // Both tags are added in every case and then switched, so a living dependent carries them
    // disabled and its death shows as EnterDieTag becoming enabled.
    Entity Dependent(int32_t spawnPointId, bool dying = false, bool dead = false) {
        auto& w = World();
        const Entity e = w.CreateEntity();
        w.AddComponent(e, MonsterDestroyBySpawnPointId{spawnPointId});
        w.AddComponent(e, EnterDieTag{});
        w.SetComponentEnabled<EnterDieTag>(e, dying);
        w.AddComponent(e, InDeadTag{});
        w.SetComponentEnabled<InDeadTag>(e, dead);
        return e;
    }
    const SpawnMonsterProperties& Point(Entity e) { return World().GetComponent<SpawnMonsterProperties>(e); }
};

TEST(KillBookkeepingTest, DeathsOfOneKindHandledTogetherLeaveOneCount) {
    LogCapture log;
    KillBattle b;
    b.Die(0, ECreatureType::Small, 40);
    b.Die(0, ECreatureType::Small, 40);
    b.Die(0, ECreatureType::Elite, 41);
    b.Die(0, ECreatureType::Small, 40);
    // Handled from the back, the events read 40, 41, 40, 40: monster 40 opens the first row and is
    // raised twice more, 41 gets the second row.
    b.Frames(1);
    auto kills = b.Global().KillCountSaveList;
    ASSERT_EQ(kills.Length(), 2);
    EXPECT_EQ(kills[0].MonsterId, 40);  // the last event is handled first
    EXPECT_EQ(kills[0].CurCount, 3);
    EXPECT_EQ(kills[1].MonsterId, 41);
    EXPECT_EQ(kills[1].CurCount, 1);
    // The list is emptied by the pass; events left in it would be counted again in the next frame.
    EXPECT_EQ(b.Global().MonsterDieEvent.Length(), 0);
}

TEST(KillBookkeepingTest, ABossDeathClearsOnlyItsOwnBarAndIsToldToTheScripts) {
    LogCapture log;
    KillBattle b;
    // Two bosses are alive and the bar belongs to boss 90 at half its hit points, so the death of
    // 91 must take the count from 2 to 1 and leave the bar alone.
    b.Global().SetCurrBossCount(2);
    *b.Global().GlobalBossInfo = {90, 0.5f};
    b.Die(0, ECreatureType::Boss, 91);
    b.Frames(1);
    EXPECT_EQ(b.Global().CurrBossCount(), 1);
    EXPECT_EQ(b.Global().CurrBossId(), 90);  // another boss's bar stays

    // This id matches the bar's, so the id and the percentage are both reset along with the count.
    b.Die(0, ECreatureType::Boss, 90);
    b.Frames(1);
    EXPECT_EQ(b.Global().CurrBossCount(), 0);
    EXPECT_EQ(b.Global().CurrBossId(), 0);
    EXPECT_EQ(b.Global().CurrBossHpPercent(), 0);
    auto ui = b.World().GetBuffer<UIUpdateBuffer>(b.Hero);
    // The hero's buffer keeps the event of the first frame too, so both deaths stand in it in the
    // order they happened.
    ASSERT_EQ(ui.Length(), 2);
    EXPECT_EQ(ui[0].Type, UIEventToTS::OnBossDead);
    // The number is pinned beside the name, since a reordered enum would still pass the check
    // above while changing the value the scripts get.
    EXPECT_EQ(static_cast<int>(ui[0].Type), 11);
    EXPECT_EQ(ui[0].Param1, 91);
    EXPECT_EQ(ui[1].Param1, 90);
    EXPECT_EQ(ui[1].Param2, 0);

    // The count is already 0, so one more boss death takes it below zero.
    b.Die(0, ECreatureType::Boss, 90);
    b.Frames(1);
    EXPECT_EQ(b.Global().CurrBossCount(), -1);  // logged, not corrected
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boss数量技术错误, 怎么扣成负数了?? count:-1"));
}

TEST(KillBookkeepingTest, AFinishedSpawnPointGoesAndItsDependentsDieWithoutDrops) {
    LogCapture log;
    KillBattle b;
    const Entity point = b.SpawnPoint(7, 2, true);
    const Entity twin = b.SpawnPoint(7, 5, true);  // only the first matching point counts
    const Entity open = b.SpawnPoint(8, 1, false);
    const Entity dependent = b.Dependent(7);
    const Entity dying = b.Dependent(7, true);
    const Entity dead = b.Dependent(7, false, true);
    const Entity other = b.Dependent(8);

    // One death for each point in the same frame: point 7 goes from 2 to 1 alive, point 8 from 1
    // to 0.
    b.Die(7, ECreatureType::Small, 40, ECollisionType::Static_All);
    b.Die(8, ECreatureType::Small, 40);
    b.Frames(1);
    EXPECT_EQ(b.Point(point).AliveCount, 1);
    EXPECT_EQ(b.Point(point).DynamicAliveCount, 2);  // a static class lowers only AliveCount
    EXPECT_EQ(b.Point(twin).AliveCount, 5);
    EXPECT_EQ(b.Point(open).AliveCount, 0);  // not finished: it stays
    EXPECT_TRUE(b.World().Exists(point));
    // Dependents wait for the point itself to go; a lowered count does not touch them.
    EXPECT_FALSE(b.World().IsComponentEnabled<EnterDieTag>(dependent));

    // The second death brings AliveCount of point 7 to 0 while its refresh is finished, and both
    // conditions together remove it. DynamicAliveCount was still 2 before this death, so it is not
    // what decides.
    b.Die(7, ECreatureType::Small, 40, ECollisionType::Dynamic_Character);
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(point));  // queued and destroyed at the end of the frame
    EXPECT_TRUE(b.World().Exists(twin));
    EXPECT_TRUE(b.World().IsComponentEnabled<EnterDieTag>(dependent));
    // The link is switched off as the death begins, which marks this dependent as handled.
    EXPECT_FALSE(b.World().IsComponentEnabled<MonsterDestroyBySpawnPointId>(dependent));
    const EnterDieTag die = b.World().GetComponent<EnterDieTag>(dependent);
    EXPECT_TRUE(die.BanDrop);
    EXPECT_FALSE(die.FromHatch);
    EXPECT_FALSE(die.BanTrigger);
    // Dependents already dying or dead are passed over: their link stays enabled, and the dead one
    // is not made to die again.
    EXPECT_TRUE(b.World().IsComponentEnabled<MonsterDestroyBySpawnPointId>(dying));
    EXPECT_TRUE(b.World().IsComponentEnabled<MonsterDestroyBySpawnPointId>(dead));
    EXPECT_FALSE(b.World().IsComponentEnabled<EnterDieTag>(dead));
    // Its point 8 has nobody alive but still stands, so this dependent lives.
    EXPECT_FALSE(b.World().IsComponentEnabled<EnterDieTag>(other));
}

TEST(KillBookkeepingTest, TheLastBossKilledEndsTheMissionAndSendsEndFlyDropsFlying) {
    test::BootedBattle b;
    LogCapture log;  // after the load, whose fixture has one missing prefab on purpose
    // Read by the config cache in frame 1.
    app::TableDatabase::SetHotTableText("DropItem",
                                        "id\tScale\tSpeed\tEndFly\n1\t1\t6.5\ttrue\n2\t1\t3\tfalse\n");
    b.Boot();
    // An idle drop whose fly tag is present but disabled, the state from which the end of the
    // mission can send it flying. The id names its DropItem row.
    auto item = [&](int32_t id) {
        const Entity e = b.World().CreateEntity();
        b.World().AddComponent(e, DropItemIdleTag{id, 0});
        b.World().AddComponent(e, DropItemFlyTag{});
        b.World().SetComponentEnabled<DropItemFlyTag>(e, false);
        return e;
    };
    // Row 1 has EndFly set, row 2 has it cleared, and 99 has no row at all.
    const Entity flies = item(1);
    const Entity stays = item(2);
    const Entity unknown = item(99);

    b.Frames(2);
    EXPECT_FALSE(b.Global().MissionEnd());  // the timeline is not built: never in table mode
    // The total is set before the timeline counts as built. The other way round, a frame between
    // the two would see 0 of 0 bosses killed and end the mission.
    b.Global().SetTotalBossCount(1);
    b.Global().SetSpawnInited(true);
    b.Frames(1);
    EXPECT_FALSE(b.Global().MissionEnd());
    // One of one boss killed now meets the total.
    b.Global().SetKilledBossCount(1);
    b.Frames(1);
    EXPECT_TRUE(b.Global().MissionEnd());
    EXPECT_FALSE(b.World().IsComponentEnabled<DropItemIdleTag>(flies));
    ASSERT_TRUE(b.World().IsComponentEnabled<DropItemFlyTag>(flies));
    // The speed comes from the item's table row.
    EXPECT_EQ(b.World().GetComponent<DropItemFlyTag>(flies).Speed, 6.5f);
    EXPECT_FALSE(b.World().GetComponent<DropItemFlyTag>(flies).BackAniFlag);
    EXPECT_TRUE(b.World().IsComponentEnabled<DropItemIdleTag>(stays));
    // An id without a row leaves the drop idle, and the check below shows that no error is logged
    // for it.
    EXPECT_TRUE(b.World().IsComponentEnabled<DropItemIdleTag>(unknown));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace

namespace {

TEST(KillBookkeepingTest, ATimelineWithoutBossesEndsInTheFirstUpdateAfterItIsBuilt) {
    test::BootedBattle b;
    LogCapture log;
    app::TableDatabase::SetHotTableText("DropItem", "id\tScale\tSpeed\tEndFly\n3\t1\t4\ttrue\n");
    b.Boot();
    const Entity drop = b.World().CreateEntity();
    b.World().AddComponent(drop, DropItemIdleTag{3, 0});
    b.World().AddComponent(drop, DropItemFlyTag{});
    b.World().SetComponentEnabled<DropItemFlyTag>(drop, false);
    b.Frames(1);
    // No boss is expected and none is killed here either, so the flag that is still unset is what
    // keeps the mission open.
    EXPECT_FALSE(b.Global().MissionEnd());

    // The case rests on a total of 0: with a boss to kill, setting the flag would not be enough to
    // end the mission.
    ASSERT_EQ(b.Global().TotalBossCount(), 0);
    b.Global().SetSpawnInited(true);  // what the timeline set-up does once the timeline is built
    b.Frames(1);
    EXPECT_TRUE(b.Global().MissionEnd());
    ASSERT_TRUE(b.World().IsComponentEnabled<DropItemFlyTag>(drop));
    EXPECT_EQ(b.World().GetComponent<DropItemFlyTag>(drop).Speed, 4);
    EXPECT_FALSE(b.World().IsComponentEnabled<DropItemIdleTag>(drop));
}

}  // namespace
