// A small scene for pixel tests: an engine with a camera, the offscreen software renderer and a
// folder of test textures written by the test itself.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/ScenePass.h"

namespace rendertest {

// Plain ints let tests write computed channels such as 10 * tile + 5 in braces without a narrowing
// error.
struct Rgb {
    int r, g, b;
};

// Cells of one colour each, cellsX x cellsY of 4 x 4 pixels, optionally split into a left and a
// right colour.
inline void WriteSheet(const std::string& file, const std::vector<SDL_Color>& cells, int columns, int rows,
                       const std::vector<SDL_Color>& right = {}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, columns * 4, rows * 4, 32, SDL_PIXELFORMAT_RGBA32);
    // Cells run row by row, so with 4 columns cell 5 is column 1, row 1, starting at pixel (4, 4).
    // The colour lists need at least columns x rows entries.
    for (int i = 0; i < columns * rows; ++i) {
        const SDL_Color l = cells[static_cast<size_t>(i)];
        const SDL_Color r = right.empty() ? l : right[static_cast<size_t>(i)];
        SDL_Rect left{(i % columns) * 4, (i / columns) * 4, 2, 4}, rightRect{(i % columns) * 4 + 2, (i / columns) * 4, 2, 4};
        SDL_FillRect(s, &left, SDL_MapRGBA(s->format, l.r, l.g, l.b, l.a));
        SDL_FillRect(s, &rightRect, SDL_MapRGBA(s->format, r.r, r.g, r.b, r.a));
    }
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

// Member order matters: the engine must be built before the camera references that are initialised
// from it. Build one Scene at a time within a test, since two would share a folder and the first
// destroyed would delete it.
struct Scene {
    std::string Dir;
    platform::engine::Engine E;
    platform::engine::SceneObject& CameraObject = E.CreateObject("camera");
    platform::engine::Camera& Cam = CameraObject.AddComponent<platform::engine::Camera>();
    std::unique_ptr<platform::render::Renderer2D> R;
    std::unique_ptr<platform::render::ScenePass> Pass;
    std::vector<uint8_t> Pixels;

    explicit Scene(int w = 160, int h = 120) {
        // The folder is named after the running test, so a Scene can only be built inside one.
        Dir = (std::filesystem::temp_directory_path() /
               ("render_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        std::filesystem::create_directories(Dir);
        std::string error;
        R = platform::render::Renderer2D::CreateOffscreen(w, h, Dir, error);
        // An ASSERT_ macro returns from its function, which a constructor does not allow, hence
        // EXPECT_.
        EXPECT_NE(R, nullptr) << error;
        Pass = std::make_unique<platform::render::ScenePass>(E);
        // Half the height of the view in world units: 120 pixels over 10 units gives 12 pixels a
        // unit at the default frame size.
        Cam.OrthographicSize = 5;
    }
    ~Scene() {
        // The pass goes before the renderer it draws with, and both before the folder the renderer
        // was given. The error_code overload keeps a failed removal from throwing out of the
        // destructor.
        Pass.reset();
        R.reset();
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }

    std::shared_ptr<platform::engine::Material> Sprite(const std::string& name, float x, float y, float z,
                                                       const std::string& texture = {}, float size = 1) {
        platform::engine::SceneObject& o = E.CreateObject(name);
        o.GetTransform().SetLocalPosition({x, y, z});
        o.GetTransform().SetLocalScale({size, size, 1});
        auto m = std::make_shared<platform::engine::Material>(name, "Sprite");
        m->Texture = texture;
        // The component and the caller share one material, so properties set on the returned
        // pointer after this call still show in the next Draw.
        o.AddComponent<platform::engine::Renderer>(m);
        return m;
    }

    // Pixels are read back only after EndFrame. A failed read ends this function but not the
    // calling test.
    void Draw(double time = 0, platform::engine::Color clear = {0, 0, 0, 1}) {
        R->BeginFrame(clear);
        Pass->Draw(*R, &Cam, time);
        R->EndFrame();
        ASSERT_TRUE(R->ReadPixels(Pixels));
    }
    Rgb At(int x, int y) const {
        // Four bytes a pixel, rows from the top: (80, 60) in a frame 160 wide is (60 * 160 + 80) *
        // 4 = 38720. Draw must have run first, and the point must lie in the frame.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(R->Width()) + static_cast<size_t>(x)) * 4;
        return {Pixels[i], Pixels[i + 1], Pixels[i + 2]};
    }
};

// The slack applies to each channel separately and absorbs rounding: half of 255 may come out as
// 127 or 128.
inline ::testing::AssertionResult Near(Rgb got, Rgb want, int slack = 3) {
    if (std::abs(got.r - want.r) <= slack && std::abs(got.g - want.g) <= slack && std::abs(got.b - want.b) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

}  // namespace rendertest
