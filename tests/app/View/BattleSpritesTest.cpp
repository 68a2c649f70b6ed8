/*
 * Draws battle entities offscreen through a ScenePass and judges the result by reading pixels
 * back. Each test registers templates under a path, creates entities that refer to those paths by
 * hash, and draws; the pass then asks BattleSprites for the entities' sprites through a provider.
 * Single pixels show colour, size and depth order, while whole frames are compared to show that
 * the number of worker threads changes nothing.
 */
#include "app/View/BattleSprites.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Renderer.h"
#include "platform/render/Renderer2D.h"

namespace {

using platform::engine::float4;

// One engine, one world and a 160 x 120 frame. The order of the members matters, since they are
// initialised as declared: the camera needs the engine, the pass needs the engine, and the sprites
// need both the world and the engine's templates.
struct Battle {
    platform::engine::Engine E;
    platform::ecs::World World;
    platform::engine::SceneObject& CameraObject = E.CreateObject("camera");
    platform::engine::Camera& Cam = CameraObject.AddComponent<platform::engine::Camera>();
    std::unique_ptr<platform::render::Renderer2D> R;
    platform::render::ScenePass Pass{E};
    app::BattleSprites Sprites{World, E.Templates()};
    std::vector<uint8_t> Px;

    Battle() {
        std::string error;
        R = platform::render::Renderer2D::CreateOffscreen(160, 120, "", error);
        // The provider captures this, so a Battle has to stay at its address for as long as its
        // pass is used.
        Pass.AddProvider([this](platform::render::ScenePass& p) { Sprites.AddTo(p); });
    }
    // Registers a template whose renderer sits on the root or, with childScaled, on a child twice
    // as large and 1 deeper. The material is returned so that a test can still recolour it or
    // change its shader before drawing.
    std::shared_ptr<platform::engine::Material> Look(const std::string& path, bool childScaled = false) {
        platform::engine::SceneObject& root = E.Templates().Create(path, "look");
        auto m = std::make_shared<platform::engine::Material>("look", "Sprite");
        m->SetColor("_Color", {1, 1, 1, 1});
        if (childScaled) {
            platform::engine::SceneObject& child = E.CreateObject("ground", &root.GetTransform());
            child.GetTransform().SetLocalScale({2, 2, 1});
            child.GetTransform().SetLocalPosition({0, 0, 1});
            child.AddComponent<platform::engine::Renderer>(m);
        } else {
            root.AddComponent<platform::engine::Renderer>(m);
        }
        return m;
    }
    // The entity knows its look only as a hash of the path, and its place only as a world matrix;
    // the template itself is registered separately through Look.
    platform::ecs::Entity Entity(const std::string& path, float x, float y, float z) {
        const platform::ecs::Entity e = World.CreateEntity();
        World.AddComponent(e, battle::RenderLook{battle::RenderLook::HashOf(path)});
        platform::ecs::WorldMatrix wm;
        wm.Value = platform::engine::float4x4::TRS({x, y, z}, platform::engine::quaternion::identity(), 1);
        World.AddComponent(e, wm);
        return e;
    }
    void Draw() {
        R->BeginFrame({0, 0, 0, 1});
        Pass.Draw(*R, &Cam, 0);
        R->EndFrame();
        // ASSERT_TRUE returns from Draw alone, so after a failed read the calling test still runs
        // on.
        ASSERT_TRUE(R->ReadPixels(Px));
    }
    // Four bytes a pixel, row by row: (80, 60) starts at byte (60 * 160 + 80) * 4 = 38720. Px is
    // empty until Draw has run, and neither coordinate is checked.
    SDL_Color At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * 160 + static_cast<size_t>(x)) * 4;
        return {Px[i], Px[i + 1], Px[i + 2], Px[i + 3]};
    }
};

