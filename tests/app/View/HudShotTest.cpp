// A picture of the demo battle a few frames in: the hero's hit-point bar stands over the gold
// circle under him. Drawn offscreen by the software renderer, saved as a PNG and read back pixel
// by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Hybrid/HybridController.h"
#include "battle/Hybrid/HybridEntityController.h"
#include "battle/Map/MapProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/SystemGroups/BattleFrame.h"
#include "platform/ecs/FrameRunner.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/WorldClock.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/ScenePass.h"
#include "tests/battle/DemoContent.h"

using namespace battle;

namespace {

struct Rgb {
    int r, g, b;
};

// Loads the battle, runs six frames, then draws the scene once and searches the pixel column
// through the hero for the bar and the circle. Colours and rows are compared, not a stored
// picture, so small changes in the drawing do not break the test.
TEST(HybridHudShot, TheHerosBarStandsOverHimInADemoBattle) {
    platform::engine::Engine engine;
    platform::ecs::World world;
    platform::engine::WorldClock clock;
    platform::ecs::FrameRunner runner{world};
    BattleFrame frame{runner};
    world.SetResource(&clock);
    test::UseDemoContent(engine);
    // FightData is static and outlives a test, so it is cleared before the values are set and
    // again at the end. The values have to be in place before the scene is loaded.
    app::FightData::Clear();
    app::FightData::MissionId = 1;
    app::FightData::CharacterId = 1001;
    app::FightData::PlayerProps.Hp = 100;
    BattleScene scene = BattleSceneLoader::Load(world, engine);
    // One step is a frame of the world followed by a frame of the engine.
    auto step = [&] {
        runner.RunFrame();
        engine.RunFrame();
    };
    step();
    // Adds map properties only if the first step brought none, so that the world does not end up
    // with two.
    if (world.LiveCount<MapProperties>() == 0) world.CreateEntity(MapProperties{20, 3, 3});
    for (int i = 0; i < 5; ++i) step();

    const auto hero = world.GetSingletonEntity<LocalPlayerTag>();
    ASSERT_FALSE(hero.IsNull());
    const auto* view = world.TryGetComponent<HybridEntityController>(hero);
    ASSERT_NE(view, nullptr);
    PlayerHud* hud = view->Value->Hud();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->Canvas->WorldCamera.Get(), nullptr) << "drawn through the battle's camera";
    const platform::engine::Camera* camera = platform::engine::Camera::MainCamera();
    ASSERT_NE(camera, nullptr);

    const std::string dir = (std::filesystem::temp_directory_path() / "hud_shot").string();
    std::filesystem::create_directories(dir);
    std::string error;
    auto renderer = platform::render::Renderer2D::CreateOffscreen(640, 480, GAME_CONTENT_DIR, error);
    ASSERT_NE(renderer, nullptr) << error;
    platform::render::ScenePass pass(engine);
    renderer->BeginFrame({0, 0, 0, 1});
    pass.Draw(*renderer, camera, 0);
    renderer->EndFrame();
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(renderer->ReadPixels(pixels));
    EXPECT_TRUE(renderer->SavePng(dir + "/hud.png"));
    // The frame is 640 pixels wide with four bytes a pixel; the fourth, alpha, is left out.
    auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4;
        return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
    };

    // Where the hero stands in the frame, and the rows of the bar's green and the circle's gold.
    const auto view2d = platform::render::View2D::Of(*camera, 640, 480);
    // The hero's place is taken from the world and turned into pixels with the same camera and
    // frame size as the drawing, so the column searched is the one he was drawn in.
    const platform::engine::float3 p = world.GetComponent<platform::ecs::EntityTransform>(hero).Position;
    const auto centre = view2d.ToPixels({p.x, p.y});
    const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
    // Keeps the column well inside the frame; one outside 0 to 639 would read pixels of another
    // row or beyond the buffer.
    ASSERT_GT(cx, 20);
    ASSERT_LT(cx, 620);
    // -1 means not found. The green row keeps its first match, the top of the bar, while the gold
    // row is overwritten by each later match and ends as the lowest one.
    int greenRow = -1, goldRow = -1;
    for (int y = 0; y < 480; ++y) {
        const Rgb c = at(cx, y);
        if (greenRow < 0 && c.g > 180 && c.r < 140 && c.b < 140) greenRow = y;
        // Gold needs strong red, which the test for green rules out, so no pixel can count as
        // both.
        if (c.r > 200 && c.g > 150 && c.b < 110) goldRow = y;
    }
    ASSERT_GE(greenRow, 0) << "no hit-point bar in " << dir << "/hud.png";
    ASSERT_GE(goldRow, 0) << "no gold circle in " << dir << "/hud.png";
    // Rows are counted downwards from the top, so a smaller number is higher in the picture.
    EXPECT_LT(greenRow, cy) << "the bar is over the hero";
    EXPECT_GT(goldRow, greenRow);
    // Two rows of slack: with the hero at row 240, gold at 238 or lower down passes.
    EXPECT_GE(goldRow, cy - 2) << "the circle is under him";

    BattleSceneLoader::Unload(world, scene);
    app::FightData::Clear();
    app::TableDatabase::ClearCache();
}

}  // namespace
