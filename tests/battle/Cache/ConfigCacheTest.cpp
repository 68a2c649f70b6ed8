/*
 * Tests the path of the config tables from text to lookup. BuildConfigCache turns the tables into
 * shared row arrays plus one hit effect row; the arrays then sit in a CacheProperties component on
 * a cache entity. Rows are read back in three ways: CacheAspect scans silently, CacheHelper scans
 * and logs a miss, and BulletConfigIndex finds bullet rows without copying them but must be
 * refreshed when the table changes. The tables are set globally, so a test that builds from them
 * installs the boot tables first and only then replaces single ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/ConfigCacheBuild.h"
#include "battle/rules/CacheHelper.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/World.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootTables.h"
#include "tests/battle/BootedBattle.h"

using namespace battle;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

namespace {

// Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value; after a
// failed build the test goes on with whatever content came back.
ConfigCacheContent Build() {
    ConfigCacheContent c;
    EXPECT_TRUE(BuildConfigCache(c));
    return c;
}

// A world whose one cache entity holds the cache of the boot tables.
struct CachedWorld {
    platform::ecs::World World;
    platform::ecs::Entity Cache;
    CachedWorld() {
        test::UseBootTables();
        Cache = World.CreateEntity();
        // The boot tables must be in place before this build reads them. Only the properties move
        // into the world; the hit effect row is dropped with c.
        ConfigCacheContent c = Build();
        World.AddComponent(Cache, std::move(c.Properties));
    }
};

}  // namespace

TEST(ConfigCacheTest, RowsKeepTableOrderAndTheRenamedColumns) {
    test::UseBootTables();
    const ConfigCacheContent c = Build();
    const CacheProperties& p = c.Properties;

    // The first BulletConfig is the shared table, the second the array of rows inside it; the
    // other tables are nested in the same way.
    const auto& bullets = p.BulletConfig->BulletConfig;
    ASSERT_EQ(bullets.size(), 3u);
    EXPECT_EQ(bullets[0].Id, 1);
    EXPECT_EQ(bullets[1].Id, 2);
    EXPECT_EQ(bullets[2].Id, 3);
    EXPECT_EQ(bullets[0].TailResource, 7);
    // A boss or elite factor of 0 or less becomes 1; 0.5 stays; DamageFactor 0 stays 0.
    EXPECT_EQ(bullets[0].BossDamageFactor, 1.0f);
    EXPECT_EQ(bullets[0].EliteDamageFactor, 1.0f);
    EXPECT_EQ(bullets[0].DamageFactor, 0.0f);
    EXPECT_EQ(bullets[1].BossDamageFactor, 0.5f);
    EXPECT_EQ(bullets[1].EliteDamageFactor, 0.5f);
    EXPECT_EQ(bullets[2].BossDamageFactor, 1.0f);
    EXPECT_EQ(bullets[2].EliteDamageFactor, 1.0f);

    ASSERT_EQ(p.BuffConfig->BuffConfig.size(), 2u);
    EXPECT_EQ(p.BuffConfig->BuffConfig[0].InfluenceSummonId, 12);
    ASSERT_EQ(p.DropItemConfig->DropItemConfig.size(), 2u);
    EXPECT_EQ(p.DropItemConfig->DropItemConfig[0].PickupSound, 9);
    ASSERT_EQ(p.MonsterConfig->MonsterConfig.size(), 2u);
    EXPECT_EQ(p.MonsterConfig->MonsterConfig[0].Move.MoveMode, app::EMonsterMoveMode::Direct);
    EXPECT_EQ(p.MonsterConfig->MonsterConfig[0].Move.MoveParam1, 2.5f);
    ASSERT_EQ(p.SkillConfig->SkillConfig.size(), 1u);
    // End1 and End6 hold different values, so a mix-up between these two groups of columns would
    // show.
    EXPECT_EQ(p.SkillConfig->SkillConfig[0].End1.Param1, 4.5);
    EXPECT_EQ(p.SkillConfig->SkillConfig[0].End6.Param8, 8.5);
    ASSERT_EQ(p.ElementConfig->ElementConfig.size(), 1u);
    EXPECT_EQ(p.ElementConfig->ElementConfig[0].Id, app::EElement::Fire);
    EXPECT_EQ(p.ElementConfig->ElementConfig[0].NeedLayer, 2);
    EXPECT_EQ(p.PlayerConfig->PlayerConfig.size(), 1u);
    // A table with a header and no rows still builds: the pointer is set and the array is empty,
    // unlike a table whose text is empty, which makes the whole build fail.
    EXPECT_TRUE(p.BulletBehaviourConfig->BulletBehaviourConfig.empty());  // header only

    // The hit effect row lies beside the properties in the content, not within them.
    EXPECT_EQ(c.HitEffect.Param1, 0.1f);
    EXPECT_EQ(c.HitEffect.Param7, 0.7f);
    ASSERT_TRUE(p.PlayerCollider);
    EXPECT_FLOAT_EQ(p.PlayerCollider->Radius(), 0.15f);
    ASSERT_TRUE(p.BulletCollider);
}

TEST(ConfigCacheTest, ARepeatedKeyKeepsItsFirstPlaceWithTheLaterValues) {
    test::UseBootTables();
    LogCapture log;
    // Id 5 comes twice, around 6. The result is two rows, 5 then 6, and 5 has the duration 3 of
    // its second line: a repeat overwrites the row in place and does not add one.
    app::TableDatabase::SetHotTableText("Buff", "id\tDuration\n5\t1\n6\t2\n5\t3\n");
    const ConfigCacheContent c = Build();
    const auto& buffs = c.Properties.BuffConfig->BuffConfig;
    ASSERT_EQ(buffs.size(), 2u);
    EXPECT_EQ(buffs[0].Id, 5);
    EXPECT_EQ(buffs[0].Duration, 3);
    EXPECT_EQ(buffs[1].Id, 6);
}

TEST(ConfigCacheTest, AMissingTableOrHitEffectRowBuildsNothing) {
    for (const char* table : {"Skill", "Bullet", "HitEffect"}) {
        // Installed anew in each round, so that only the table under test is broken.
        test::UseBootTables();
        // For HitEffect the table itself is there, but holds only id 2, which is not the row the
        // build asks for. The other two get an empty text, which counts as no table.
        if (std::string(table) == "HitEffect")
            app::TableDatabase::SetHotTableText(table, "id\tParam1\n2\t1\n");
        else
            app::TableDatabase::SetHotTableText(table, "");
        LogCapture log;
        ConfigCacheContent c;
        EXPECT_FALSE(BuildConfigCache(c)) << table;
        // The bullet rows stay unset even when the table at fault is another one, so a failed
        // build leaves no half-filled cache here.
        EXPECT_FALSE(c.Properties.BulletConfig) << table;
        EXPECT_GE(log.Count(LogLevel::Error), 1u) << table;
    }
}

TEST(ConfigCacheTest, LookupsScanFromTheStartAndZeroTheRowOnAMiss) {
    test::UseBootTables();
    const ConfigCacheContent c = Build();
    const CacheAspect cache(c.Properties, c.HitEffect);

    BulletConfig bullet;
    ASSERT_TRUE(cache.GetBulletConfig(3, bullet));
    EXPECT_EQ(bullet.Id, 3);
    EXPECT_EQ(bullet.DamageFactor, 2);

    LogCapture log;
    // A value that the miss must wipe: the row is zeroed as a whole, so a caller that ignores the
    // result reads id 0 and not the row of an earlier call.
    bullet.Scale = 5;
    EXPECT_FALSE(cache.GetBulletConfig(42, bullet));
    EXPECT_EQ(bullet.Id, 0);
    EXPECT_EQ(bullet.Scale, 0);
    BulletBehaviourConfig behaviour;
    EXPECT_FALSE(cache.GetBulletBehaviour(1, behaviour));  // an empty table
    ElementConfig element;
    EXPECT_TRUE(cache.GetElementConfig(app::EElement::Fire, element));
    EXPECT_FALSE(cache.GetElementConfig(app::EElement::Dark, element));
    // Logging belongs to CacheHelper; the three misses above leave no error behind.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);  // the aspect is silent
}

TEST(CacheHelperTest, MissesLogTheirOwnTexts) {
    CachedWorld cached;
    platform::ecs::World& world = cached.World;
    const platform::ecs::Entity cacheEntity = cached.Cache;
    const auto lookup = world.Lookup<CacheProperties>();

    LogCapture log;
    MonsterConfig monster;
    EXPECT_TRUE(CacheHelper::GetMonsterConfig(1002, cacheEntity, lookup, monster));
    EXPECT_EQ(monster.Id, 1002);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    BuffConfig buff;
    EXPECT_FALSE(CacheHelper::GetBuffConfig(42, cacheEntity, lookup, buff));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "get buffConfig error, id:42"));
    ElementConfig element;
    // A known element is logged by its name and a value outside the enum by its number, hence Dark
    // here and 99 below.
    EXPECT_FALSE(CacheHelper::GetElementConfig(app::EElement::Dark, cacheEntity, lookup, element));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetElementConfig error, id:Dark"));
    EXPECT_FALSE(CacheHelper::GetElementConfig(static_cast<app::EElement>(99), cacheEntity, lookup, element));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetElementConfig error, id:99"));

    // Id 1 is in the boot table, but this entity has no cache component. The lookup treats that as
    // a plain miss, with the same text and a zeroed row.
    const platform::ecs::Entity bare = world.CreateEntity();
    BulletConfig bullet;
    EXPECT_FALSE(CacheHelper::GetBulletConfig(1, bare, lookup, bullet));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetBulletConfig error, id:1"));
    EXPECT_EQ(bullet.Id, 0);
}

// The index finds what the scan finds (the first row of an id, in place), logs a miss as the scan
// does, and follows the cache to a new table.
TEST(CacheHelperTest, TheBulletIndexFindsTheScansRowAndFollowsANewTable) {
    platform::ecs::World world;
    const platform::ecs::Entity cache = world.CreateEntity();
    // Builds a small table from pairs of id and scale; the scale marks which row was found.
    auto table = [](std::vector<std::pair<int32_t, float>> rows) {
        auto t = std::make_shared<CacheBulletConfig>();
        for (const auto& [id, scale] : rows) {
            BulletConfig row;
            row.Id = id;
            row.Scale = scale;
            t->BulletConfig.push_back(row);
        }
        return CacheBlob<CacheBulletConfig>(std::move(t));
    };
    CacheProperties props;
    // Id 9 stands at places 0 and 2 with scales 1 and 3, so a find must give scale 1. The negative
    // id shows that ids are looked up by value and are not used as positions.
    props.BulletConfig = table({{9, 1}, {3, 2}, {9, 3}, {-4, 4}});
    world.AddComponent(cache, props);
    const auto lookup = world.Lookup<CacheProperties>();

    BulletConfigIndex index;
    index.Refresh(cache, lookup);
    LogCapture log;
    for (const int32_t id : {9, 3, -4}) {
        BulletConfig scanned;
        ASSERT_TRUE(CacheHelper::GetBulletConfig(id, cache, lookup, scanned));
        const BulletConfig* found = index.Find(id);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Scale, scanned.Scale) << id;
        // Compares addresses: the index hands out the row inside the cache's own array, at place
        // 0, 1 or 3. Such a pointer is good only as long as that array lives.
        EXPECT_EQ(found, &lookup.TryGet(cache)->BulletConfig->BulletConfig[id == 9 ? 0 : id == 3 ? 1 : 3]);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(index.Find(5), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetBulletConfig error, id:5"));

    world.GetComponent<CacheProperties>(cache).BulletConfig = table({{5, 7}});
    // The refresh replaces what the index knew and does not add to it: 5 is found now and 9 is
    // gone.
    index.Refresh(cache, lookup);
    ASSERT_NE(index.Find(5), nullptr);
    EXPECT_EQ(index.Find(5)->Scale, 7);
    EXPECT_EQ(index.Find(9), nullptr);

    index.Refresh(world.CreateEntity(), lookup);  // no cache at all: every id misses
    EXPECT_EQ(index.Find(5), nullptr);
}

// The cache entity owns its row arrays: unloading the battle scene releases every one
// of them, so each battle builds from fresh tables and none outlives its scene.
TEST(ConfigCacheTest, TheRowArraysGoWhenTheBattleSceneUnloads) {
    LogCapture quiet;
    test::BootedBattle b;
    b.Boot();
    b.Frames(2);
    ASSERT_TRUE(b.World().HasComponent<CacheProperties>(b.Scene.Cache));
    // Weak pointers watch the arrays without keeping them alive.
    std::vector<std::weak_ptr<const void>> held;
    {
        // The reference and the shared pointers below are confined to this block, so none of them
        // is left to hold an array when the scene unloads.
        const CacheProperties& p = b.World().GetComponent<CacheProperties>(b.Scene.Cache);
        for (const std::shared_ptr<const void>& blob :
             {std::shared_ptr<const void>(p.MonsterConfig), std::shared_ptr<const void>(p.PlayerConfig),
              std::shared_ptr<const void>(p.BulletConfig), std::shared_ptr<const void>(p.BulletBehaviourConfig),
              std::shared_ptr<const void>(p.DropItemConfig), std::shared_ptr<const void>(p.BuffConfig),
              std::shared_ptr<const void>(p.SkillConfig), std::shared_ptr<const void>(p.ElementConfig)}) {
            ASSERT_TRUE(blob);
            held.emplace_back(blob);
        }
        EXPECT_FALSE(p.MonsterConfig->MonsterConfig.empty());
    }
    BattleSceneLoader::Unload(b.World(), b.Scene);
    b.Hero = {};
    // A weak pointer expires only when the last owner has let go, so one forgotten copy of an
    // array fails here; the number follows the order of the list above.
    for (size_t i = 0; i < held.size(); ++i) EXPECT_TRUE(held[i].expired()) << "blob " << i;
}

// The five other lookups: a miss logs one error with the lookup's own text and zeroes the row.
TEST(CacheHelperTest, EveryOtherLookupLogsItsOwnMissText) {
    CachedWorld cached;
    platform::ecs::World& world = cached.World;
    const platform::ecs::Entity cacheEntity = cached.Cache;
    const auto lookup = world.Lookup<CacheProperties>();
    // Each miss: found, and the id left in a row that held 5.
    auto miss = [&]<class Row>(bool (*get)(int32_t, platform::ecs::Entity, const CacheHelper::Lookup&, Row&)) {
        // Takes get by value, because it is a parameter of the outer lambda and is gone by the
        // time the returned one runs. The entity and the lookup live as long as the test.
        return [&, get](int32_t id) {
            Row row;
            row.Id = 5;
            const bool found = get(id, cacheEntity, lookup, row);
            return std::pair(found, row.Id);
        };
    };
    auto monster = miss(&CacheHelper::GetMonsterConfig);
    auto player = miss(&CacheHelper::GetPlayerConfig);
    auto behaviour = miss(&CacheHelper::GetBulletBehaviourConfig);
    auto drop = miss(&CacheHelper::GetDropItemConfig);
    auto skill = miss(&CacheHelper::GetSkillConfig);
    struct Case {
        // Each lookup fills a row of its own type; std::function hides that, so all five fit into
        // one table.
        std::function<std::pair<bool, int32_t>(int32_t)> Get;
        int32_t Id;
        std::string Text;
    };
    const Case cases[] = {
        {monster, 9001, "GetMonsterConfig error, id:9001"},
        {player, 9002, "GetPlayerConfig error, id:9002"},
        {behaviour, 9003, "GetBulletBehaviourConfig error, id:9003"},
        {drop, 9004, "GetDropItemConfig error, id:9004"},
        {skill, 9005, "GetSkillConfig error, id:9005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        LogCapture log;
        EXPECT_EQ(c.Get(c.Id), std::pair(false, 0));
        // Compares the whole list of errors, so a second message would fail as well as a wrong
        // one.
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.Text});
    }
}
