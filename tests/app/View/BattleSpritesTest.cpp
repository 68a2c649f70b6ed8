#include "app/View/BattleSprites.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Renderer.h"
#include "platform/render/Renderer2D.h"

namespace {

using platform::engine::float4;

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
        Pass.AddProvider([this](platform::render::ScenePass& p) { Sprites.AddTo(p); });
    }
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
        ASSERT_TRUE(R->ReadPixels(Px));
    }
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
    EXPECT_EQ(b.Sprites.EntitiesSeen(), 2u);
    const SDL_Color left = b.At(80 - 24, 60), right = b.At(80 + 24, 60);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 0);
    EXPECT_EQ(right.r, 0);  // tiling (0, 0) hides it
}

TEST(BattleSpritesTest, TheRendererPlaceUnderTheTemplateRootScalesAndPushesBack) {
    Battle b;
    b.Look("Map/Tile.prefab", true)->SetColor("_Color", {0, 0, 1, 1});
    b.Look("Drop/Gem.prefab")->SetColor("_Color", {0, 1, 0, 1});
    b.Entity("Drop/Gem.prefab", 0, 0, 0.05f);
    b.Entity("Map/Tile.prefab", 0, 0, 0);  // drawn at z 1: behind the gem
    b.Draw();
    EXPECT_EQ(b.At(80, 60).g, 255);
    EXPECT_EQ(b.At(80 + 9, 60).b, 255);  // 2 units wide: 12 px each side of the centre
    EXPECT_EQ(b.At(80 + 15, 60).b, 0);
}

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

}  // namespace
