// The demo content boots: its tables and templates give a battle whose first frame completes.
#include <gtest/gtest.h>

#include <string>

#include "app/Game/BulletDeploy.h"
#include "app/Game/FightData.h"
#include "app/Game/MonsterDeploy.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Game/SkillDeploy.h"
#include "app/Resource/MaterialDetail.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/TableTextSource.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/MonsterSpawn/SpawnInitTags.h"
#include "battle/SystemGroups/BattleFrame.h"
#include "platform/ecs/FrameRunner.h"
#include "platform/ecs/World.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/WorldClock.h"

using namespace battle;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

namespace {

struct DemoWorld {
    platform::engine::Engine Engine;
    platform::ecs::World World;
    platform::engine::WorldClock Clock;
    platform::ecs::FrameRunner Runner{World};
    BattleFrame Frame{Runner};
    BattleScene Scene;

    explicit DemoWorld(int32_t missionId) {
        app::TableDatabase::ClearTextCache();
        app::TableDatabase::ClearCache();
        app::SetTableContentRoot(GAME_CONTENT_DIR);
        World.SetResource(&Clock);
        app::MaterialDetail::RegisterTemplateReader(Engine.Templates());
        Engine.Templates().LoadDescriptionFolder(std::string(GAME_CONTENT_DIR) + "/Templates");
        Engine.Templates().LoadDescriptionFile(std::string(GAME_CONTENT_DIR) + "/AutoMaterial/AutoMaterial.json");
        app::FightData::MissionId = missionId;
        app::FightData::Params = {};
        app::FightData::BossItemDrop.clear();
        app::FightData::NormalItemDrop.clear();
        Scene = BattleSceneLoader::Load(World, Engine.Templates());
        Runner.RunFrame();
    }
    ~DemoWorld() { app::TableDatabase::ClearCache(); }
};

}  // namespace

TEST(DemoBootTest, TheTimelineMissionStartsWithOnlyTheRetiredResourceMissing) {
    LogCapture log;
    DemoWorld demo(1);
    auto& world = demo.World;
    EXPECT_TRUE(world.HasComponent<CacheInitialed>(demo.Scene.Cache));
    EXPECT_TRUE(world.HasComponent<GlobalInitialized>(demo.Scene.Global));
    EXPECT_TRUE(world.HasComponent<SpawnTimelineInitTag>(demo.Scene.Global));

    const auto* props = world.TryGetComponent<CacheProperties>(demo.Scene.Cache);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->MonsterConfig->MonsterConfig.size(), app::MonsterDeploy::GetTable().Count());
    EXPECT_EQ(props->BulletConfig->BulletConfig.size(), app::BulletDeploy::GetTable().Count());
    EXPECT_EQ(props->SkillConfig->SkillConfig.size(), app::SkillDeploy::GetTable().Count());

    auto g = GlobalAspect::TryGet(world, demo.Scene.Global);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->MissionId(), 1);
    EXPECT_GT(g->TotalExp(), 0);
    EXPECT_EQ(static_cast<size_t>(g->ResourceList.Length()), app::ResourceDeploy::GetTable().Count() - 1);
    ResourceBuffer row;
    ASSERT_TRUE(g->GetResourceInfo(25, row));
    EXPECT_EQ(row.MaxFrame, 6);
    ASSERT_TRUE(g->GetResourceInfo(1, row));
    EXPECT_TRUE(row.UseHybrid);
    ASSERT_TRUE(g->GetResourceInfo(10, row));
    EXPECT_FALSE(row.UseHybrid);
    EXPECT_FALSE(row.Prefab.IsNull());
    EXPECT_FALSE(g->GetResourceInfo(99, row));

    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bake prefab res error, url:Effect/Retired"));
}

TEST(DemoBootTest, TheTableModeMissionHandsOverToTableSpawning) {
    LogCapture log;
    DemoWorld demo(2);
    EXPECT_TRUE(demo.World.HasComponent<GlobalInitialized>(demo.Scene.Global));
    EXPECT_TRUE(demo.World.HasComponent<MonsterSpawnInitTag>(demo.Scene.Global));
    EXPECT_FALSE(demo.World.HasComponent<SpawnTimelineInitTag>(demo.Scene.Global));
}
