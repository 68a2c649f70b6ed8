/*
 * Builds one of three set-ups from the options: a window with a renderer on it, an offscreen
 * renderer for screenshots, or only a font library for measuring text. Create wires the scene
 * pass, battle sprites, script screens and developer overlay to the renderer, and lends the engine
 * a text measurer. After an engine frame the run loop calls AfterFrame, which draws if needed,
 * saves the screenshots that have come due and presents. Finish then handles a shot without a time
 * and reports the times not reached.
 */
#include "GameDisplay.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "app/Debug/GUIHelper.h"
#include "app/Game/UILayer.h"
#include "app/View/BattleSprites.h"
#include "platform/devgui/ImGuiLayer.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/ScenePass.h"
#include "platform/ui/UIRenderPass.h"
#include "platform/window/Window.h"

namespace game {

namespace {
// Frame count times step can round to just under the requested second; this slack keeps the shot
// from slipping to the next frame.
constexpr double kShotSlack = 1e-9;
const platform::engine::Color kClear{0.08f, 0.09f, 0.12f, 1};
}  // namespace

// Members are destroyed from the last to the first, so the overlay, sprites and pass go before the
// renderer, and the renderer before the window it was created on.
struct GameDisplay::Parts {
    platform::engine::Engine* Engine = nullptr;
    GameOptions Options;
    std::unique_ptr<platform::window::Window> Window;
    std::unique_ptr<platform::render::Renderer2D> Renderer;
    std::unique_ptr<platform::render::ScenePass> Pass;
    std::unique_ptr<app::BattleSprites> Sprites;
    std::unique_ptr<platform::render::FontLibrary> Fonts;  // text layout when nothing is drawn
    std::unique_ptr<platform::devgui::ImGuiLayer> Gui;     // the developer overlay, over everything
    std::vector<double> Times;  // sorted, not yet taken
    bool Several = false;
    bool DrawnThisFrame = false;
    bool InBattle = false;
};

GameDisplay::GameDisplay(std::unique_ptr<Parts> parts) : P_(std::move(parts)) {}

GameDisplay::~GameDisplay() {
    // The measurer holds a plain pointer to an object owned by Parts, so the engine must drop it
    // before Parts is freed. The engine therefore has to outlive the display.
    if (P_ && P_->Engine) P_->Engine->SetTextMeasurer(nullptr);
}

std::unique_ptr<GameDisplay> GameDisplay::Create(platform::engine::Engine& engine, const GameOptions& options,
                                                 platform::ecs::World& world, std::string& error) {
    auto p = std::make_unique<Parts>();
    p->Engine = &engine;
    p->Options = options;
    p->Times = options.ScreenshotTimes;
    std::sort(p->Times.begin(), p->Times.end());
    // Fixed before the run because Times shrinks with each shot; otherwise the last of several
    // would lose its seconds suffix.
    p->Several = p->Times.size() > 1;
    const std::string root = platform::engine::AppFolders::ContentRoot();
    if (options.Window) {
        platform::window::WindowOptions w;
        w.Width = options.Width;
        w.Height = options.Height;
        w.LogicalWidth = options.Width;
        w.LogicalHeight = options.Height;
        w.VSync = !options.FixedStep;
        p->Window = platform::window::Window::Open(w, error);
        if (!p->Window) return nullptr;
        p->Renderer = platform::render::Renderer2D::CreateOnRenderer(p->Window->Renderer(), options.Width,
                                                                      options.Height, root, error);
    } else if (!options.ScreenshotFile.empty()) {
        p->Renderer = platform::render::Renderer2D::CreateOffscreen(options.Width, options.Height, root, error);
    } else {
        // Nothing is drawn, but text is laid out as a drawing run would lay it out.
        p->Fonts = std::make_unique<platform::render::FontLibrary>();
        platform::render::FontLibrary* fonts = p->Fonts.get();
        engine.SetTextMeasurer([fonts](std::string_view text, float size) { return fonts->Measure(text, size); });
        return std::unique_ptr<GameDisplay>(new GameDisplay(std::move(p)));
    }
    if (!p->Renderer) {
        error = "the renderer cannot start: " + error;
        return nullptr;
    }
    p->Pass = std::make_unique<platform::render::ScenePass>(engine);
    p->Sprites = std::make_unique<app::BattleSprites>(world, engine.Templates());
    app::BattleSprites* sprites = p->Sprites.get();
    p->Pass->SetParallelFor(sprites->OverWorkers());
    // Parts stays at one heap address when its unique_ptr moves, so this pointer keeps reading the
    // flag that AfterFrame sets.
    bool* inBattle = &p->InBattle;
    p->Pass->AddProvider([sprites, inBattle](platform::render::ScenePass& pass) {
        if (*inBattle) sprites->AddTo(pass);
    });
    // The scripts' screens, above the battle.
    platform::ui::UIRenderPass::Install(*p->Renderer, app::UILayer::Stage, &app::UILayer::Packages);
    // The debug overlay and the preview panel, last.
    p->Gui = platform::devgui::ImGuiLayer::Create(*p->Renderer, p->Window ? p->Window->Handle() : nullptr, error);
    if (!p->Gui) return nullptr;
    platform::engine::Engine* clock = &engine;
    p->Gui->InstallOverlay([clock] { return clock->Clock().UnscaledDeltaTime(); },
                           [](platform::devgui::ImmediateGui& gui) { app::GUIHelper::DrawPass(gui); });
    if (p->Window) {
        platform::devgui::ImGuiLayer* gui = p->Gui.get();
        p->Window->AddRawEventHook([gui](const SDL_Event& event) { gui->ProcessEvent(event); });
    }
    platform::render::Renderer2D* renderer = p->Renderer.get();
    // Installed after the last failing return, so a failed Create does not leave the engine with a
    // pointer to a destroyed renderer.
    engine.SetTextMeasurer([renderer](std::string_view text, float size) { return renderer->Fonts().Measure(text, size); });
    return std::unique_ptr<GameDisplay>(new GameDisplay(std::move(p)));
}

bool GameDisplay::Windowed() const { return P_->Window != nullptr; }

void GameDisplay::PumpEvents() {
    if (P_->Window) P_->Window->PumpEvents(*P_->Engine);
}

bool GameDisplay::CloseRequested() const { return P_->Window && P_->Window->CloseRequested(); }

void GameDisplay::AddRawEventHook(std::function<void(const SDL_Event&)> hook) {
    if (P_->Window) P_->Window->AddRawEventHook(std::move(hook));
}

std::string GameDisplay::ShotName(const std::string& file, double seconds, bool several) {
    if (!several) return file;
    const std::filesystem::path path(file);
    const std::string stem = path.stem().string(), ext = path.extension().string();
    const std::filesystem::path parent = path.parent_path();
    // With several times, "out/a.png" at 12.5 becomes "out/a-12.5.png".
    const std::string name = fmt::format("{}-{}{}", stem, seconds, ext);
    return parent.empty() ? name : (parent / name).string();
}

void GameDisplay::Draw() {
    // Needs a renderer; AfterFrame and Finish return early when there is none.
    platform::render::Renderer2D& r = *P_->Renderer;
    r.BeginFrame(kClear);
    P_->Pass->Draw(r, nullptr, P_->Engine->Clock().ElapsedTime());
    r.EndFrame();
    P_->DrawnThisFrame = true;
}

void GameDisplay::Shoot(double seconds) {
    // Offscreen, the first shot of a frame draws it; further shots of that frame, and those in a
    // window, reuse the picture.
    if (!P_->DrawnThisFrame) Draw();
    const std::string name = ShotName(P_->Options.ScreenshotFile, seconds, P_->Several);
    if (P_->Renderer->SavePng(name))
        platform::engine::EngineLog::Info("screenshot: " + name);
    else
        platform::engine::EngineLog::Error("screenshot cannot be written: " + name);
}

void GameDisplay::AfterFrame(double battleSeconds, bool inBattle) {
    P_->DrawnThisFrame = false;
    P_->InBattle = inBattle;
    if (!P_->Renderer) return;
    if (P_->Window) Draw();
    // Times is sorted, so checking the front is enough, and one frame can take several: with 0.02
    // s steps, shots at 1.01 and 1.02 are both taken at 1.02. Outside a battle they wait.
    while (inBattle && !P_->Times.empty() && battleSeconds + kShotSlack >= P_->Times.front()) {
        Shoot(P_->Times.front());
        P_->Times.erase(P_->Times.begin());
    }
    if (P_->Window) P_->Window->Present(P_->Renderer->Target());
}

void GameDisplay::Finish(double battleSeconds, std::FILE* err) {
    if (!P_->Renderer || P_->Options.ScreenshotFile.empty()) return;
    if (P_->Options.ScreenshotTimes.empty()) {
        // Several is false without times, so the file name is used as given; offscreen, this is
        // the run's only drawing.
        Shoot(battleSeconds);
        return;
    }
    // Shots already taken were erased, so only the missed times remain.
    for (double t : P_->Times)
        fmt::print(err, "game: no screenshot at {} s: the run ended at {} s\n", t, battleSeconds);
}

}  // namespace game
