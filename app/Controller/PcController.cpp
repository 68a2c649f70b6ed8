/*
 * Turns pad, keyboard and mouse input into battle movement, script events and rumble. Each frame
 * polls the pads, refreshes the actions from them, decides which device is in use, and then runs
 * either the menu step or the battle step, depending on the fight and pause flags. The static
 * entry points reach the live component through Instance and do nothing or return null or None
 * while there is none. OnCreate builds the actions that every later frame relies on.
 */
#include "app/Controller/PcController.h"

#include <algorithm>
#include <cmath>

#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Debug/Dbg.h"
#include "app/Game/GlobalCoroutine.h"
#include "app/Resource/XResource.h"
#include "app/TS/JSEventChannel.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"

namespace app {

using platform::engine::float2;
using platform::engine::MouseButton;

namespace {

// Returns a reference to the stored pointer so that SetRumbleBackend can swap it in place. Null
// means Vibrate drives the real pad. The pointer is not owned here: whoever installs a backend
// keeps it alive until it is replaced.
PadRumbleBackend*& InstalledRumble() {
    static PadRumbleBackend* backend = nullptr;
    return backend;
}

// The longest rumble SDL takes; the controller's own stop ends it sooner.
constexpr uint32_t kRumbleMilliseconds = 0xFFFF;

// Holds no controller or pad pointer across the wait: both are looked up again afterwards, since
// either may be gone by then.
platform::engine::Routine StopRumbleAfter(float seconds) {
    co_await platform::engine::WaitUnscaledSeconds{seconds};
    if (const PcController* controller = PcController::Instance.Get())
        if (platform::input::Gamepad* pad = controller->CurrentDevice()) pad->StopRumble();
}

}  // namespace

// Hands back the previous backend, so a caller can put it back when done; null returns Vibrate to
// the pad.
PadRumbleBackend* PcController::SetRumbleBackend(PadRumbleBackend* backend) {
    return std::exchange(InstalledRumble(), backend);
}

void PcController::RegisterTemplate(platform::engine::TemplateRegistry& templates) {
    if (templates.Find(TemplatePath) != nullptr) return;
    templates.Create(TemplatePath, "PcInput").AddComponent<PcController>();
}

// A failed load leaves Instance empty, so a later call tries again.
void PcController::Init() {
    if (Instance) return;
    platform::engine::SceneObject* object = XResource::LoadGameObject(TemplatePath);
    if (object == nullptr) {
        Dbg::LogError("PcController.Init: no template {0}", TemplatePath);
        return;
    }
    object->SetKeptAlive(true);
    // OnCreate may already have claimed Instance while the object was being loaded, so it is set
    // here only if still empty.
    if (Instance.Get() == nullptr) Instance = platform::engine::RefTo(object->GetComponent<PcController>());
}

// The controller owns the actions; the pointer must not outlive it.
ControllerActions* PcController::GetActions() {
    const PcController* controller = Instance.Get();
    return controller != nullptr ? controller->Actions_.get() : nullptr;
}

// Current_ is an instance id, not an index into the list, and -1 stands for no pad. Looking it up
// on every call avoids keeping a pointer to a pad that has left the list.
platform::input::Gamepad* PcController::CurrentDevice() const {
    return Current_ >= 0 && Pads != nullptr ? Pads->Find(Current_) : nullptr;
}

void PcController::Vibrate(float intensity, float time) {
    // An installed backend gets the request even with no controller or pad present, which is what
    // lets headless runs record it.
    if (PadRumbleBackend* backend = InstalledRumble()) return backend->Vibrate(intensity, time);
    PcController* controller = Instance.Get();
    if (controller == nullptr) return;
    platform::input::Gamepad* pad = controller->CurrentDevice();
    if (pad == nullptr) return;
    pad->Rumble(intensity, intensity, kRumbleMilliseconds);
    // Real time: the stop comes also while the game's time scale is 0.
    if (GlobalCoroutine::StartCoroutine) GlobalCoroutine::StartCoroutine(StopRumbleAfter(time));
    else controller->StartRoutine(StopRumbleAfter(time));
}

PcController::EControllerType PcController::FamilyOf(platform::input::PadStyle style) {
    using platform::input::PadStyle;
    switch (style) {
        case PadStyle::PS3:
        case PadStyle::PS4:
        case PadStyle::PS5: return EControllerType::PlayStation;
        case PadStyle::SwitchPro:
        case PadStyle::SwitchJoyConLeft:
        case PadStyle::SwitchJoyConRight:
        case PadStyle::SwitchJoyConPair: return EControllerType::Nintendo;
        // Unlisted styles still get a family, so None from GetControllerType means that no pad is
        // in use.
        default: return EControllerType::XBox;
    }
}

PcController::EControllerType PcController::GetControllerType() {
    const PcController* controller = Instance.Get();
    const platform::input::Gamepad* pad = controller != nullptr ? controller->CurrentDevice() : nullptr;
    return pad != nullptr ? FamilyOf(pad->Style()) : EControllerType::None;
}

void PcController::OnCreate() {
    if (!Instance) Instance = platform::engine::RefTo(this);
    Actions_ = ControllerActions::CreateWithDefaultBindings();
    if (Pads != nullptr) Pads->SetOnDeviceChanged([](const platform::input::Gamepad&, bool) { Dbg::Log("Controller OnDeviceChanged"); });
}

void PcController::OnDestroy() {
    if (Pads != nullptr) Pads->SetOnDeviceChanged(nullptr);
    // Only the registered controller clears Instance; a second one going away leaves the reference
    // to the first intact.
    if (Instance.Get() == this) Instance = {};
}

// The mouse is checked after the pads, so a click or movement in the same frame as a pad press
// wins and drops the pad.
void PcController::TrackCurrentDevice() {
    const platform::engine::InputState& input = GetEngine().Input();
    if (Pads != nullptr)
        for (size_t i = 0; i < Pads->Count(); ++i)
            if (Pads->At(i).AnyControlPressed()) Current_ = Pads->At(i).InstanceId();  // the last one wins
    if (input.GetMouseButtonDown(MouseButton::Left) || input.GetMouseButtonDown(MouseButton::Right)) Current_ = -1;
    const platform::engine::float3 mouse = input.MousePosition();
    const float dx = mouse.x - LastMouse_.x, dy = mouse.y - LastMouse_.y, dz = mouse.z - LastMouse_.z;
    // Compares squared distance, which saves a square root. LastMouse_ moves only when the
    // threshold is passed, so a very slow drift adds up until it counts instead of being lost
    // frame by frame.
    if (dx * dx + dy * dy + dz * dz >= 1e-10f) {
        Current_ = -1;
        LastMouse_ = mouse;
    }
    platform::input::ShowCursor(CurrentDevice() == nullptr);
}

void PcController::Update() {
    // Polling comes first because both the actions and the device tracking read the pad state it
    // refreshes.
    if (Pads != nullptr) Pads->Poll();
    Actions_->Update(GetEngine().Input(), Pads);
    TrackCurrentDevice();
    if (!battle::UIDataTransfer::InFight || battle::UIDataTransfer::InPause) {
        // Cleared on every frame outside active battle, so a direction held when the fight pauses
        // or ends does not keep the character walking.
        VirtualMoveJoystick::Mode = battle::EMoveJoyMode::None;
        VirtualMoveJoystick::Direction = {0, 0};
        Actions_->Move.StateThreshold = 0.5f;
        MenuStep();
        return;
    }
    BattleStep();
}

void PcController::BattleStep() {
    const PlayerTwoAxisAction& move = Actions_->Move;
    if (move.IsPressed()) {
        const float2 v = move.Value();
        // Only the angle of the stick counts, not how far it is pushed: (0.3, 0.4) has length 0.5
        // and becomes (0.6, 0.8), with Percent fixed at 1. The tiny lower bound avoids dividing by
        // zero.
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        VirtualMoveJoystick::Mode = battle::EMoveJoyMode::Walk;
        VirtualMoveJoystick::Direction = length > 1e-5f ? float2{v.x / length, v.y / length} : float2{0, 0};
        VirtualMoveJoystick::Percent = 1;
    } else if (move.WasReleased()) {
        // Written only on the frame of release. While the action is idle the statics are left
        // alone, so a value set by other input stays.
        VirtualMoveJoystick::Mode = battle::EMoveJoyMode::None;
        VirtualMoveJoystick::Direction = {0, 0};
    }
    // This only asks the scripts to pause; Update changes to the menu step once InPause reads
    // true.
    if (Actions_->Get(EControllerBtns::Pause)->WasPressed()) JSEventChannel::DispatchJSEvent("pauseFight");
}

void PcController::MenuStep() {
    if (Actions_->Get(EControllerBtns::Confirm)->WasPressed()) JSEventChannel::DispatchJSEvent("joyConfirm");
    if (Actions_->Get(EControllerBtns::Cancel)->WasPressed()) JSEventChannel::DispatchJSEvent("joyCancel");
    if (Actions_->Get(EControllerBtns::Change)->WasPressed()) JSEventChannel::DispatchJSEvent("joyChange");
    const PlayerTwoAxisAction& move = Actions_->Move;
    const platform::engine::WorldClock& clock = GetEngine().Clock();
    const float now = static_cast<float>(clock.ElapsedTime());
    // Release sets LastNavigation_ to 0, so the next press passes this test at once when the clock
    // is past 0.3 s, instead of waiting out a gap.
    if (move.IsPressed() && Delay_ < now - LastNavigation_) {
        LastNavigation_ = now;
        // Each repeat comes sooner, down to the shortest gap.
        if (Delay_ > UI_COMMAND_CD_Min) Delay_ = std::max(Delay_ - 10 * clock.DeltaTime(), UI_COMMAND_CD_Min);
        EJoyForward picked = EJoyForward::None;
        // The horizontal axis is tested first, so a diagonal such as (0.7, 0.7) navigates Right.
        if (move.X() > 0.5f) picked = EJoyForward::Right;
        else if (move.X() < -0.5f) picked = EJoyForward::Left;
        else if (move.Y() < -0.5f) picked = EJoyForward::Down;
        else if (move.Y() > 0.5f) picked = EJoyForward::Up;
        if (picked == EJoyForward::None) return;
        // A new direction undoes the shortening above and waits the full 0.3 s before its first
        // repeat. Held on at a steady 0.01 s per frame, the gap then goes 0.3, 0.2, 0.1 and stays
        // there.
        if (picked != Held_) {
            Delay_ = UI_COMMAND_CD_MAX;
            Held_ = picked;
        }
        // Indexed by the value of EJoyForward, so the order must match the enum. Slot 0 only fills
        // the place of None, which has returned above.
        static constexpr const char* kEvents[] = {"", "joyUp", "joyDown", "joyLeft", "joyRight"};
        JSEventChannel::DispatchJSEvent(kEvents[static_cast<size_t>(picked)]);
    } else if (move.WasReleased()) {
        Held_ = EJoyForward::None;
        Delay_ = UI_COMMAND_CD_MAX;
        LastNavigation_ = 0;
    }
}

}  // namespace app
