/*
 * Drives the controller component through simulated keys, mouse and virtual SDL pads and checks
 * what it reports, sends and writes. A test sets an input, then runs a frame: waiting SDL events
 * go to the pad list first, then the engine updates the controller. Results are read from its
 * action set, from script events caught by a replaced sink, or from the static state of the move
 * joystick. The pad list, battle flags, joystick and sink are shared statics, so the fixture sets
 * them up before creating the component and detaches what it installed afterwards.
 */
#include "app/Controller/PcController.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Resource/XResource.h"
#include "app/TS/JSEventChannel.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/VirtualPad.h"

namespace {

using app::ControllerActions;
using app::EControllerBtns;
using app::PcController;
using app::VirtualMoveJoystick;
using battle::EMoveJoyMode;
using platform::engine::Key;
using platform::engine::LogLevel;
using platform::engine::MouseButton;
using testing_support::VirtualPad;

constexpr double kFrame = 1.0 / 60.0;

class PcControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy driver needs no display. The hint has effect only if it is set before SDL
        // starts its video part.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        std::string error;
        Pads = platform::input::Gamepads::Open(error);
        ASSERT_TRUE(Pads) << error;
        // The controller gets a plain pointer; the fixture owns the pads and must clear it before
        // freeing them.
        PcController::Pads = Pads.get();
        // A fixed step makes the event times and repeat gaps repeatable, whatever the speed of the
        // machine.
        E.Clock().SetFrameStep(kFrame);
        battle::UIDataTransfer::InFight = false;
        battle::UIDataTransfer::InPause = false;
        VirtualMoveJoystick::Mode = EMoveJoyMode::None;
        VirtualMoveJoystick::Direction = {0, 0};
        VirtualMoveJoystick::Percent = 0;
        // Keeps the old sink to put it back later, since the new one captures this fixture and
        // must not outlive it. Each event is stored with the clock's time, which the repeat test
        // measures.
        PreviousSink = app::JSEventChannel::SetSink([this](const std::string& name, const app::JSEventParam&) {
            Events.push_back({name, E.Clock().ElapsedTime()});
        });
        Controller = &E.CreateObject("PcInput").AddComponent<PcController>();
    }
    void TearDown() override {
        app::JSEventChannel::SetSink(PreviousSink);
        battle::UIDataTransfer::InFight = false;
        battle::UIDataTransfer::InPause = false;
        // Destruction takes effect in a frame, so one is run while the pad list is still there for
        // the component. Only then is the pointer cleared and the pads freed.
        E.Destroy(&Controller->Object());
        E.RunFrame();
        PcController::Pads = nullptr;
        Pad.reset();
        Second.reset();
        Pads.reset();
    }
    // Plugs a pad in and lets the controller see the notice.
    VirtualPad& Plug(std::unique_ptr<VirtualPad>& slot, const char* name) {
        slot = std::make_unique<VirtualPad>(name);
        Pump();
        return *slot;
    }
    // Hands every waiting SDL event to the pad list without running an engine frame, so a test can
    // look at the list before the controller updates.
    void Pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Pads->HandleEvent(event);
    }
    void Frame() {
        // Events go first so that a pad control set just before the call counts in this very
        // frame.
        Pump();
        E.RunFrame();
    }
    // Counts unscaled time, so the loop ends even at time scale zero. The small margin keeps
    // rounding in the summed frame times from adding one frame too many.
    void RunTo(double seconds) {
        while (E.Clock().UnscaledElapsedTime() + 1e-9 < seconds) Frame();
    }
    ControllerActions& Actions() { return *PcController::GetActions(); }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& [name, at] : Events) names.push_back(name);
        return names;
    }

    platform::engine::Engine E;
    std::unique_ptr<platform::input::Gamepads> Pads;
    std::unique_ptr<VirtualPad> Pad, Second;
    // Teardown dereferences this, so a test that destroys the component must store a live one here
    // before it ends.
    PcController* Controller = nullptr;
    app::JSEventChannel::Sink PreviousSink;
    std::vector<std::pair<std::string, double>> Events;
};

