// A person's window run of the demo, on SDL's offscreen video and disk audio drivers, played with
// real SDL events: a click on the menu starts the mission, a virtual game pad held by the player
// rumbles when the battle asks for a controller shake (the hero is marked hit), a mouse drag on the
// on-screen stick walks the hero to the right, and the music and effects reach the disk driver's
// file as sound.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "GameRun.h"
#include "PersonRun.h"
#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Controller/PcController.h"
#include "platform/input/Gamepads.h"
#include "app/Game/FightData.h"
#include "battle/Creature/EnterHitTag.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/Transforms.h"
#include "platform/ecs/World.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "tests/support/DiskAudio.h"
#include "tests/support/VirtualPad.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using platform::ui::UIObject;
using testing_support::Shown;

// Window pixels, top left origin, as SDL reports the mouse.
void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

class WindowDevices : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove(AudioFile);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", AudioFile.string().c_str(), 1);
        // The hidden offscreen window never has the focus, and SDL drops a pad's input then.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
        fs::remove(AudioFile);
        testing_support::ResetAfterPersonRun(ContentRoot_);
    }
    // Other test programs may run at the same time: the file is this process's own.
    const fs::path AudioFile = fs::temp_directory_path() / ("game_window_disk_audio_" + std::to_string(getpid()) + ".raw");
    std::string ContentRoot_ = platform::engine::AppFolders::ContentRoot();
};

TEST_F(WindowDevices, APadFeelsTheHitsTheMouseWalksTheHeroAndTheMusicIsMixed) {
    GameOptions options;
    options.Window = true;
    options.Devices = true;
    options.Autopilot = false;
    options.FixedStep = true;
    options.Quiet = true;
    options.Content.ContentDir = GAME_CONTENT_DIR;
    options.MaxSeconds = 40;

    enum class Stage { Menu, Feel, Drag, Done };
    Stage stage = Stage::Menu;
    std::unique_ptr<testing_support::VirtualPad> pad;
    bool padHeld = false;
    int clickPhase = 0;  // 1: press next, 2: release next
    int menuFrames = 0;
    int clickX = 0, clickY = 0;
    bool pressed = false;
    bool dragging = false;
    int dragFrames = 0;   // battle frames walked by the stick, not paused
    float walked = 0;     // the hero's x over those frames
    float walkedY = 0;
    bool haveLast = false;
    float lastX = 0, lastY = 0;

    auto click = [&](const UIObject& target) {
        const platform::ui::UIRectF r = target.StageRect();
        clickX = static_cast<int>(r.x + r.w / 2);
        clickY = static_cast<int>(r.y + r.h / 2);
        clickPhase = 1;
    };
    options.BeforeFrame = [&](platform::engine::Engine&) {
        if (clickPhase != 0) {
            PushMouse(clickPhase == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, clickX, clickY);
            clickPhase = clickPhase == 1 ? 2 : 0;
            return;
        }
        // A level-up pauses the battle: its first card is taken, a drag under way ends first.
        if (UIObject* choice = Shown("LevelUp"); choice && stage != Stage::Menu) {
            const auto& cards = choice->GetChild("choices")->Children();
            if (cards.empty()) return;
            if (pressed) {
                PushMouse(SDL_MOUSEBUTTONUP, 420, 520);
                pressed = dragging = false;
                return;
            }
            click(*cards.front());
            return;
        }
        switch (stage) {
            case Stage::Menu:
                // The menu is laid out a few frames after it opens.
                if (UIObject* menu = Shown("Main"); menu && ++menuFrames > 5) {
                    click(*menu->GetChild("start"));
                    stage = Stage::Feel;
                }
                break;
            case Stage::Feel: {
                if (app::FightData::MissionId == 0 || !app::PcController::Instance) break;
                if (!pad) {
                    pad = std::make_unique<testing_support::VirtualPad>("Window Pad");
                    ASSERT_NE(pad->Joystick, nullptr) << SDL_GetError();
                    break;
                }
                if (pad->Rumble.Calls > 0 && pad->Rumble.High > 0) {
                    stage = Stage::Drag;
                    break;
                }
                // The pad is the player's device while a control of it was pressed last; a click
                // on a card takes that back to the mouse, so the press is made again.
                if (app::PcController::Instance->CurrentDevice() == nullptr) {
                    padHeld = !padHeld;
                    pad->Button(SDL_CONTROLLER_BUTTON_A, padHeld);
                }
                break;
            }
            case Stage::Drag:
                if (dragFrames >= 50) {
                    PushMouse(SDL_MOUSEBUTTONUP, 420, 520);
                    dragging = false;
                    stage = Stage::Done;
                    app::GameRunner::Finish("win");
                } else if (!pressed) {
                    // Down in the stick's touch area (the lower left); the base jumps there.
                    PushMouse(SDL_MOUSEBUTTONDOWN, 300, 520);
                    pressed = true;
                } else if (!dragging) {
                    // Then 120 pixels to the right, held.
                    PushMouse(SDL_MOUSEMOTION, 420, 520);
                    dragging = true;
                    haveLast = false;
                }
                break;
            default: break;
        }
    };
    options.AfterBattleFrame = [&](platform::ecs::World& world) {
        // While the pad is the player's device, the hero is hit as the damage step marks him: his
        // hit step asks for a controller shake, and the battle's drain hands it to the pad.
        const platform::ecs::Entity hero = world.GetSingletonEntity<battle::LocalPlayerTag>();
        if (stage == Stage::Feel && !hero.IsNull() && app::PcController::Instance &&
            app::PcController::Instance->CurrentDevice() != nullptr)
            world.SetComponentEnabled<battle::EnterHitTag>(hero, true);
        bool found = false;
        float x = 0, y = 0;
        world.Query<const battle::LocalPlayerTag, const platform::ecs::EntityTransform>().ForEach(
            [&](const battle::LocalPlayerTag&, const platform::ecs::EntityTransform& t) {
                found = true;
                x = t.Position.x;
                y = t.Position.y;
            });
        const bool walking = stage == Stage::Drag && dragging && !battle::UIDataTransfer::InPause &&
                             app::VirtualMoveJoystick::Mode == battle::EMoveJoyMode::Walk;
        if (found && walking) {
            if (haveLast) {
                walked += x - lastX;
                walkedY += y - lastY;
                ++dragFrames;
            }
            haveLast = true;
            lastX = x;
            lastY = y;
        } else {
            haveLast = false;
        }
    };

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int status = -1;
    {
        platform::engine::LogCapture log;
        platform::engine::Engine engine;
        status = RunGame(engine, options, out, err);
        EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Info, "audio: disk"));
        EXPECT_FALSE(log.Contains(platform::engine::LogLevel::Error, "加载声音失败:"));
    }
    std::fclose(out);
    std::fclose(err);
    pad.reset();

    EXPECT_EQ(status, kExitOk);
    EXPECT_NE(stage, Stage::Menu) << "the click on start began the mission";
    EXPECT_NE(stage, Stage::Feel) << "no rumble reached the pad within the battle's time";
    EXPECT_EQ(stage, Stage::Done);
    EXPECT_EQ(dragFrames, 50);
    EXPECT_GT(walked, 1.0f) << "the hero walked right while the mouse held the stick";
    EXPECT_LT(std::abs(walkedY), walked * 0.5f);

    const testing_support::DiskAudio audio = testing_support::ReadDiskAudio(AudioFile);
    EXPECT_GT(audio.Loud, 1000u) << audio.Bytes << " bytes written";
}

}  // namespace
}  // namespace game
