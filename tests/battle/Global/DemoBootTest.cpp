// The demo content boots: its tables and templates give a battle whose first frame completes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Game/BuffDeploy.h"
#include "app/Game/BulletBehaviourDeploy.h"
#include "app/Game/BulletDeploy.h"
#include "app/Game/CharacterDeploy.h"
#include "app/Game/DropItemDeploy.h"
#include "app/Game/ElementDeploy.h"
#include "app/Game/FightData.h"
#include "app/Game/HitEffectDeploy.h"
#include "app/Game/MissionDeploy.h"
#include "app/Game/MonsterDeploy.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Game/SkillDeploy.h"
#include "app/Resource/MaterialDetail.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/TableTextSource.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Cache/CacheInitTag.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Cache/HitEffectConfig.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitTag.h"
#include "battle/Global/GlobalInitValues.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/ViewTemplateReaders.h"
#include "battle/MonsterSpawn/SpawnInitTags.h"
#include "battle/Player/InputProperties.h"
#include "battle/SystemGroups/BattleFrame.h"
#include "platform/ecs/FrameRunner.h"
#include "platform/ecs/Transforms.h"
#include "platform/ecs/World.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/WorldClock.h"
#include "tests/battle/BootedBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

namespace {

// Boots the real content folder in place of the test tables and runs the first frame in the
// constructor, so a test sees the battle only after set-up. The member order matters: Runner is
// built on World and Frame on Runner, and destruction goes the other way round.
struct DemoWorld {
    platform::engine::Engine Engine;
    platform::ecs::World World;
    platform::engine::WorldClock Clock;
    platform::ecs::FrameRunner Runner{World};
    // The first frame alone: the hero's spawner, which the ready map lets run, stays out.
    BattleFrame Frame{Runner, test::BootedBattle::WithHeroSpawner({}, false)};
    BattleScene Scene;

    explicit DemoWorld(int32_t missionId) {
        // Both caches are emptied before the content root is set, since text or rows left by an
        // earlier test would otherwise be served instead of the demo tables.
        app::TableDatabase::ClearTextCache();
        app::TableDatabase::ClearCache();
        app::SetTableContentRoot(GAME_CONTENT_DIR);
        World.SetResource(&Clock);
        // The readers are registered before the descriptions are loaded, so that they are in place
        // when the template files are read.
        app::MaterialDetail::RegisterTemplateReader(Engine.Templates());
        battle::RegisterViewTemplateReaders(Engine.Templates());
        Engine.Templates().LoadDescriptionFolder(std::string(GAME_CONTENT_DIR) + "/Templates");
        Engine.Templates().LoadDescriptionFile(std::string(GAME_CONTENT_DIR) + "/AutoMaterial/AutoMaterial.json");
        app::FightData::MissionId = missionId;
        app::FightData::CharacterId = 1;
        app::FightData::Params = {};
        // Start values that differ from zero and from each other, so the totals checked later (5
        // and 7) can't come from a default or from a mix-up of the two.
        app::FightData::Params.StartExp = 5;
        app::FightData::Params.StartGold = 7;
        app::FightData::PlayerProps = {};
        app::FightData::PlayerProps.Atk = 12;
        app::FightData::MonsterProps = {};
        app::FightData::PlayerFeatures = {3};
        // A pair is an item and how many of it: {5, 2} becomes two separate drop elements of value
        // 5.
        app::FightData::BossItemDrop = {{5, 2}};
        app::FightData::NormalItemDrop = {{1, 1}, {2, 1}, {3, 1}};
        app::FightData::GoldDropCount = 2;
        Scene = BattleSceneLoader::Load(World, Engine);
        Runner.RunFrame();
    }
    // The parsed tables outlive this object, so they are dropped here to keep demo rows out of the
    // tests that follow.
    ~DemoWorld() { app::TableDatabase::ClearCache(); }
};

}  // namespace

// Every row of the table, in table order, and nothing else.
template <class Deploy, class Row>
void ExpectTableRows(const std::vector<Row>& rows) {
    const auto table = Deploy::GetTable();
    // Without this an empty table would match an empty list and the check would prove nothing.
    EXPECT_GT(rows.size(), 0u) << Deploy::TableName;
    ASSERT_EQ(rows.size(), table.Count()) << Deploy::TableName;
    size_t i = 0;
    for (auto it = table.begin(); it != table.end(); ++it, ++i) {
        const auto record = *it;
        ASSERT_TRUE(record) << Deploy::TableName;
        EXPECT_TRUE(rows[i].Id == record->id) << Deploy::TableName << " row " << i;
    }
}