TEST_F(PcControllerTest, HotPlugOpensAndClosesPadsAndNoPadIsNoFault) {
    EXPECT_EQ(Pads->Count(), 0u);
    Frame();
    // A frame with no pad present must run through and report no controller type.
    EXPECT_EQ(PcController::GetControllerType(), PcController::EControllerType::None);
    platform::engine::LogCapture log;
    Plug(Pad, "Test Pad");
    ASSERT_EQ(Pads->Count(), 1u);
    EXPECT_EQ(Pads->At(0).Name(), "Test Pad");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Controller OnDeviceChanged"));
    Pad->Detach();
    Pump();
    EXPECT_EQ(Pads->Count(), 0u);
    // One line for plugging in and one for pulling out.
    EXPECT_EQ(log.Count(LogLevel::Info), 2u);
    Frame();
}

struct BindingCase {
    const char* Control;
    std::vector<EControllerBtns> Fires;
};

// Sets one control of the keyboard, mouse or pad.
void Set(platform::engine::InputState& input, VirtualPad& pad, const std::string& control, bool on) {
    // Three tables turn the control names of the test cases into keys, pad buttons and pad axes;
    // being static, they are built once for all cases.
    static const std::map<std::string, Key> keys = {
        {"W", Key::W},         {"A", Key::A},         {"S", Key::S},           {"D", Key::D},       {"E", Key::E},
        {"Up", Key::Up},       {"Down", Key::Down},   {"Left", Key::Left},     {"Right", Key::Right},
        {"Return", Key::Return}, {"KeypadEnter", Key::KeypadEnter}, {"Space", Key::Space}, {"Escape", Key::Escape}};
    static const std::map<std::string, SDL_GameControllerButton> buttons = {
        {"Action1", SDL_CONTROLLER_BUTTON_A},     {"Action2", SDL_CONTROLLER_BUTTON_B},
        {"Action3", SDL_CONTROLLER_BUTTON_X},     {"Action4", SDL_CONTROLLER_BUTTON_Y},
        {"Menu", SDL_CONTROLLER_BUTTON_START},    {"Options", SDL_CONTROLLER_BUTTON_BACK},
        {"RightBumper", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, {"DPadUp", SDL_CONTROLLER_BUTTON_DPAD_UP},
        {"DPadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN}, {"DPadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {"DPadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
    // Each entry has an axis and the end it is pushed to. SDL's vertical axes grow downwards, so
    // up is -1 and down is 1. Releasing the control puts the axis back to 0.
    static const std::map<std::string, std::pair<SDL_GameControllerAxis, float>> axes = {
        {"LeftTrigger", {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1}}, {"RightTrigger", {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1}},
        {"LeftStickUp", {SDL_CONTROLLER_AXIS_LEFTY, -1}},      {"LeftStickDown", {SDL_CONTROLLER_AXIS_LEFTY, 1}},
        {"LeftStickLeft", {SDL_CONTROLLER_AXIS_LEFTX, -1}},    {"LeftStickRight", {SDL_CONTROLLER_AXIS_LEFTX, 1}},
        {"RightStickUp", {SDL_CONTROLLER_AXIS_RIGHTY, -1}},    {"RightStickDown", {SDL_CONTROLLER_AXIS_RIGHTY, 1}},
        {"RightStickLeft", {SDL_CONTROLLER_AXIS_RIGHTX, -1}},  {"RightStickRight", {SDL_CONTROLLER_AXIS_RIGHTX, 1}}};
    // The name is looked up in turn as mouse button, key, pad button and axis. An unknown name
    // fails the test instead of quietly setting nothing.
    if (control == "MouseLeft") input.SetMouseButton(MouseButton::Left, on);
    else if (control == "MouseRight") input.SetMouseButton(MouseButton::Right, on);
    else if (auto k = keys.find(control); k != keys.end()) input.SetKey(k->second, on);
    else if (auto b = buttons.find(control); b != buttons.end()) pad.Button(b->second, on);
    else if (auto a = axes.find(control); a != axes.end()) pad.Axis(a->second.first, on ? a->second.second : 0);
    else FAIL() << "unknown control " << control;
}

TEST_F(PcControllerTest, EveryDefaultBindingFiresItsActions) {
    using B = EControllerBtns;
    // Some controls fire two actions, such as LeftTrigger for Confirm and Skill or Escape for
    // Cancel and Pause, so each row lists all the actions expected.
    const std::vector<BindingCase> cases = {
        {"Return", {B::Confirm}},       {"KeypadEnter", {B::Confirm}},     {"Space", {B::Confirm}},
        {"Action1", {B::Confirm}},      {"LeftTrigger", {B::Confirm, B::Skill}},
        {"Escape", {B::Cancel, B::Pause}}, {"Action2", {B::Cancel}},       {"E", {B::Change}},
        {"Action4", {B::Change, B::Skill}}, {"Menu", {B::Pause}},          {"Options", {B::Pause}},
        {"Action3", {B::Shoot}},        {"RightTrigger", {B::Shoot}},      {"MouseLeft", {B::MouseShoot}},
        {"RightBumper", {B::Skill}},    {"MouseRight", {B::Skill}},
        {"W", {B::Up}},    {"Up", {B::Up}},       {"LeftStickUp", {B::Up}},       {"DPadUp", {B::Up}},
        {"S", {B::Down}},  {"Down", {B::Down}},   {"LeftStickDown", {B::Down}},   {"DPadDown", {B::Down}},
        {"A", {B::Left}},  {"Left", {B::Left}},   {"LeftStickLeft", {B::Left}},   {"DPadLeft", {B::Left}},
        {"D", {B::Right}}, {"Right", {B::Right}}, {"LeftStickRight", {B::Right}}, {"DPadRight", {B::Right}},
        {"RightStickLeft", {B::TurnLeft}}, {"RightStickRight", {B::TurnRight}},
        {"RightStickUp", {B::TurnUp}},     {"RightStickDown", {B::TurnDown}},
    };
    VirtualPad& pad = Plug(Pad, "Test Pad");
    for (const BindingCase& c : cases) {
        Set(E.Input(), pad, c.Control, true);
        Frame();
        // Goes through all the values from 1 to 15, not just the expected ones, so a control that
        // also fires a wrong action fails too. A new action needs a larger bound here.
        for (int32_t b = 1; b <= 15; ++b) {
            const auto button = static_cast<EControllerBtns>(b);
            const bool fires = std::find(c.Fires.begin(), c.Fires.end(), button) != c.Fires.end();
            EXPECT_EQ(Actions().Get(button)->IsPressed(), fires) << c.Control << " -> " << app::EnumName(button);
            if (fires) {
                EXPECT_TRUE(Actions().Get(button)->WasPressed()) << c.Control;
            }
        }
        // Releases the control and runs a frame, so the next case starts from rest; an action
        // still held would not count as newly pressed.
        Set(E.Input(), pad, c.Control, false);
        Frame();
    }
}

TEST_F(PcControllerTest, TheMoveActionIsTheRightMinusLeftAndUpMinusDownPair) {
    E.Input().SetKey(Key::W, true);
    E.Input().SetKey(Key::D, true);
    Frame();
    EXPECT_FLOAT_EQ(Actions().Move.X(), 1);
    EXPECT_FLOAT_EQ(Actions().Move.Y(), 1);
    // D is still down, so right minus left is 1 - 1 = 0.
    E.Input().SetKey(Key::A, true);
    Frame();
    EXPECT_FLOAT_EQ(Actions().Move.X(), 0);
}

TEST_F(PcControllerTest, AButtonTheSetDoesNotHoldIsLoggedAndGivesNone) {
    platform::engine::LogCapture log;
    EXPECT_EQ(Actions().Get(EControllerBtns::None), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "按键未注册：None"));
}

TEST_F(PcControllerTest, ADiagonalNavigatesRightBecauseXIsTestedFirst) {
    VirtualPad& pad = Plug(Pad, "Test Pad");
    RunTo(0.5);  // past the first delay
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.6f);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -0.9f);  // up
    // The vertical push is the stronger one, 0.9 against 0.6, and right still wins: the order of
    // the tests decides, not the size.
    Frame();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"joyRight"}));
    EXPECT_EQ(Controller->HeldDirection(), PcController::EJoyForward::Right);
}