TEST(BattleSpritesTest, EntitiesAreDrawnWithTheirTemplateMaterialAndTheirOverrides) {
    Battle b;
    b.Look("Bullet/Dot.prefab");
    const platform::ecs::Entity red = b.Entity("Bullet/Dot.prefab", -2, 0, 0);
    const platform::ecs::Entity hidden = b.Entity("Bullet/Dot.prefab", 2, 0, 0);
    b.World.AddComponent(red, battle::MaterialColor{float4{1, 0, 0, 1}});
    b.World.AddComponent(hidden, battle::MaterialTiling{{0, 0}});
    b.Draw();
    // The hidden entity is counted too: seen means found in the world, not visible in the frame.
    EXPECT_EQ(b.Sprites.EntitiesSeen(), 2u);
    // One unit is 12 pixels and the origin falls on (80, 60), so entities at x -2 and 2 have their
    // centres 24 pixels to each side.
    const SDL_Color left = b.At(80 - 24, 60), right = b.At(80 + 24, 60);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 0);
    EXPECT_EQ(right.r, 0);  // tiling (0, 0) hides it
}

TEST(BattleSpritesTest, TheRendererPlaceUnderTheTemplateRootScalesAndPushesBack) {
    Battle b;
    b.Look("Map/Tile.prefab", true)->SetColor("_Color", {0, 0, 1, 1});
    b.Look("Drop/Gem.prefab")->SetColor("_Color", {0, 1, 0, 1});
    // The gem lies deeper than the tile's entity, 0.05 against 0. Only the child's own z of 1 puts
    // the tile behind it, so a renderer place that was ignored would show blue at the centre.
    b.Entity("Drop/Gem.prefab", 0, 0, 0.05f);
    b.Entity("Map/Tile.prefab", 0, 0, 0);  // drawn at z 1: behind the gem
    b.Draw();
    EXPECT_EQ(b.At(80, 60).g, 255);
    // The gem is 1 unit wide and ends 6 pixels from the centre, so 9 pixels out only the tile is
    // left, and 15 is past the tile as well.
    EXPECT_EQ(b.At(80 + 9, 60).b, 255);  // 2 units wide: 12 px each side of the centre
    EXPECT_EQ(b.At(80 + 15, 60).b, 0);
}

// Two entities drawn in two frames meet the bare look four times, yet one error is expected: the
// report is made per look, not per entity or frame.
TEST(BattleSpritesTest, ALookWithoutAMaterialIsMagentaAndReportedOnce) {
    Battle b;
    b.E.Templates().Create("Effect/Bare.prefab", "bare");
    b.Entity("Effect/Bare.prefab", 0, 0, 0);
    b.Entity("Effect/Bare.prefab", 1, 0, 0);
    platform::engine::LogCapture log;
    b.Draw();
    b.Draw();
    const SDL_Color c = b.At(80, 60);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "Effect/Bare.prefab"));
}

