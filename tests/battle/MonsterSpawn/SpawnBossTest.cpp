/*
 * Checks boss spawning from the timeline to the end of the mission: which records are built, when
 * the boss and its fence appear, and which deaths end the mission. The fixture replaces the tables
 * with a small mission whose record 1 is an elite and record 2 a boss, then steps the battle to
 * the frame in which the records are built. With the EliteToBoss buff on the hero, record 1
 * becomes a boss too. The tests wait in bounded frame loops, find monsters by the SpawnPointId of
 * their record, and kill them by tag, by event or by real damage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Resource/TableJson.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Monster/MonsterDestroyBySpawnPointId.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/MonsterSpawn/SpawnInitTags.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "tests/battle/BootedBattle.h"

namespace battle {
namespace {

using platform::ecs::Entity;

// Mission 1 of the boot fixture, opened to a map limited in width only, with a timeline of one
// elite template from 0 s and one boss template from 10 s; the hero a hand-made stand-in, or the
// real one made by his spawner.
struct BossBattle : test::BootedBattle {
    // The hot tables are set and the caches cleared before any frame runs, so the battle reads
    // these rows. Both flags change the set-up itself and cannot be switched afterwards.
    explicit BossBattle(bool eliteToBoss, bool realHero = false) : BootedBattle(1, {}, realHero) {
        app::TableDatabase::SetHotTableText(
            "Mission", "id\tName\tSpawnTimeline\tMapWidthLimit\tMapHeightLimit\tMapChunkSize\tMapResourceTab\tTime\n"
                       "1\tBosses\tTimeline1\t3\t0\t10\tBoot\t20\n");
        app::TableDatabase::SetHotTableText("Monster", "id\tScale\tMoveMode\tEliteId\n1001\t1\t0\t1003\n1002\t1\t0\t0\n"
                                                       "1003\t1\t0\t0\n1004\t1\t0\t0\n");
        app::TableDatabase::SetHotTableText("MonsterSpawn/Pool",
                                            "id\tNormal\tboss1\tboss2\n1\t[1001]\t[1002]\t[1004]\n");
        app::TableDatabase::SetHotTableText("MonsterSpawn/Template",
                                            "id\tname\tScore\tAllowMissionId\tAPI\tPoolName\tHpFac\tWave\tInterval\n"
                                            "1\tElder\t0\t\tElite\tNormal\t1\t1\t0\n"
                                            "2\tKing\t0\t\tBoss\tboss1\t1\t1\t0\n");
        app::TableDatabase::SetHotTableText(
            "MonsterSpawn/Timeline1",
            "id\tSec\tHp\tSpeed\tWaveInterval\tMonsterIdIndex1\tCount1\tDefaultTemplate\tScore\n"
            "1\t0\t1\t1\t0\t\t0\t1\t0\n"
            "2\t10\t1\t1\t0\t\t0\t2\t0\n");
        app::TableDatabase::SetHotTableText("MonsterSpawn/TimelineParams",
                                            "id\tvalue\n1\t1\n7\t14\n11\t1\n19\t4\n20\t1003\n31\t1\n37\t14\n");
        app::TableDatabase::ClearCache();
        app::TableJson::Clear();
        if (realHero) app::FightData::CharacterId = 1;  // the boot fixture's one hero row
        if (realHero) {
            // The spawner needs some frames to make the hero, so this looks after each one and
            // stops as soon as he exists.
            for (int i = 0; i < 10 && Hero.IsNull(); ++i) {
                Frames(1);
                Hero = World().GetSingletonEntity<LocalPlayerTag>();
            }
        } else {
            Boot();
            World().AddComponent(Hero, CreatureProperties{});
            World().AddBuffer<BuffEntities>(Hero);
        }
        // The hero's buff is put on just before the build, so no buff rule of the frames before
        // can take the hand-made buff away.
        while (World().GetComponent<SpawnTimelineInitTag>(Scene.Global).Timer <= 1.0f) Frames(1);
        if (eliteToBoss) {
            // The buff is an entity of its own; the hero only holds a reference to it in his
            // BuffEntities buffer, so both parts are needed.
            const Entity buff = World().CreateEntity();
            BuffTag tag;
            tag.BuffType = app::BuffType::MissionBuff_EliteToBoss;
            World().AddComponent(buff, tag);
            World().AddComponent(buff, BuffCommonData{});
            World().GetBuffer<BuffEntities>(Hero).Add(BuffEntities{buff});
        }
        // The frame that carries the timer past its limit, with the buff already in place.
        Frames(1);
    }
    ~BossBattle() {
        // The hot tables are static state and would otherwise reach the next test.
        app::TableJson::Clear();
        app::TableDatabase::ClearTextCache();
        app::TableDatabase::ClearCache();
    }
    // Returns copies, so a test can go on reading them after further frames have changed or
    // removed the records.
    std::vector<SpawnMonsterProperties> Records() {
        std::vector<SpawnMonsterProperties> out;
        World().Query<const SpawnMonsterProperties>().ForEach(
            [&](Entity, const SpawnMonsterProperties& r) { out.push_back(r); });
        return out;
    }
    // Living monsters of a record.
    int32_t Alive(int32_t spawnId) {
        int32_t n = 0;
        auto dead = World().Lookup<InDeadTag>();
        World().Query<const MonsterProperties>().ForEach([&](Entity e, const MonsterProperties& m) {
            // A monster carries InDeadTag from the start and the tag is enabled on death, so the
            // check is for enabled, not for present.
            if (m.SpawnPointId == spawnId && !dead.IsEnabled(e)) ++n;
        });
        return n;
    }
    // Every living monster of the record starts dying, as a deadly hit would make it.
    void Kill(int32_t spawnId) {
        // The monsters are collected first and changed after the query, so the world is not
        // altered while it is being walked.
        std::vector<Entity> doomed;
        auto dead = World().Lookup<InDeadTag>();
        World().Query<const MonsterProperties>().ForEach([&](Entity e, const MonsterProperties& m) {
            if (m.SpawnPointId == spawnId && !dead.IsEnabled(e)) doomed.push_back(e);
        });
        for (const Entity e : doomed) {
            World().SetComponent(e, EnterDieTag{});
            World().SetComponentEnabled<EnterDieTag>(e, true);
        }
    }
    // Every living monster of the record takes one deadly hit from the hero.
    void Hit(int32_t spawnId) {
        std::vector<Entity> doomed;
        auto dead = World().Lookup<InDeadTag>();
        World().Query<const MonsterProperties>().ForEach([&](Entity e, const MonsterProperties& m) {
            if (m.SpawnPointId == spawnId && !dead.IsEnabled(e)) doomed.push_back(e);
        });
        // The attack of 1e9 is far beyond the health of any monster here. Unlike Kill, this goes
        // through the damage systems and names the hero as the attacker.
        DamageBuffer hit;
        hit.From = EDamageFrom::Bullet;
        hit.FromParam = 9999;
        hit.DamageFactor = 1;
        hit.SourceAtk = 1e9f;
        hit.CritDamage = 1.5f;
        hit.Attacker = Hero;
        for (const Entity e : doomed) {
            World().GetBuffer<DamageBuffer>(e).Add(hit);
            // Adding the entry is not enough: the buffer is also enabled, so that the hit is
            // picked up.
            World().SetBufferEnabled<DamageBuffer>(e, true);
        }
    }
    // Fence monsters are found by the boss record they depend on, not by the record that made
    // them.
    int32_t FenceAlive(int32_t bossRecord) {
        int32_t n = 0;
        auto dead = World().Lookup<InDeadTag>();
        World().Query<const MonsterDestroyBySpawnPointId>().ForEach(
            [&](Entity e, const MonsterDestroyBySpawnPointId& d) {
                if (d.Value == bossRecord && !dead.IsEnabled(e) && World().Exists(e)) ++n;
            });
        return n;
    }
};

TEST(SpawnBoss, EliteToBossRecordsAreBossesAndCountAsBosses) {
    struct Case {
        bool EliteToBoss;
        app::ECreatureType EliteType;
        std::vector<int32_t> EliteIds;
        int32_t Bosses;
    };
    // Without the buff the elite is 1003, the EliteId of the pool's normal monster 1001. With it,
    // the record draws from both boss columns, 1002 and 1004, and the total rises from one boss to
    // two.
    const Case cases[] = {{false, app::ECreatureType::Elite, {1003}, 1},
                          {true, app::ECreatureType::Boss, {1002, 1004}, 2}};
    for (const Case& c : cases) {
        BossBattle b(c.EliteToBoss);
        for (int i = 0; i < 60 && !b.Global().SpawnInited(); ++i) b.Frames(1);
        ASSERT_TRUE(b.Global().SpawnInited());
        EXPECT_EQ(b.Global().TotalBossCount(), c.Bosses);
        int32_t notices = 0, fences = 0;
        for (const SpawnMonsterProperties& r : b.Records()) {
            if (r.Id == 1) {
                EXPECT_EQ(r.MonsterType, c.EliteType);
                EXPECT_EQ(r.MonsterId, c.EliteIds);
            }
            // Adds 1 for a record that is a boss notice and 0 otherwise. Even with two bosses,
            // just one notice and one fence are expected, both for the real boss.
            notices += r.Mode == app::ESpawnMode::UINotice && r.NoticeId == EBattleNotice::BossComing;
            if (r.MonsterType == app::ECreatureType::Fence) {
                ++fences;
                EXPECT_EQ(r.FormationData.DependSpawnId, 2);  // the boss record
                EXPECT_EQ(r.MonsterId, std::vector<int32_t>{1003});
                EXPECT_FLOAT_EQ(r.Hp, 1000000);
                EXPECT_FLOAT_EQ(r.StartTime, 10);
            }
        }
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(fences, 1);
    }
}

TEST(SpawnBoss, TheFenceComesWithTheLastBossAndDiesWithIt) {
    BossBattle b(false);
    for (int i = 0; i < 60 && !b.Global().SpawnInited(); ++i) b.Frames(1);
    ASSERT_TRUE(b.Global().SpawnInited());
    // The boss row starts at 10 s; 600 frames of 0.02 s are 12 s, so the loop has room to spare
    // but cannot hang if no boss comes.
    for (int i = 0; i < 600 && b.Alive(2) == 0; ++i) b.Frames(1);
    ASSERT_EQ(b.Alive(2), 1);
    EXPECT_GT(b.FenceAlive(2), 0);
    EXPECT_EQ(b.Global().RefreshedBossCount(), 1);  // the boss stop: nothing more spawns
    // The boss dies; its record was finished when it made him, so it goes and takes the fence.
    b.Global().MonsterDieEvent.Add({2, app::ECollisionType::Dynamic_All, app::ECreatureType::Boss, 1002});
    // Only the death event was added and the boss itself was not killed, so this shows what the
    // record does when a death is reported.
    b.Frames(3);
    EXPECT_EQ(b.FenceAlive(2), 0);
    for (const SpawnMonsterProperties& r : b.Records()) EXPECT_NE(r.Id, 2);
}

// Guards the difference between a boss by type and the last boss of the timeline: the first one
// must neither hold back the second nor finish the mission by dying.
TEST(SpawnBoss, AnEliteTurnedBossDoesNotStopTheRealBoss) {
    BossBattle b(true);
    for (int i = 0; i < 60 && !b.Global().SpawnInited(); ++i) b.Frames(1);
    ASSERT_EQ(b.Global().TotalBossCount(), 2);
    for (int i = 0; i < 60 && b.Alive(1) == 0; ++i) b.Frames(1);
    ASSERT_EQ(b.Alive(1), 1);  // the elite, as a boss
    EXPECT_EQ(b.Global().RefreshedBossCount(), 1);
    // This kill sets the dying tag directly, without any damage or attacker.
    b.Kill(1);
    b.Frames(3);
    EXPECT_FALSE(b.Global().MissionEnd());
    // The boss is due at 10 s, and 900 frames give it 18 s to appear.
    for (int i = 0; i < 900 && b.Alive(2) == 0; ++i) b.Frames(1);
    ASSERT_EQ(b.Alive(2), 1);  // the real boss still comes
    EXPECT_EQ(b.Global().RefreshedBossCount(), 2);
    // Two bosses to kill for the end: the elite's death alone did not end the mission.
    EXPECT_EQ(b.Global().TotalBossCount(), 2);
    EXPECT_FALSE(b.Global().MissionEnd());
}

// Plays the whole course with damage from the spawned hero. The end is checked after the first
// death, again once the second boss stands on the field, and is expected only after that one has
// died too.
TEST(SpawnBoss, WithTheRealHeroTheMissionEndsOnlyOnceEveryBossTypedMonsterIsSlain) {
    BossBattle b(true, true);
    ASSERT_FALSE(b.Hero.IsNull());
    for (int i = 0; i < 60 && !b.Global().SpawnInited(); ++i) b.Frames(1);
    ASSERT_EQ(b.Global().TotalBossCount(), 2);
    for (int i = 0; i < 60 && b.Alive(1) == 0; ++i) b.Frames(1);
    ASSERT_EQ(b.Alive(1), 1);  // the elite, as a boss
    b.Hit(1);
    for (int i = 0; i < 10 && b.Alive(1) > 0; ++i) b.Frames(1);
    ASSERT_EQ(b.Alive(1), 0);
    // A few more frames after the death, so that a mission end set with a short delay would be
    // caught here.
    b.Frames(3);
    EXPECT_FALSE(b.Global().MissionEnd());
    for (int i = 0; i < 900 && b.Alive(2) == 0; ++i) b.Frames(1);
    ASSERT_EQ(b.Alive(2), 1);  // the real boss still comes
    EXPECT_EQ(b.Global().RefreshedBossCount(), 2);
    b.Frames(3);
    EXPECT_FALSE(b.Global().MissionEnd());
    b.Hit(2);
    // Stops at the first frame that ends the mission; the checks below then tell a missing death
    // from a missing end.
    for (int i = 0; i < 30 && !b.Global().MissionEnd(); ++i) b.Frames(1);
    EXPECT_EQ(b.Alive(2), 0);
    EXPECT_TRUE(b.Global().MissionEnd());
}

}  // namespace
}  // namespace battle
