/*
 * Boots a small battle from fixed test tables and checks what its first frame leaves on the cache
 * and global entities. Boot prepares tables and fight data and loads the scene, but runs no frame,
 * so a test can still change a table before set-up reads it. Set-up has two stages: the cache
 * entity swaps its init tag for an initialised one, and the global entity follows once that is
 * done. A stage that can't finish keeps its init tag, and the failure tests use this to show that
 * a later frame tries again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Cache/CacheInitTag.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Cache/HitEffectConfig.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalData.h"
#include "battle/Global/GlobalInitTag.h"
#include "battle/Global/GlobalInitValues.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Map/MapGenerateData.h"
#include "battle/MonsterSpawn/SpawnInitTags.h"
#include "battle/Player/InputProperties.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootTables.h"
#include "tests/battle/BootedBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

namespace {

// The first frame alone: the hero's spawner, which the ready map lets run, stays out.
struct Boot {
    test::BattleWorld W{test::BootedBattle::WithHeroSpawner({}, false)};
    BattleScene Scene;
    // Tables and fight data are held outside the Boot and outlive it, so each Boot sets them anew
    // and a table changed by one test does not reach the next. The mission id is written after
    // UseBootFightData so that the caller's id is the one that stands when frames run.
    explicit Boot(int32_t missionId = 1) {
        test::UseBootTables();
        test::UseBootFightData();
        app::FightData::MissionId = missionId;
        Scene = BattleSceneLoader::Load(W.World, W.Engine.Templates());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) W.Runner.RunFrame();
    }
    // Valid only after the frame that initialises the global entity; before that TryGet has
    // nothing to return. The aspect points at components of this world, so it must not be used
    // once the Boot is gone.
    GlobalAspect Global() {
        auto a = GlobalAspect::TryGet(W.World, Scene.Global);
        EXPECT_TRUE(a.has_value());
        return *a;
    }
};

// A failed lookup is reported with its id and the test continues with the row as the lookup left
// it, so the later checks still run.
ResourceBuffer Row(GlobalAspect& g, int32_t id) {
    ResourceBuffer row;
    EXPECT_TRUE(g.GetResourceInfo(id, row)) << id;
    return row;
}

}  // namespace

TEST(BattleBootTest, TheFirstFrameBuildsTheCacheAndTheGlobalState) {
    LogCapture log;
    Boot boot;
    auto& world = boot.W.World;
    EXPECT_FALSE(GlobalAspect::TryGet(world, boot.Scene.Global).has_value());  // not before frame 1
    boot.Frames(1);

    const Entity cache = boot.Scene.Cache;
    // The two tags are a swap: finding the new one and not the old one shows that the set-up will
    // not pick this entity up again next frame.
    EXPECT_TRUE(world.HasComponent<CacheInitialed>(cache));
    EXPECT_FALSE(world.HasComponent<CacheInitTag>(cache));
    const auto* props = world.TryGetComponent<CacheProperties>(cache);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->MonsterConfig->MonsterConfig.size(), 2u);
    EXPECT_EQ(props->PlayerConfig->PlayerConfig.size(), 1u);
    EXPECT_EQ(props->BulletConfig->BulletConfig.size(), 3u);
    // A table without rows is no failure: the cache is still marked as initialised, with an empty
    // list for it.
    EXPECT_EQ(props->BulletBehaviourConfig->BulletBehaviourConfig.size(), 0u);
    EXPECT_EQ(props->DropItemConfig->DropItemConfig.size(), 2u);
    EXPECT_EQ(props->BuffConfig->BuffConfig.size(), 2u);
    EXPECT_EQ(props->SkillConfig->SkillConfig.size(), 1u);
    EXPECT_EQ(props->ElementConfig->ElementConfig.size(), 1u);
    EXPECT_EQ(world.TryGetComponent<HitEffectConfig>(cache)->Param3, 0.3f);

    const Entity e = boot.Scene.Global;
    EXPECT_TRUE(world.HasComponent<GlobalInitialized>(e));
    EXPECT_FALSE(world.HasComponent<GlobalInitTag>(e));
    GlobalAspect g = boot.Global();
    EXPECT_EQ(g.MissionId(), 1);
    EXPECT_EQ(g.DefaultCharacterId(), 7);
    EXPECT_EQ(g.Time(), 0);
    EXPECT_EQ(g.TotalMissionTime(), 20);
    EXPECT_EQ(g.DynamicSpawnStartTime(), 80);
    EXPECT_TRUE(g.IsTimelineSpawn());
    EXPECT_EQ(g.MapAllowHoriz(), (platform::engine::float2{-15, 15}));
    EXPECT_EQ(g.MapAllowVert(), (platform::engine::float2{-5, 15}));
    EXPECT_EQ(g.MapWidth(), 3);
    EXPECT_EQ(g.CameraFov(), 10);
    EXPECT_EQ(g.PlayerProps().Atk, 12);
    EXPECT_EQ(g.MonsterProps().Hp, 40);
    EXPECT_TRUE(g.ShowDamageNumber());
    EXPECT_EQ(g.VfxAlpha(), 1);
    EXPECT_TRUE(GlobalAspect::TimePauseBoss());
    // The seed follows from 0.02f alone, by way of an index, so it can be computed here again.
    // Equality also shows that the component still holds the start value after the first frame,
    // with no draw recorded in it.
    EXPECT_EQ(g.Random->Value, app::RandomSeed::FromIndex(GetSeedIndex(0.02f)).Value);
    EXPECT_EQ(g.Random->Uid, 0u);
    // Exactly one of the two spawn tags is expected. The timeline tag here goes with
    // IsTimelineSpawn being true above; mission 2 in a later test gets the other one.
    ASSERT_NE(world.TryGetComponent<SpawnTimelineInitTag>(e), nullptr);
    EXPECT_EQ(world.TryGetComponent<SpawnTimelineInitTag>(e)->Timer, 0);
    EXPECT_FALSE(world.HasComponent<MonsterSpawnInitTag>(e));
    EXPECT_TRUE(world.HasComponent<InputProperties>(e));

    // The order is part of the check: 5 stays ahead of 2, so the features are not sorted on the
    // way in.
    ASSERT_EQ(g.PlayerFeatures.Length(), 2);
    EXPECT_EQ(g.PlayerFeatures[0].Value, 5);
    EXPECT_EQ(g.PlayerFeatures[1].Value, 2);
    // Drops are stored one element per item to drop, not as an id with a count, which is why item
    // 11 fills three elements.
    ASSERT_EQ(g.BossDropItems.Length(), 3);
    for (const auto& item : g.BossDropItems) EXPECT_EQ(item.Value, 11);
    EXPECT_EQ(g.NormalDropItems.Length(), 5);
    EXPECT_EQ(g.TotalExp(), 600);
    EXPECT_EQ(g.TotalGold(), 30);
    EXPECT_FLOAT_EQ(g.GetWantExp(9), 300);
    // Arguments outside the schedule, here -1 and 40, are answered with 0 instead of failing.
    EXPECT_EQ(g.GetWantExp(-1), 0);
    EXPECT_EQ(g.GetWantExp(40), 0);
    EXPECT_EQ(g.EntityDestroyBuffer.Length(), 0);
    EXPECT_EQ(g.KillCountSaveList.Length(), 0);

    // Resource rows: a material carrier, an animated view, entity templates, one unloadable.
    ASSERT_EQ(g.ResourceList.Length(), 5);
    const ResourceBuffer material = Row(g, 1);
    EXPECT_FALSE(material.UseHybrid);
    EXPECT_EQ(material.MaxFrame, 8);
    EXPECT_TRUE(material.Loop);
    EXPECT_EQ(material.Alpha, 0.5f);
    EXPECT_EQ(material.PrefabScale, (platform::engine::float3{1, 1, 1}));
    EXPECT_EQ(material.PrefabRotation, platform::engine::quaternion::identity());
    const ResourceBuffer hybrid = Row(g, 2);
    EXPECT_TRUE(hybrid.UseHybrid);
    EXPECT_TRUE(hybrid.Loop);
    // A hybrid row has no entity template, so there is no prefab, no frame count (-1) and no
    // rotation to copy. The rotation stays at four zeros, which is not the identity that the
    // material row gets.
    EXPECT_TRUE(hybrid.Prefab.IsNull());
    EXPECT_EQ(hybrid.MaxFrame, -1);
    EXPECT_EQ(hybrid.Alpha, 1);
    EXPECT_EQ(hybrid.PrefabRotation, (platform::engine::quaternion{0, 0, 0, 0}));
    const ResourceBuffer spark = Row(g, 3);
    EXPECT_FALSE(spark.UseHybrid);
    EXPECT_EQ(spark.MaxFrame, -1);
    EXPECT_EQ(spark.Alpha, 1);
    EXPECT_EQ(spark.ZOffset, 0.1f);
    EXPECT_TRUE(spark.Loop);
    EXPECT_EQ(spark.Scale, 2);
    EXPECT_EQ(spark.PrefabScale, (platform::engine::float3{2, 3, 1}));
    // A failed lookup must leave the caller's row without an id, so that it can't be mistaken for
    // a found one.
    ResourceBuffer none;
    EXPECT_FALSE(g.GetResourceInfo(4, none));
    EXPECT_EQ(none.ResourceId, 0);
    EXPECT_EQ(Row(g, 5).Alpha, 1);
    EXPECT_EQ(Row(g, 6).Alpha, 1);

    // Post matrices: the unnormalised rotation's columns scaled by the template's scale.
    const auto* post = world.TryGetComponent<platform::ecs::PostMatrix>(spark.Prefab);
    ASSERT_NE(post, nullptr);
    // With scale {2, 3, 1} these columns mean a rotation of z = 0.5 and w = 0.5. The first column
    // is 2 * (1 - 2 * 0.25) = 1 and 2 * (2 * 0.5 * 0.5) = 1; the second is 3 * -0.5 and 3 * 0.5.
    // Normalising the quaternion first would make it a quarter turn and give {0, 2, 0, 0} and {-3,
    // 0, 0, 0} instead.
    EXPECT_EQ(post->Value.c0, (platform::engine::float4{1, 1, 0, 0}));
    EXPECT_EQ(post->Value.c1, (platform::engine::float4{-1.5f, 1.5f, 0, 0}));
    EXPECT_EQ(post->Value.c2, (platform::engine::float4{0, 0, 1, 0}));
    EXPECT_EQ(post->Value.c3, (platform::engine::float4{0, 0, 0, 1}));
    // Unit scale and no rotation still get a matrix component, so code that reads it needs no
    // special case for plain templates.
    ASSERT_NE(world.TryGetComponent<platform::ecs::PostMatrix>(material.Prefab), nullptr);
    EXPECT_EQ(world.TryGetComponent<platform::ecs::PostMatrix>(material.Prefab)->Value,
              platform::engine::float4x4::identity());
    EXPECT_FALSE(g.ProgressBarPrefab().IsNull());
    EXPECT_FALSE(g.Empty().IsNull());
    EXPECT_EQ(boot.W.Engine.Templates().Find("Effects/Spark.prefab")->Name(), "Res_Prefab_6");
    EXPECT_EQ(world.TryGetComponent<MapGenerateData>(boot.Scene.Map)->CurChunkIndex,
              (platform::engine::float2{0, 0}));

    // The count comes first so that an unexpected second error fails the test even when the
    // expected line is present.
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bake prefab res error, url:Effects/Missing.prefab"));
}

// The generator starts at Uid 0 and GetUid counts up before it returns, so the first id given out
// is 1.
TEST(BattleBootTest, UidsComeFromTheGlobalGeneratorAndAreWrittenBack) {
    LogCapture log;
    Boot boot;
    boot.Frames(1);
    GlobalAspect g = boot.Global();
    EXPECT_EQ(g.GetUid(), 1u);
    EXPECT_EQ(g.GetUid(), 2u);
    EXPECT_EQ(g.GetUid(), 3u);
    // This copy is taken before the draw and then drawn from once itself. Both must give the same
    // number and end on the same value, which shows that the aspect advances the stored component
    // and not a copy of its own.
    app::RandomSeed expected = *g.Random;
    const uint32_t fresh = g.CreateRandomSeed();
    EXPECT_EQ(fresh, expected.CreateRandomSeed());
    const auto* stored = boot.W.World.TryGetComponent<app::RandomSeed>(boot.Scene.Global);
    EXPECT_EQ(stored->Uid, 3u);
    EXPECT_EQ(stored->Value, expected.Value);
}

// Mission 2 takes the other branch of the set-up: no timeline, therefore no dynamic experience or
// gold.
TEST(BattleBootTest, AMissionWithoutATimelineGetsTheTableModeTag) {
    LogCapture log;
    Boot boot(2);
    boot.Frames(1);
    auto& world = boot.W.World;
    EXPECT_TRUE(world.HasComponent<MonsterSpawnInitTag>(boot.Scene.Global));
    EXPECT_FALSE(world.HasComponent<SpawnTimelineInitTag>(boot.Scene.Global));
    GlobalAspect g = boot.Global();
    EXPECT_FALSE(g.DynamicExpEnable());
    EXPECT_EQ(g.GetWantGold(0), 0);
    // An open map side is held as the largest float, so a plain comparison with the limit works
    // without a separate flag for "unlimited".
    EXPECT_EQ(g.MapAllowHoriz().y, 3.4028235e38f);
    EXPECT_EQ(g.MapWidth(), 0);
}

TEST(BattleBootTest, AMissingCacheTableHoldsTheBattleAndIsRetried) {
    LogCapture log;
    Boot boot;
    // The table is taken away after Load and before any frame, and the cache still fails to
    // finish, so the tables are read by the frames and not by the loader.
    app::TableDatabase::SetHotTableText("Skill", "");
    boot.Frames(3);
    auto& world = boot.W.World;
    EXPECT_TRUE(world.HasComponent<CacheInitTag>(boot.Scene.Cache));
    EXPECT_FALSE(world.HasComponent<CacheInitialed>(boot.Scene.Cache));
    // The global stage has its own tables in place and waits only because the cache is not ready.
    EXPECT_TRUE(world.HasComponent<GlobalInitTag>(boot.Scene.Global));
    EXPECT_FALSE(world.HasComponent<GlobalInitialized>(boot.Scene.Global));

    test::UseBootTables();
    // One frame is enough for both stages: the cache finishes first and the global set-up sees the
    // result within the same frame.
    boot.Frames(1);
    EXPECT_TRUE(world.HasComponent<CacheInitialed>(boot.Scene.Cache));
    EXPECT_TRUE(world.HasComponent<GlobalInitialized>(boot.Scene.Global));
}

// The cache does not depend on the mission, so it completes as usual and only the global stage
// stops.
TEST(BattleBootTest, AMissingMissionRowLogsOnceAndLeavesTheGlobalEntityAsBaked) {
    LogCapture log;
    Boot boot(99);
    boot.Frames(3);
    auto& world = boot.W.World;
    EXPECT_TRUE(world.HasComponent<CacheInitialed>(boot.Scene.Cache));
    EXPECT_TRUE(world.HasComponent<GlobalInitTag>(boot.Scene.Global));
    EXPECT_FALSE(world.HasComponent<GlobalInitialized>(boot.Scene.Global));
    EXPECT_FALSE(world.HasComponent<GlobalData>(boot.Scene.Global));
    // Three frames each find the row missing, yet one line is expected: the retry goes on silently
    // after the first report.
    size_t lines = 0;
    for (const auto& entry : log.Entries())
        if (entry.Text.find("table Mission has no row 99") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u);
}

// The timeline reaches level 3; without its "Level" row nothing of the set-up reaches the global
// entity (it stays as baked and says so once), and the frame after the row appears sets it all up.
TEST(BattleBootTest, AMissingLevelRowLeavesTheGlobalEntityAsBakedUntilTheRowAppears) {
    LogCapture log;
    Boot boot;
    app::TableDatabase::SetHotTableText("Level", "id\tneedExp\n1\t100\n2\t200\n");
    // Clearing the parsed tables after replacing the text makes the next read use the two-row
    // version.
    app::TableDatabase::ClearCache();
    boot.Frames(3);
    auto& world = boot.W.World;
    const Entity e = boot.Scene.Global;
    EXPECT_TRUE(world.HasComponent<CacheInitialed>(boot.Scene.Cache));
    EXPECT_TRUE(world.HasComponent<GlobalInitTag>(e));
    EXPECT_FALSE(world.HasComponent<GlobalInitialized>(e));
    EXPECT_FALSE(world.HasComponent<GlobalData>(e));
    // These checks guard the rule that the set-up works out everything it needs before it adds the
    // first component. A half-filled entity would otherwise meet a second attempt on the next
    // frame.
    EXPECT_FALSE(world.HasComponent<app::RandomSeed>(e));
    EXPECT_FALSE(world.HasComponent<InputProperties>(e));
    EXPECT_FALSE(world.HasComponent<DynamicExpData>(e));
    EXPECT_FALSE(world.HasComponent<SpawnTimelineInitTag>(e));
    size_t lines = 0;
    for (const auto& entry : log.Entries())
        if (entry.Level == LogLevel::Error && entry.Text.find("table Level has no row 3") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u);

    test::UseBootTables();
    boot.Frames(1);
    EXPECT_TRUE(world.HasComponent<GlobalInitialized>(e));
    EXPECT_FALSE(world.HasComponent<GlobalInitTag>(e));
    GlobalAspect g = boot.Global();
    EXPECT_EQ(g.TotalExp(), 600);  // 100 + 200 + 300
    EXPECT_EQ(g.TotalGold(), 30);
    EXPECT_TRUE(world.HasComponent<SpawnTimelineInitTag>(e));
}

namespace {

// Copies the elements out, because a buffer belongs to its world and the states are compared after
// both worlds are gone.
template <class T>
std::vector<T> Elements(platform::ecs::DynamicBuffer<T> buffer) {
    return std::vector<T>(buffer.begin(), buffer.end());
}

// Everything the first frame leaves on the global entity, by value.
struct GlobalState {
    app::RandomSeed Seed;
    GlobalData Data;
    InputProperties Input;
    GlobalMonsterPauseData Freeze;
    GlobalBossInfo Boss;
    DynamicExpData Exp;
    DynamicGoldData Gold;
    GlobalPrefabs Prefabs;
    std::vector<PlayerFeatures> Features;
    std::vector<BossDropItems> BossDrops;
    std::vector<NormalDropItems> NormalDrops;
    std::vector<ResourceBuffer> Resources;
    bool TimelineTag = false;
};

// Must run before the scene is unloaded. Each part is copied by value, and the input is fetched
// from the world through the aspect's entity.
GlobalState StateOf(platform::ecs::World& world, GlobalAspect& g) {
    GlobalState s;
    s.Seed = *g.Random;
    s.Data = *g.GlobalData;
    s.Input = world.GetComponent<InputProperties>(g.Entity);
    s.Freeze = *g.GlobalMonsterPauseData;
    s.Boss = *g.GlobalBossInfo;
    s.Exp = *g.DynamicExpData;
    s.Gold = *g.DynamicGoldData;
    s.Prefabs = *g.GlobalPrefabs;
    s.Features = Elements(g.PlayerFeatures);
    s.BossDrops = Elements(g.BossDropItems);
    s.NormalDrops = Elements(g.NormalDropItems);
    s.Resources = Elements(g.ResourceList);
    s.TimelineTag = world.HasComponent<SpawnTimelineInitTag>(g.Entity);
    return s;
}

}  // namespace

TEST(BattleBootTest, TwoBootsWithOneFrameStepGiveIdenticalGlobalEntities) {
    LogCapture log;
    // Compared by value, where a difference reads best, and as whole byte images.
    std::vector<std::byte> images[2];
    GlobalState states[2];
    for (int run = 0; run < 2; ++run) {
        // Declared inside the loop, so the second run starts with a new world and can't inherit
        // entity ids or random state from the first.
        Boot boot;
        boot.Frames(1);
        boot.W.World.WriteSnapshot(images[run]);
        GlobalAspect g = boot.Global();
        states[run] = StateOf(boot.W.World, g);
        BattleSceneLoader::Unload(boot.W.World, boot.Scene);
        // A count of zero means that Unload also removes the entities made during the first frame,
        // such as the baked templates, and not just those Load created.
        EXPECT_EQ(boot.W.World.EntityCount(), 0);
    }
    const GlobalState& a = states[0];
    const GlobalState& b = states[1];
    EXPECT_EQ(a.Seed.Value, b.Seed.Value);
    EXPECT_EQ(a.Seed.Uid, b.Seed.Uid);
    EXPECT_TRUE(a.Data == b.Data);
    EXPECT_TRUE(a.Input == b.Input);
    EXPECT_TRUE(a.Freeze == b.Freeze);
    EXPECT_TRUE(a.Boss == b.Boss);
    EXPECT_TRUE(a.Exp == b.Exp);
    EXPECT_TRUE(a.Gold == b.Gold);
    // These are entity handles, so they match only if both runs create their entities in the same
    // order.
    EXPECT_TRUE(a.Prefabs == b.Prefabs);
    EXPECT_TRUE(a.Features == b.Features);
    EXPECT_TRUE(a.BossDrops == b.BossDrops);
    EXPECT_TRUE(a.NormalDrops == b.NormalDrops);
    EXPECT_TRUE(a.Resources == b.Resources);
    EXPECT_EQ(a.TimelineTag, b.TimelineTag);
    // Guards against the comparison above passing on two empty lists.
    EXPECT_EQ(a.NormalDrops.size(), 5u);
    EXPECT_TRUE(images[0] == images[1]);
}

// Each stage needs exactly one tagged entity. With two it does not choose one but waits, and it
// resumes when the extra one is gone.
TEST(BattleBootTest, TwoTaggedEntitiesStopBothSetUps) {
    LogCapture log;
    Boot boot;
    auto& world = boot.W.World;
    const Entity secondCache = world.CreateEntity();
    world.AddComponent(secondCache, CacheInitTag{});
    boot.Frames(2);
    EXPECT_FALSE(world.HasComponent<CacheInitialed>(boot.Scene.Cache));
    // Removing the extra cache before adding the extra global frees the first stage and blocks the
    // second, so the two checks don't hide each other.
    world.DestroyEntity(secondCache);
    const Entity secondGlobal = world.CreateEntity();
    world.AddComponent(secondGlobal, GlobalInitTag{});
    boot.Frames(2);
    EXPECT_TRUE(world.HasComponent<CacheInitialed>(boot.Scene.Cache));
    EXPECT_TRUE(world.HasComponent<GlobalInitTag>(boot.Scene.Global));
    EXPECT_FALSE(world.HasComponent<GlobalInitialized>(boot.Scene.Global));
}