// A crowded frame: scene objects with materials of their own, entities of three looks (one a
// bar) with overrides, off-frame ones, many equal depths.
void Crowd(Battle& b) {
    b.Look("Bullet/Dot.prefab")->SetColor("_Color", {1, 1, 0, 1});
    b.Look("Drop/Gem.prefab", true)->SetColor("_Color", {0, 1, 1, 1});
    auto bar = b.Look("Common/Bar.prefab");
    bar->Shader = "Bar";
    bar->Columns = 2;
    uint32_t seed = 12345;
    // A seeded generator in place of a random one, so each Battle gets the same crowd. The
    // unsigned product wraps, and the upper 24 bits, which a float holds exactly, become a
    // fraction from 0 up to but not including 1.
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const char* looks[] = {"Bullet/Dot.prefab", "Drop/Gem.prefab", "Common/Bar.prefab"};
    for (int i = 0; i < 1500; ++i) {
        // Five depths for 1500 entities put 300 at each, so the picture depends heavily on how
        // ties are ordered.
        const float z = static_cast<float>(i % 5) * 0.01f;
        // The frame shows about 6.7 units to each side and 5 up and down, so places up to 8 and 6
        // leave some entities outside it.
        const platform::ecs::Entity e = b.Entity(looks[i % 3], next(-8, 8), next(-6, 6), z);
        if (i % 4 == 0) b.World.AddComponent(e, battle::MaterialColor{float4{next(0, 1), next(0, 1), next(0, 1), 1}});
        if (i % 7 == 0) b.World.AddComponent(e, battle::MaterialAlpha{next(0.2f, 1)});
        // The remainder 2 picks out exactly the entities with the bar look, the third in the list.
        if (i % 3 == 2) b.World.AddComponent(e, battle::MaterialFillRate{next(-0.5f, 0.5f)});
        if (i % 11 == 0) {
            b.World.AddComponent(e, battle::MaterialBlendOpacity{0.5f});
            b.World.AddComponent(e, battle::MaterialBlendColor{float4{1, 0, 0, 1}});
        }
    }
    for (int i = 0; i < 300; ++i) {
        platform::engine::SceneObject& o = b.E.CreateObject("view");
        // These depths, 0 to 0.02, are also used by entities, so sprites from both sources have to
        // be merged in one order.
        o.GetTransform().SetLocalPosition({next(-8, 8), next(-6, 6), static_cast<float>(i % 3) * 0.01f});
        o.GetTransform().SetLocalScale({0.6f, 0.6f, 1});
        auto m = std::make_shared<platform::engine::Material>("view", "Sprite");
        m->SetColor("_Color", {next(0, 1), next(0, 1), next(0, 1), 1});
        m->SetFloat("_BlendOpacity", i % 5 == 0 ? 0.5f : 0);
        o.AddComponent<platform::engine::Renderer>(m);
    }
}

TEST(BattleSpritesTest, AnyNumberOfThreadsDrawsTheSameFrame) {
    std::vector<uint8_t> serial;
    size_t drawn = 0, gathered = 0;
    // The run with 0 workers has to come first, because it fills the values that the other two are
    // compared with.
    for (const uint32_t workers : {0u, 3u, 7u}) {
        Battle b;
        b.World.SetWorkerCount(workers);
        b.Pass.SetParallelFor(b.Sprites.OverWorkers());
        Crowd(b);
        b.Draw();  // the looks are met here for the first time
        // The second frame is the one compared, with the looks already known from the first.
        b.Draw();
        if (workers == 0) {
            serial = b.Px;
            drawn = b.Pass.SpritesDrawn();
            gathered = b.Pass.SpritesGathered();
            // 1500 entities and 300 scene objects, counted before those outside the frame are
            // dropped.
            EXPECT_EQ(gathered, 1800u);
            EXPECT_GT(drawn, 900u);  // items: a bar draws its back and its fill
            continue;
        }
        EXPECT_EQ(b.Pass.SpritesDrawn(), drawn) << workers;
        EXPECT_EQ(b.Pass.SpritesGathered(), gathered) << workers;
        EXPECT_TRUE(b.Px == serial) << workers << " threads drew other pixels";
    }
}

// All 1000 entities cover the same spot at the same depth, so the one drawn last decides the
// colour. The colours repeat every three entities and 999 % 3 is 0, which is red; slices joined in
// another order could end on green or blue.
TEST(BattleSpritesTest, EqualDepthsDrawInEntityOrderAcrossThreads) {
    Battle b;
    b.World.SetWorkerCount(3);
    b.Pass.SetParallelFor(b.Sprites.OverWorkers());
    b.Look("Bullet/Dot.prefab");
    const float4 colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 1000; ++i) {  // more entities than one slice of rows
        const platform::ecs::Entity e = b.Entity("Bullet/Dot.prefab", 0, 0, 0);
        b.World.AddComponent(e, battle::MaterialColor{colours[i % 3]});
    }
    b.Draw();
    const SDL_Color c = b.At(80, 60);  // the last entity, 999, is red
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
}

}  // namespace
