// A person's run of the demo, played with synthetic mouse clicks through the engine's input: the
// main menu starts mission 1001, every level-up shows the choice and a click picks a skill the
// hero then has, and the battle ends on the result screen, whose button goes back to the menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "GameRun.h"
#include "PersonRun.h"
#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Game/FightData.h"
#include "app/Game/GameRunner.h"
#include "app/Game/UILayer.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XPath.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/World.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

#include <SDL.h>

namespace game {
namespace {

using platform::engine::LogCapture;
using platform::engine::MouseButton;
using platform::ui::UIObject;

// The shown screen of that component, or null.
UIObject* Screen(const char* component) {
    for (const auto& child : app::UILayer::Stage.Root().Children())
        if (child->Name() == component && child->IsShown()) return child.get();
    return nullptr;
}

class DemoPlay : public ::testing::Test {
protected:
    void TearDown() override { testing_support::ResetAfterPersonRun(ContentRoot_); }
    std::string ContentRoot_ = platform::engine::AppFolders::ContentRoot();
};

// Presses in one frame and releases in the next, at the centre of the object: through the
// engine's input, or as SDL mouse events that the window turns into input.
struct Clicker {
    bool Window = false;
    float X = 0, Y = 0;
    int Phase = 0;
    void Push(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
        SDL_PushEvent(&e);
    }
    bool Busy() const { return Phase != 0; }
    // The point is taken now: the click may take its object away before the release is sent.
    void Start(const UIObject& target) {
        const platform::ui::UIRectF r = target.StageRect();
        X = r.x + r.w / 2;
        Y = r.y + r.h / 2;
        Phase = 1;
    }
    void Step(platform::engine::Engine& engine) {
        if (Phase == 0) return;
        // The window pumps what was pushed at the start of the next frame: one frame more before
        // the release has been seen.
        if (Phase == 3) {
            Phase = 0;
            return;
        }
        const float x = X, y = Y;
        if (Window) {
            Push(Phase == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, x, y);
        } else {
            engine.Input().SetMousePosition({x, static_cast<float>(engine.Display().ScreenHeight) - y, 0});
            engine.Input().SetMouseButton(MouseButton::Left, Phase == 1);
        }
        Phase = Phase == 1 ? 2 : Window ? 3 : 0;
    }
};

// A person's run: no autopilot, fixed steps, the demo content.
GameOptions PersonsRun(bool window, double maxSeconds) {
    GameOptions options;
    options.Autopilot = false;
    options.Window = window;
    options.FixedStep = true;
    options.Json = true;
    options.Quiet = true;
    options.Content.ContentDir = GAME_CONTENT_DIR;
    options.MaxSeconds = maxSeconds;
    return options;
}

// The run's exit status; what it prints is not read.
int Play(const GameOptions& options) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int status = -1;
    {
        platform::engine::Engine engine;
        status = RunGame(engine, options, out, err);
    }
    std::fclose(out);
    std::fclose(err);
    return status;
}

void PlayFromTheMenu(bool window, bool shortBattle) {
    LogCapture log;
    GameOptions options = PersonsRun(window, 900);

    enum class Stage { Menu, Battle, Result, Back, Done };
    Stage stage = Stage::Menu;
    Clicker click;
    click.Window = window;
    int32_t missionStarted = 0;
    int levelUps = 0;
    std::vector<int32_t> picked;  // skills chosen on the cards, in order
    std::vector<bool> heroCard;   // whether each chosen card offered a skill of the hero's own
    bool resultSeen = false;
    bool dieTwice = false;
    int64_t frames = 0;
    options.BeforeFrame = [&](platform::engine::Engine& engine) {
        ++frames;
        if (click.Busy()) return click.Step(engine);
        switch (stage) {
            case Stage::Menu:
                if (UIObject* menu = Screen("Main")) {
                    click.Start(*menu->GetChild("start"));
                    stage = Stage::Battle;
                }
                break;
            case Stage::Battle:
                if (missionStarted == 0 && app::FightData::MissionId != 0) missionStarted = app::FightData::MissionId;
                if (UIObject* choice = Screen("LevelUp")) {
                    const auto& cards = choice->GetChild("choices")->Children();
                    if (!cards.empty()) {
                        ++levelUps;
                        // A hero skill when one is offered (a servant's skill goes to the servant).
                        const UIObject* card = cards.front().get();
                        for (const auto& c : cards)
                            if (c->GetChild("key")->Text == "hero skill") {
                                card = c.get();
                                break;
                            }
                        heroCard.push_back(card->GetChild("key")->Text == "hero skill");
                        click.Start(*card);
                        // A short run: the hero's two deaths come as the battle would send them.
                        if (shortBattle && levelUps == 1) dieTwice = true;
                    }
                } else if (dieTwice && !click.Busy()) {
                    dieTwice = false;
                    app::JSManager::DispatchJSEvent("onDead");
                    app::JSManager::DispatchJSEvent("onDead");
                } else if (Screen("Result")) {
                    resultSeen = true;
                    click.Start(*Screen("Result")->GetChild("back"));
                    stage = Stage::Back;
                }
                // A person walks around: the hero keeps moving on a slow circle.
                if (missionStarted != 0) {
                    const double angle = static_cast<double>(frames) * 0.02 * 24 * 3.14159265358979 / 180;
                    app::VirtualMoveJoystick::Mode = battle::EMoveJoyMode::Walk;
                    app::VirtualMoveJoystick::Direction = {static_cast<float>(std::sin(angle)),
                                                           static_cast<float>(std::cos(angle))};
                    app::VirtualMoveJoystick::Percent = 1;
                }
                break;
            case Stage::Back:
                if (Screen("Main")) {
                    stage = Stage::Done;
                    app::GameRunner::Finish("win");  // ends the run; the menu is back
                }
                break;
            default: break;
        }
    };
    std::set<int32_t> heroSkills;
    options.AfterBattleFrame = [&](platform::ecs::World& world) {
        heroSkills.clear();
        world.Query<const battle::SkillProperties>().ForEach(
            [&](const battle::SkillProperties& skill) { heroSkills.insert(skill.Id); });
    };
    const int status = Play(options);
    for (const auto& entry : log.Entries())
        if (entry.Text.rfind("[demo] skill ", 0) == 0) picked.push_back(std::stoi(entry.Text.substr(13)));

    EXPECT_EQ(status, kExitOk);
    EXPECT_EQ(missionStarted, 1001);
    EXPECT_GE(levelUps, 1);
    ASSERT_EQ(picked.size(), heroCard.size()) << "every click picked a skill";
    ASSERT_FALSE(picked.empty());
    ASSERT_TRUE(heroCard.front());
    for (size_t i = 0; i < picked.size(); ++i)
        if (heroCard[i]) {
            EXPECT_TRUE(heroSkills.contains(picked[i])) << "the hero has skill " << picked[i];
        }
    EXPECT_TRUE(resultSeen);
    EXPECT_EQ(stage, Stage::Done) << "back on the menu after the result";
}

TEST_F(DemoPlay, FromTheMenuThroughLevelUpsToTheResultScreen) { PlayFromTheMenu(false, false); }

// The same in a window (the offscreen video driver), clicked with SDL mouse events that the
// window turns into the engine's input; the hero dies after the first level-up.
TEST_F(DemoPlay, InAWindowWithSyntheticMouseEvents) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    PlayFromTheMenu(true, true);
    unsetenv("SDL_VIDEODRIVER");
}