TEST_F(PcControllerTest, HoldingRightRepeatsSoonerEachTimeButNeverBelowTheShortestGap) {
    // Waits until the starting delay has run out, so that the first push is sent in its first
    // frame.
    RunTo(0.5);
    E.Input().SetKey(Key::Right, true);
    RunTo(3.0);
    ASSERT_GE(Events.size(), 6u);
    EXPECT_NEAR(Events[0].second, 0.5 + kFrame, 1e-6);  // at once
    for (const auto& e : Events) EXPECT_EQ(e.first, "joyRight");
    // The first repeat waits for the full delay. The bounds allow two frames on top, because the
    // controller can send only on a frame and may notice the end of the delay late.
    const double second = Events[1].second - Events[0].second;
    EXPECT_GE(second, 0.3 - 1e-6);
    EXPECT_LE(second, 0.3 + 2 * kFrame);
    // 0.3 - 10 frames of 1/60 s leaves 0.133: the third gap is shorter.
    EXPECT_LT(Events[2].second - Events[1].second, second);
    // Then the delay stops at 0.1 s instead of going below zero (which would send every frame).
    for (size_t i = 3; i < Events.size(); ++i) {
        EXPECT_GE(Events[i].second - Events[i - 1].second, 0.1 - 1e-6) << i;
        EXPECT_LE(Events[i].second - Events[i - 1].second, 0.1 + 2 * kFrame) << i;
    }
    EXPECT_FLOAT_EQ(Controller->CurrentDelay(), PcController::UI_COMMAND_CD_Min);

    // Turning up sends at once only when the current delay has run out; it resets the delay.
    Events.clear();
    // Both keys change before the same frame, so the controller never sees a released moment and
    // treats this as a turn, not a new push.
    E.Input().SetKey(Key::Right, false);
    E.Input().SetKey(Key::Up, true);
    // Long enough for the 0.1 s left over from the fast repeat, and short of the next repeat 0.3 s
    // after the turn, which would lower the delay again.
    RunTo(3.2);
    ASSERT_FALSE(Events.empty());
    EXPECT_EQ(Events[0].first, "joyUp");
    EXPECT_FLOAT_EQ(Controller->CurrentDelay(), PcController::UI_COMMAND_CD_MAX);

    // A release resets the navigation: the next push sends at once.
    E.Input().SetKey(Key::Up, false);
    // This frame has no direction held, which is what clears the state; without it the next key
    // would count as another turn.
    Frame();
    EXPECT_EQ(Controller->HeldDirection(), PcController::EJoyForward::None);
    Events.clear();
    E.Input().SetKey(Key::Down, true);
    Frame();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"joyDown"}));
}

