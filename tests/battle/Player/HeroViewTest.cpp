/*
 * Follows the hero's model from the character row through the resource loader to the view request
 * and matrix on his entity. ViewWorld swaps in a small character table and picks the row, Spawn
 * makes the hero, and the tests read his HybridInitTag and PostMatrix next to the captured log. A
 * model that cannot be loaded costs the hero his view but not his life. The last test builds its
 * own engine, world and runner from the demo content, and therefore has to clean the shared
 * statics itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/TableTextSource.h"
#include "app/Resource/MaterialDetail.h"
#include "app/Resource/XResource.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Hybrid/HybridEntityController.h"
#include "battle/Hybrid/HybridInitTag.h"
#include "battle/Hybrid/HybridTransform.h"
#include "battle/Player/PlayerWeaponProperties.h"
#include "battle/SystemGroups/BattleFrame.h"
#include "platform/ecs/FrameRunner.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/WorldClock.h"
#include "tests/battle/DemoContent.h"
#include "tests/battle/Player/HeroWorld.h"

using namespace battle;
using battle::test::HeroWorld;
using platform::engine::float4;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

namespace {

// Character 1 is drawn by the fixture's hero template, named without its extension; 2 names a
// template that does not exist, 3 none at all.
struct ViewWorld : HeroWorld {
    // HeroWorld's constructor runs first and sets character 1, so the id is assigned here in the
    // body. Templates and table must both be in place before Spawn, since the hero is made there.
    explicit ViewWorld(int32_t characterId) {
        W.Engine.Templates().LoadDescriptionFile(std::string(GAME_FIXTURES_DIR) + "/battle/hero/Templates.json");
        app::XResource::Init(W.Engine);
        app::TableDatabase::SetHotTableText("Character",
                                            "id\tsz_Model\tScale\tMoveSpeed\n"
                                            "1\tCharacter/Hero\t1.5\t5\n"
                                            "2\tCharacter/Nobody.prefab\t1\t5\n"
                                            "3\t\t1\t5\n");
        app::FightData::CharacterId = characterId;
    }
};

// Takes the column name because a failure inside a helper would otherwise not tell which of the
// four columns was wrong.
void ExpectNear(float4 actual, float4 expected, const char* column) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << column;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << column;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << column;
    EXPECT_NEAR(actual.w, expected.w, 1e-6f) << column;
}

}  // namespace

TEST(HeroView, TheModelTemplateBecomesTheHerosViewRequestAndMatrix) {
    ViewWorld b(1);
    // Starts listening after the set-up and before the spawn, so the empty error list speaks for
    // the making of the hero alone.
    LogCapture log;
    b.Spawn();
    auto& w = b.World();
    ASSERT_FALSE(b.Hero.IsNull());
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());

    const auto* tag = w.TryGetComponent<HybridInitTag>(b.Hero);
    // ASSERT and not EXPECT, as the lines below read through the pointer.
    ASSERT_NE(tag, nullptr);
    const platform::engine::SceneObject* view = tag->GameObj.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Name(), "Hero");
    // The hero gets an object of his own made from the template. With the template itself, changes
    // to one view would reach whatever else is made from it.
    EXPECT_FALSE(view->IsTemplate());
    // The row's Scale travels in the request and is not multiplied into the matrix checked below.
    EXPECT_EQ(tag->Scale, 1.5f);
    EXPECT_EQ(tag->Type, HybridType::Player);
    EXPECT_EQ(tag->ParamId, 1);
    EXPECT_FALSE(tag->FlipLeft);

    // A quarter turn about z, the columns scaled by (2, 3, 1), no translation.
    const auto& m = w.GetComponent<platform::ecs::PostMatrix>(b.Hero).Value;
    // A quarter turn sends x to y and y to -x. The x column scaled by 2 becomes (0, 2, 0) and the
    // y column scaled by 3 becomes (-3, 0, 0). Had the row's 1.5 been mixed in, they would show 3
    // and -4.5.
    ExpectNear(m.c0, {0, 2, 0, 0}, "c0");
    ExpectNear(m.c1, {-3, 0, 0, 0}, "c1");
    ExpectNear(m.c2, {0, 0, 1, 0}, "c2");
    ExpectNear(m.c3, {0, 0, 0, 1}, "c3");
}

// A wrong path and an empty one end alike: the hero lives, has no view request, and keeps the
// identity matrix.
TEST(HeroView, WithoutAModelTheHeroPlaysWithNoViewAndAPlainMatrix) {
    struct Case {
        int32_t CharacterId;
        const char* Error;
    };
    // The path appears in the message just as the row spells it, extension included, so it can be
    // searched for in the table.
    for (const Case c : {Case{2, "character 2: no model at \"Character/Nobody.prefab\", the hero has no view"},
                         Case{3, "character 3: no model at \"\", the hero has no view"}}) {
        ViewWorld b(c.CharacterId);
        LogCapture log;
        b.Spawn();
        auto& w = b.World();
        ASSERT_FALSE(b.Hero.IsNull());
        EXPECT_EQ(w.TryGetComponent<HybridInitTag>(b.Hero), nullptr);
        EXPECT_EQ(w.GetComponent<platform::ecs::PostMatrix>(b.Hero).Value, platform::engine::float4x4::identity());
        const auto errors = log.Texts(LogLevel::Error);
        // Counts this one text and ignores other errors, since a failed load may log lines of its
        // own.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), c.Error), 1) << c.CharacterId;
    }
}

TEST(HeroView, LoadObjectNeedsAPath) {
    HeroWorld b;
    app::XResource::Init(b.W.Engine);
    LogCapture log;
    EXPECT_EQ(app::XResource::LoadGameObject(""), nullptr);
    // Checked before the next call, because the log keeps growing and the list is compared as a
    // whole.
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"LoadObject error, resource is null"});
    // An unknown path also gives null, so callers have to test the result in both cases.
    EXPECT_EQ(app::XResource::LoadObject("Effects/Nowhere"), nullptr);
    ASSERT_NE(app::XResource::LoadObject("Effects/Spark"), nullptr);
    EXPECT_TRUE(app::XResource::LoadObject("Effects/Spark")->IsTemplate());
    // The same pointer with and without the extension: both spellings lead to one shared template,
    // not to two copies.
    EXPECT_EQ(app::XResource::LoadObject("Effects/Spark.prefab"), app::XResource::LoadObject("Effects/Spark"));
}

// The demo content's hero, in a headless battle of the demo mission: his model's template, his
// weapon's skills.
TEST(HeroView, TheDemoHeroComesWithHisModelAndWeapon) {
    // Declared outermost first: the runner refers to the world and the frame to the runner, so
    // they must be destroyed in the reverse order.
    platform::engine::Engine engine;
    platform::ecs::World world;
    platform::engine::WorldClock clock;
    platform::ecs::FrameRunner runner{world};
    BattleFrame frame{runner};
    world.SetResource(&clock);
    test::UseDemoContent(engine);
    // Clears first and fills afterwards; the other way round the mission, character and hit points
    // would be lost.
    app::FightData::Clear();
    app::FightData::MissionId = 1;
    app::FightData::CharacterId = 1001;
    app::FightData::PlayerProps.Hp = 100;
    LogCapture log;
    BattleScene scene = BattleSceneLoader::Load(world, engine);
    runner.RunFrame();
    // The hero waits for a map. One is made by hand just when the first frame has left none, so
    // the test runs either way.
    if (world.LiveCount<MapProperties>() == 0) world.CreateEntity(MapProperties{20, 3, 3});
    runner.RunFrame();

    ASSERT_EQ(world.LiveCount<LocalPlayerTag>(), 1);
    const auto hero = world.GetSingletonEntity<LocalPlayerTag>();
    // Made in the first frame, the view is bound to him by the end of the second.
    EXPECT_EQ(world.TryGetComponent<HybridInitTag>(hero), nullptr);
    const auto* view = world.TryGetComponent<HybridTransform>(hero);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Value.Get(), nullptr);
    EXPECT_EQ(view->Value->Name(), "Warden");
    EXPECT_TRUE(world.HasComponent<HybridEntityController>(hero));
    const auto weapon = world.GetComponent<PlayerWeaponProperties>(hero);
    EXPECT_EQ(weapon.NormalWeaponSkillId, 1001);
    EXPECT_EQ(weapon.UltimateWeaponSkillId, 1002);
    // Other errors are let through. Just a failed load or a missing model would mean that the demo
    // content and its tables do not match.
    for (const std::string& error : log.Texts(LogLevel::Error)) {
        EXPECT_EQ(error.find("LoadObject"), std::string::npos) << error;
        EXPECT_EQ(error.find("no model"), std::string::npos) << error;
    }
    // Unloads while world and engine are still alive. There is no HeroWorld here to reset the
    // statics, so fight data and table cache are emptied by hand, or later tests would see the
    // demo's rows.
    BattleSceneLoader::Unload(world, scene);
    app::FightData::Clear();
    app::TableDatabase::ClearCache();
}