// A pad at the menu, end to end: SDL's virtual pad plugged in through the window, its d-pad and
// its A button read by the desktop controller, which sends "joyUp" and "joyConfirm" to the menu
// script; the mission one row above the demo's own starts.
TEST_F(DemoPlay, APadMovesTheMenuAndStartsTheMissionItChose) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL drops pad input while no window has the keyboard focus, which an offscreen one never gets.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    LogCapture log;
    GameOptions options = PersonsRun(true, 5);
    options.Devices = true;

    SDL_Joystick* pad = nullptr;
    int padIndex = -1;
    int menuFrames = 0;
    std::string choiceBefore, choiceAfter;
    int32_t started = 0;
    auto press = [&](SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(pad, button, down ? 1 : 0);
    };
    options.BeforeFrame = [&](platform::engine::Engine& engine) {
        if (started == 0 && app::FightData::MissionId != 0) {
            started = app::FightData::MissionId;
            app::GameRunner::Finish("win");
            return;
        }
        UIObject* menu = Screen("Main");
        if (menu == nullptr) return;
        const std::string choice = menu->GetChild("choice")->Text;
        if (pad == nullptr) {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.name = "Menu Pad";
            padIndex = SDL_JoystickAttachVirtualEx(&desc);
            pad = padIndex >= 0 ? SDL_JoystickOpen(padIndex) : nullptr;
            choiceBefore = choice;
            return;
        }
        ++menuFrames;
        // Up is held until the choice moves, then let go; then A is pressed for a frame.
        if (choiceAfter.empty()) {
            const bool moved = choice != choiceBefore;
            press(SDL_CONTROLLER_BUTTON_DPAD_UP, !moved);
            if (moved) choiceAfter = choice;
        } else {
            press(SDL_CONTROLLER_BUTTON_A, menuFrames % 2 == 0);
        }
        if (menuFrames > 600) engine.RequestQuit();  // the pad never reached the menu
    };
    const int status = Play(options);
    if (pad != nullptr) SDL_JoystickClose(pad);
    if (padIndex >= 0) SDL_JoystickDetachVirtual(padIndex);
    unsetenv("SDL_VIDEODRIVER");
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);

    EXPECT_EQ(status, kExitOk);
    ASSERT_GE(padIndex, 0) << SDL_GetError();
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Info, "Controller OnDeviceChanged"));
    EXPECT_EQ(choiceBefore.rfind("Ashen Meadow", 0), 0u) << choiceBefore;
    EXPECT_EQ(choiceAfter.rfind("Thinning Field", 0), 0u) << "one row up: " << choiceAfter;
    EXPECT_EQ(started, 3) << "the chosen mission starts";
}

}  // namespace
}  // namespace game