TEST_F(PcControllerTest, MenuButtonsSendTheirEventsOutsideABattleOrWhilePaused) {
    E.Input().SetKey(Key::Return, true);
    E.Input().SetKey(Key::Escape, true);
    E.Input().SetKey(Key::E, true);
    Frame();
    // Three presses in one frame come out in the controller's fixed order. Escape is bound to
    // Pause too, but outside a battle only joyCancel is sent for it.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"joyConfirm", "joyCancel", "joyChange"}));
    Frame();  // held, not pressed again
    EXPECT_EQ(Events.size(), 3u);
}

TEST_F(PcControllerTest, InABattleThePadMovesTheHeroAndPauseAsksOnce) {
    VirtualPad& pad = Plug(Pad, "Test Pad");
    battle::UIDataTransfer::InFight = true;
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.8f);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.6f);  // down
    Frame();
    EXPECT_EQ(VirtualMoveJoystick::Mode, EMoveJoyMode::Walk);
    EXPECT_NEAR(VirtualMoveJoystick::Direction.x, 0.8f, 1e-5f);
    // The sign flips: SDL counts down as positive, while the joystick's direction counts up as
    // positive.
    EXPECT_NEAR(VirtualMoveJoystick::Direction.y, -0.6f, 1e-5f);
    EXPECT_EQ(VirtualMoveJoystick::Percent, 1);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    // A value of its own, to show that the release resets mode and direction but leaves Percent
    // alone.
    VirtualMoveJoystick::Percent = 0.7f;
    Frame();  // released
    EXPECT_EQ(VirtualMoveJoystick::Mode, EMoveJoyMode::None);
    EXPECT_EQ(VirtualMoveJoystick::Direction, (platform::engine::float2{0, 0}));
    EXPECT_EQ(VirtualMoveJoystick::Percent, 0.7f);
    VirtualMoveJoystick::Mode = EMoveJoyMode::Walk;  // another writer, say the touch stick
    Frame();  // neither held nor released: nothing written
    EXPECT_EQ(VirtualMoveJoystick::Mode, EMoveJoyMode::Walk);

    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    Frame();
    // The button is still down in this second frame, yet the pause request must not be sent twice.
    Frame();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"pauseFight"}));
    pad.Button(SDL_CONTROLLER_BUTTON_START, false);
    battle::UIDataTransfer::InPause = true;  // the scripts paused: the menu step runs
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"pauseFight", "joyConfirm"}));
    // The Walk set above by hand is cleared, as the paused branch resets the joystick even though
    // the battle flag is still on.
    EXPECT_EQ(VirtualMoveJoystick::Mode, EMoveJoyMode::None);
}