TEST(DemoBootTest, TheTimelineMissionStartsWithEveryResourceBakedAndNoError) {
    // Declared ahead of the demo because the first frame runs inside its constructor, and errors
    // logged there must be captured too.
    LogCapture log;
    DemoWorld demo(1);
    auto& world = demo.World;

    const Entity cache = demo.Scene.Cache;
    EXPECT_TRUE(world.HasComponent<CacheInitialed>(cache));
    EXPECT_FALSE(world.HasComponent<CacheInitTag>(cache));
    const auto* props = world.TryGetComponent<CacheProperties>(cache);
    ASSERT_NE(props, nullptr);
    ExpectTableRows<app::MonsterDeploy>(props->MonsterConfig->MonsterConfig);
    ExpectTableRows<app::CharacterDeploy>(props->PlayerConfig->PlayerConfig);
    ExpectTableRows<app::BulletDeploy>(props->BulletConfig->BulletConfig);
    ExpectTableRows<app::BulletBehaviourDeploy>(props->BulletBehaviourConfig->BulletBehaviourConfig);
    ExpectTableRows<app::DropItemDeploy>(props->DropItemConfig->DropItemConfig);
    ExpectTableRows<app::BuffDeploy>(props->BuffConfig->BuffConfig);
    ExpectTableRows<app::SkillDeploy>(props->SkillConfig->SkillConfig);
    ExpectTableRows<app::ElementDeploy>(props->ElementConfig->ElementConfig);
    // The hit effect table is read as a single row without an id. Three of its parameters are
    // compared as samples.
    const auto hitRow = app::HitEffectDeploy::GetDeploy();
    ASSERT_TRUE(hitRow);
    const auto* hit = world.TryGetComponent<HitEffectConfig>(cache);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Param1, hitRow->Param1);
    EXPECT_EQ(hit->Param4, hitRow->Param4);
    EXPECT_EQ(hit->Param7, hitRow->Param7);

    const Entity global = demo.Scene.Global;
    EXPECT_TRUE(world.HasComponent<GlobalInitialized>(global));
    EXPECT_FALSE(world.HasComponent<GlobalInitTag>(global));
    ASSERT_NE(world.TryGetComponent<SpawnTimelineInitTag>(global), nullptr);
    EXPECT_EQ(world.TryGetComponent<SpawnTimelineInitTag>(global)->Timer, 0);
    EXPECT_FALSE(world.HasComponent<MonsterSpawnInitTag>(global));
    ASSERT_NE(world.TryGetComponent<InputProperties>(global), nullptr);
    EXPECT_EQ(*world.TryGetComponent<InputProperties>(global), InputProperties{});

    auto g = GlobalAspect::TryGet(world, global);
    ASSERT_TRUE(g.has_value());
    const auto mission = app::MissionDeploy::GetDeploy(1);
    ASSERT_TRUE(mission);
    // Built by the function from the mission row, so edited demo content changes both sides. The
    // literal numbers below it pin the values that the demo itself is meant to have.
    const GlobalData expected = MakeGlobalData(*mission, true);
    EXPECT_TRUE(*g->GlobalData == expected);
    EXPECT_EQ(g->MissionId(), 1);
    EXPECT_EQ(g->DefaultCharacterId(), 1);
    EXPECT_EQ(g->TotalMissionTime(), 300);
    EXPECT_EQ(g->DynamicSpawnStartTime(), 80);
    EXPECT_EQ(g->MapWidth(), 3);
    // The lower side of this map is open and is held as the lowest float.
    EXPECT_EQ(g->MapAllowVert().x, -3.4028235e38f);
    EXPECT_EQ(g->CameraFov(), 10);
    EXPECT_EQ(g->PlayerProps().Atk, 12);
    EXPECT_EQ(g->Random->Value, app::RandomSeed::FromIndex(GetSeedIndex(0.02f)).Value);
    EXPECT_EQ(g->Random->Uid, 0u);
    EXPECT_EQ(*g->GlobalMonsterPauseData, GlobalMonsterPauseData{});
    EXPECT_EQ(*g->GlobalBossInfo, GlobalBossInfo{});

    int32_t missing = 0;
    // Recomputed from the same mission and timeline and compared with what the first frame stored.
    // The totals above zero further down rule out a match between two empty schedules.
    const auto drop = MakeDynamicDrop(expected, *mission, mission->GetSpawnTimeLine(), 2, missing);
    ASSERT_TRUE(drop);
    EXPECT_TRUE(*g->DynamicExpData == drop->Exp);
    EXPECT_TRUE(*g->DynamicGoldData == drop->Gold);
    EXPECT_TRUE(g->DynamicExpEnable());
    // 600 entries for a mission time of 300, which is two entries per unit of time.
    EXPECT_EQ(g->DynamicExpData->WantExp.size(), 600u);
    EXPECT_GT(g->TotalExp(), 0);
    EXPECT_GT(g->TotalGold(), 0);
    EXPECT_EQ(g->TotalDropExp(), 5);
    EXPECT_EQ(g->TotalDropGold(), 7);

    ASSERT_EQ(g->PlayerFeatures.Length(), 1);
    EXPECT_EQ(g->PlayerFeatures[0].Value, 3);
    ASSERT_EQ(g->BossDropItems.Length(), 2);
    for (const auto& item : g->BossDropItems) EXPECT_EQ(item, (BossDropItems{5, 0}));
    // The order of normal drops is not relied on, so the values are sorted before comparing. Only
    // the content must be one each of 1, 2 and 3.
    std::vector<int32_t> normal;
    for (const auto& item : g->NormalDropItems) {
        normal.push_back(item.Value);
        EXPECT_EQ(item.Index, 0);
    }
    std::sort(normal.begin(), normal.end());
    EXPECT_EQ(normal, (std::vector<int32_t>{1, 2, 3}));

    EXPECT_FALSE(g->ProgressBarPrefab().IsNull());
    EXPECT_FALSE(g->DamageNumber().IsNull());
    EXPECT_FALSE(g->ShadowPrefab().IsNull());
    EXPECT_FALSE(g->Empty().IsNull());
    // Equal counts mean that no resource row was skipped, since a row whose template can't be
    // baked would be missing from the list.
    EXPECT_EQ(static_cast<size_t>(g->ResourceList.Length()), app::ResourceDeploy::GetTable().Count());
    ResourceBuffer row;
    ASSERT_TRUE(g->GetResourceInfo(25, row));
    EXPECT_EQ(row.MaxFrame, 6);
    // The three effect kinds: a one-shot particle, a looping particle, a one-shot flip-book.
    ASSERT_TRUE(g->GetResourceInfo(20, row));
    // A frame count of zero or less marks an effect that is not a flip-book; Loop then tells the
    // one-shot from the endless one.
    EXPECT_TRUE(row.MaxFrame <= 0 && !row.Loop);
    ASSERT_TRUE(g->GetResourceInfo(23, row));
    EXPECT_TRUE(row.MaxFrame <= 0 && row.Loop);
    ASSERT_TRUE(g->GetResourceInfo(26, row));
    EXPECT_EQ(row.MaxFrame, 8);
    EXPECT_EQ(row.FrameRate, 30);
    EXPECT_FALSE(row.Loop);
    ASSERT_TRUE(g->GetResourceInfo(1, row));
    EXPECT_TRUE(row.UseHybrid);
    ASSERT_TRUE(g->GetResourceInfo(10, row));
    EXPECT_FALSE(row.UseHybrid);
    EXPECT_FALSE(row.Prefab.IsNull());
    EXPECT_FALSE(g->GetResourceInfo(99, row));
    // Every entity template has its post matrix; scene-object views have no template.
    for (const ResourceBuffer& r : g->ResourceList) {
        if (r.UseHybrid) {
            // The null prefab is the rule for hybrid rows, so the matrix checks below are skipped
            // for them.
            EXPECT_TRUE(r.Prefab.IsNull()) << r.ResourceId;
            continue;
        }
        ASSERT_FALSE(r.Prefab.IsNull()) << r.ResourceId;
        const auto* post = world.TryGetComponent<platform::ecs::PostMatrix>(r.Prefab);
        ASSERT_NE(post, nullptr) << r.ResourceId;
        // This is the x entry of the first rotation column times the x scale. Without rotation y
        // and z are 0 and it is just the scale; with z = 0.5 and scale 2 it is 2 * (1 - 0.5) = 1.
        EXPECT_EQ(post->Value.c0.x, r.PrefabScale.x * (1 - 2 * (r.PrefabRotation.y * r.PrefabRotation.y +
                                                                r.PrefabRotation.z * r.PrefabRotation.z)))
            << r.ResourceId;
        EXPECT_EQ(post->Value.c3, (platform::engine::float4{0, 0, 0, 1})) << r.ResourceId;
    }

    // Each logged error becomes a failure of its own with its text, so one run shows the whole
    // list of content problems.
    for (const std::string& e : log.Texts(LogLevel::Error)) ADD_FAILURE() << e;
}

// Checks only the hand-over: mission 2 ends its first frame with the table tag in place of the
// timeline tag.
TEST(DemoBootTest, TheTableModeMissionHandsOverToTableSpawning) {
    LogCapture log;
    DemoWorld demo(2);
    EXPECT_TRUE(demo.World.HasComponent<GlobalInitialized>(demo.Scene.Global));
    EXPECT_TRUE(demo.World.HasComponent<MonsterSpawnInitTag>(demo.Scene.Global));
    EXPECT_FALSE(demo.World.HasComponent<SpawnTimelineInitTag>(demo.Scene.Global));
}
