/*
 * Runs the shipped demo content through the real scene loader and frame systems, and checks that
 * the hero, the map chunks and a growing stream of monsters appear. The fixture fills the static
 * fight data and table settings first, because the scene is loaded from them at the end of its
 * constructor. The test then only advances frames and reads the world and the global state.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Game/FightData.h"
#include "app/Resource/MaterialDetail.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/TableTextSource.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Hybrid/ViewTemplateReaders.h"
#include "battle/Map/MapChunkTag.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/SystemGroups/BattleFrame.h"
#include "platform/ecs/FrameRunner.h"
#include "platform/ecs/Transforms.h"
#include "platform/ecs/World.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/WorldClock.h"

namespace battle {
namespace {

using platform::ecs::Entity;

// The shipped demo mission with its own hero, as the scripts start it, without the scripts.
struct DemoMission {
    // The order of these members matters: they are built from top to bottom, Runner takes World
    // and Frame takes Runner.
    platform::engine::Engine Engine;
    platform::ecs::World World;
    platform::engine::WorldClock Clock;
    platform::ecs::FrameRunner Runner{World};
    BattleFrame Frame{Runner};
    BattleScene Scene;

    DemoMission() {
        // Tables cached by an earlier test must go before the content root is set, or they could
        // be used in place of the shipped ones. In the same way the template readers are
        // registered before the descriptions are loaded.
        app::TableDatabase::ClearTextCache();
        app::TableDatabase::ClearCache();
        app::SetTableContentRoot(GAME_CONTENT_DIR);
        World.SetResource(&Clock);
        app::MaterialDetail::RegisterTemplateReader(Engine.Templates());
        battle::RegisterViewTemplateReaders(Engine.Templates());
        Engine.Templates().LoadDescriptionFolder(std::string(GAME_CONTENT_DIR) + "/Templates");
        Engine.Templates().LoadDescriptionFile(std::string(GAME_CONTENT_DIR) + "/AutoMaterial/AutoMaterial.json");
        app::FightData::Clear();
        app::FightData::MissionId = 1;
        app::FightData::CharacterId = 1001;
        app::FightData::MonsterProps.Hp = 10;
        app::FightData::MonsterProps.Atk = 1;
        Scene = BattleSceneLoader::Load(World, Engine);
    }
    ~DemoMission() {
        app::FightData::Clear();
        app::TableDatabase::ClearCache();
    }
    void Seconds(float s) {
        // A frame counts as 0.02 s. Adding 0.5 rounds to the nearest whole frame, so a quotient
        // just under 100 for 2 s still gives 100 frames.
        const int frames = static_cast<int>(s / 0.02f + 0.5f);
        for (int i = 0; i < frames; ++i) Runner.RunFrame();
    }
    GlobalAspect Global() { return *GlobalAspect::TryGet(World, Scene.Global); }
    // Sums over all records of the row, since several records can share one TimelineId.
    int32_t MadeByRow(int32_t row) {
        int32_t n = 0;
        World.Query<const SpawnMonsterProperties>().ForEach([&](Entity, const SpawnMonsterProperties& r) {
            if (r.TimelineId == row) n += r.RefreshedCount;
        });
        return n;
    }
};

TEST(DemoMission, TheHeroStandsOnTheTiledMapAndMonstersStreamIn) {
    DemoMission m;
    m.Seconds(0.02f);
    EXPECT_EQ(m.World.LiveCount<LocalPlayerTag>(), 1);
    m.Seconds(0.02f);
    EXPECT_GE(m.World.Query<const platform::ecs::EntityTransform>().WithAll<MapChunkTag>().Count(), 49 - 14);
    m.Seconds(2);
    EXPECT_TRUE(m.Global().SpawnInited());
    EXPECT_EQ(m.Global().TotalBossCount(), 2);
    // Counted by the first row's records, so monsters the hero kills still count.
    int32_t before = 0;
    // Six rounds of 5 s; the first row has to make at least one new monster in each, so a stream
    // that stalls fails at the round where it stops.
    for (int i = 0; i < 6; ++i) {
        m.Seconds(5);
        const int32_t made = m.MadeByRow(1);
        EXPECT_GT(made, before) << m.Global().MissionTime();
        before = made;
    }
    // Six growing rounds alone would only prove 6, so this asks for a denser stream.
    EXPECT_GE(before, 12);
    EXPECT_GE(m.World.Query<const MonsterProperties>().Count(), 1);
}

}  // namespace
}  // namespace battle