TEST_F(PcControllerTest, OutsideABattleThePadNeverMovesTheHero) {
    VirtualPad& pad = Plug(Pad, "Test Pad");
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 1);
    // Repeats with the stick held the whole time: the reset has to happen on every frame, not just
    // once when the battle ends.
    for (int i = 0; i < 3; ++i) {
        VirtualMoveJoystick::Mode = EMoveJoyMode::Walk;
        VirtualMoveJoystick::Direction = {1, 0};
        Frame();
        EXPECT_EQ(VirtualMoveJoystick::Mode, EMoveJoyMode::None);
        EXPECT_EQ(VirtualMoveJoystick::Direction, (platform::engine::float2{0, 0}));
    }
}

TEST_F(PcControllerTest, APadPressMakesItCurrentAndTheMouseTakesItBack) {
    VirtualPad& first = Plug(Pad, "First");
    VirtualPad& second = Plug(Second, "Second");
    Frame();
    // Plugging pads in makes neither of them current; that takes a press.
    EXPECT_EQ(Controller->CurrentDevice(), nullptr);
    first.Button(SDL_CONTROLLER_BUTTON_A, true);
    second.Button(SDL_CONTROLLER_BUTTON_B, true);
    Frame();
    ASSERT_NE(Controller->CurrentDevice(), nullptr);
    EXPECT_EQ(Controller->CurrentDevice()->Name(), "Second");  // the later one in the list
    EXPECT_EQ(PcController::GetControllerType(), PcController::EControllerType::XBox);
    Frame();  // held, no new press: still current
    EXPECT_NE(Controller->CurrentDevice(), nullptr);
    // Any change of the mouse position hands control back, although both pad buttons are still
    // held.
    E.Input().SetMousePosition({10, 10, 0});
    Frame();
    EXPECT_EQ(Controller->CurrentDevice(), nullptr);
    EXPECT_EQ(PcController::GetControllerType(), PcController::EControllerType::None);
    // The button must be seen as released for one frame, or the next press would not count as new.
    first.Button(SDL_CONTROLLER_BUTTON_A, false);
    Frame();
    first.Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_EQ(Controller->CurrentDevice()->Name(), "First");
    // A mouse button works like a movement here.
    E.Input().SetMouseButton(MouseButton::Right, true);
    Frame();
    EXPECT_EQ(Controller->CurrentDevice(), nullptr);
}

TEST_F(PcControllerTest, RumbleRunsForItsRealTimeAlsoAtTimeScaleZero) {
    VirtualPad& pad = Plug(Pad, "Test Pad");
    // No button has been pressed yet, so the pad is plugged in but not current, and the request is
    // dropped without reaching it.
    PcController::Vibrate(1, 0.5f);  // no current pad: nothing
    EXPECT_EQ(pad.Rumble.Calls, 0);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    E.Clock().SetTimeScale(0);
    const double start = E.Clock().UnscaledElapsedTime();
    const double scaled = E.Clock().ElapsedTime();
    PcController::Vibrate(1, 0.5f);
    EXPECT_EQ(pad.Rumble.Calls, 1);
    // Full strength, 1, becomes the largest 16-bit value on both motors.
    EXPECT_EQ(pad.Rumble.Low, 0xFFFF);
    EXPECT_EQ(pad.Rumble.High, 0xFFFF);
    // Looks 0.05 s, three frames, to either side of the 0.5 s duration, so frame rounding can't
    // decide the result.
    RunTo(start + 0.45);
    EXPECT_EQ(pad.Rumble.High, 0xFFFF);  // still running
    // The time scale is still zero. A duration counted in game time would never end and the motors
    // would keep running.
    RunTo(start + 0.55);
    EXPECT_EQ(pad.Rumble.Low, 0);
    EXPECT_EQ(pad.Rumble.High, 0);
    EXPECT_EQ(E.Clock().ElapsedTime(), scaled);  // the game's time stood still all along
}

TEST_F(PcControllerTest, ListeningAddsTheNextControlUnderTheRebindingRules) {
    platform::engine::LogCapture log;
    app::PlayerAction& confirm = *Actions().Get(EControllerBtns::Confirm);
    app::PlayerAction& change = *Actions().Get(EControllerBtns::Change);
    // Listening waits for the next control that is used; one frame with E down both adds the
    // binding and ends the listening.
    Actions().ListenForBinding(confirm);
    E.Input().SetKey(Key::E, true);
    Frame();
    EXPECT_FALSE(Actions().IsListening());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Binding added... Keyboard: Key E"));
    // An ASSERT, since the next line takes the last element. The new binding is placed at the end
    // of the list.
    ASSERT_EQ(confirm.Bindings().size(), ControllerActions::MaxAllowedBindings);
    EXPECT_EQ(confirm.Bindings().back(), app::InputBinding::Of(Key::E));
    // The same binding leaves the action it was on.
    EXPECT_EQ(std::count(change.Bindings().begin(), change.Bindings().end(), app::InputBinding::Of(Key::E)), 0);
    // E is already on Confirm by now, so adding it there again is refused. This differs from
    // taking it over from another action, as happened above.
    EXPECT_FALSE(Actions().AddBinding(confirm, app::InputBinding::Of(Key::E), "Keyboard"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Binding rejected... DuplicateBindingOnAction"));

    VirtualPad& pad = Plug(Pad, "Test Pad");
    Actions().ListenForBinding(change);
    // Only the negative half of the axis is bound, shown by the minus in the logged name. That
    // half was TurnUp's default, so Change takes it over.
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTY, -1);
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Binding added... Test Pad: Pad RightY -"));
    // The stick's half now moves Change and no longer turns up.
    EXPECT_TRUE(change.IsPressed());
    EXPECT_FALSE(Actions().Get(EControllerBtns::TurnUp)->IsPressed());
}

TEST_F(PcControllerTest, InitMakesOneKeptControllerFromTheTemplate) {
    // The fixture's own controller has to go first, and the frame completes its removal; otherwise
    // Init would find an instance already there.
    E.Destroy(&Controller->Object());
    E.RunFrame();
    EXPECT_FALSE(PcController::Instance);
    // The object is gone, so the old pointer must not be used again.
    Controller = nullptr;
    app::XResource::Init(E);
    platform::engine::LogCapture log;
    // Without a registered template Init logs an error and creates nothing, and it can be called
    // again once the template is there.
    PcController::Init();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PcController.Init: no template Common/PcInput.prefab"));
    PcController::RegisterTemplate(E.Templates());
    PcController::Init();
    ASSERT_TRUE(PcController::Instance);
    // Hands the new controller to the fixture, whose teardown destroys it.
    Controller = PcController::Instance.Get();
    EXPECT_EQ(Controller->Object().Name(), "PcInput");
    EXPECT_TRUE(Controller->Object().KeptAlive());
    // A second call must keep the existing controller instead of making another.
    PcController::Init();
    EXPECT_EQ(PcController::Instance.Get(), Controller);
    EXPECT_NE(PcController::GetActions(), nullptr);
}

TEST(PcControllerFamilyTest, DeviceStylesFallIntoThreeFamilies) {
    using platform::input::PadStyle;
    using T = PcController::EControllerType;
    // XBox is also the family for pads of no known kind: Unknown, Virtual and GoogleStadia all end
    // up there.
    const std::vector<std::pair<PadStyle, T>> cases = {
        {PadStyle::PS3, T::PlayStation},      {PadStyle::PS4, T::PlayStation},     {PadStyle::PS5, T::PlayStation},
        {PadStyle::SwitchPro, T::Nintendo},   {PadStyle::SwitchJoyConPair, T::Nintendo},
        {PadStyle::SwitchJoyConLeft, T::Nintendo}, {PadStyle::Xbox360, T::XBox}, {PadStyle::XboxOne, T::XBox},
        {PadStyle::Unknown, T::XBox},         {PadStyle::Virtual, T::XBox},        {PadStyle::GoogleStadia, T::XBox},
    };
    for (const auto& [style, family] : cases) EXPECT_EQ(PcController::FamilyOf(style), family) << static_cast<int>(style);
}

TEST(PcControllerSeamTest, TheBattlesRumbleGoesToAnInstalledRecorder) {
    app::RecordingPadRumble recorder;
    // The call returns the backend that was installed before: null here, and the recorder when it
    // is removed below.
    EXPECT_EQ(PcController::SetRumbleBackend(&recorder), nullptr);
    PcController::Vibrate(1, 0.5f);
    EXPECT_EQ(recorder.Calls(), (std::vector<app::RumbleCall>{{1, 0.5f}}));
    // The recorder is a local object and the backend a shared pointer, so it has to be removed
    // before the test ends.
    EXPECT_EQ(PcController::SetRumbleBackend(nullptr), &recorder);
    PcController::Vibrate(1, 0.5f);  // no controller: nothing, and no fault
}

}  // namespace
