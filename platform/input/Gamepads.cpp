/*
 * Keeps the list of open SDL controllers and a per-frame copy of their state. Device events enter
 * through HandleEvent, which changes the list by way of Attach and Detach. Gamepads::Poll
 * refreshes SDL once and then lets each pad set its last state aside and read a new one; presses
 * are found by comparing the two. The list owns the pads and each pad owns its SDL handle, so the
 * pads must go before the subsystem is shut down.
 */
#include "platform/input/Gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform::input {

namespace {

// Indexed by PadButton, so the order must follow that enum; the assertion below catches a wrong
// count but not a swapped pair.
constexpr SDL_GameControllerButton kSdlButtons[] = {
    SDL_CONTROLLER_BUTTON_A,           SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,           SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,       SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,   SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_MISC1,       SDL_CONTROLLER_BUTTON_PADDLE1,    SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,     SDL_CONTROLLER_BUTTON_PADDLE4,    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};
static_assert(std::size(kSdlButtons) == static_cast<size_t>(PadButton::Count));

// Indexed by PadAxis. The triggers must stay at positions 4 and 5, because Gamepad::Poll tells
// them from the sticks by index.
constexpr SDL_GameControllerAxis kSdlAxes[] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,        SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};
static_assert(std::size(kSdlAxes) == static_cast<size_t>(PadAxis::Count));

constexpr const char* kButtonNames[] = {"A",         "B",          "X",        "Y",          "Back",   "Guide",
                                        "Start",     "LeftStick",  "RightStick", "LeftShoulder", "RightShoulder",
                                        "DPadUp",    "DPadDown",   "DPadLeft", "DPadRight",  "Misc",   "Paddle1",
                                        "Paddle2",   "Paddle3",    "Paddle4",  "Touchpad"};
static_assert(std::size(kButtonNames) == static_cast<size_t>(PadButton::Count));
// Also indexed by PadAxis: a new axis needs its name at the same position, since PadAxisName
// checks only against Count.
constexpr const char* kAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

PadStyle StyleOf(SDL_GameControllerType type) {
    switch (type) {
        case SDL_CONTROLLER_TYPE_XBOX360: return PadStyle::Xbox360;
        case SDL_CONTROLLER_TYPE_XBOXONE: return PadStyle::XboxOne;
        case SDL_CONTROLLER_TYPE_PS3: return PadStyle::PS3;
        case SDL_CONTROLLER_TYPE_PS4: return PadStyle::PS4;
        case SDL_CONTROLLER_TYPE_PS5: return PadStyle::PS5;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO: return PadStyle::SwitchPro;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT: return PadStyle::SwitchJoyConLeft;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT: return PadStyle::SwitchJoyConRight;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return PadStyle::SwitchJoyConPair;
        case SDL_CONTROLLER_TYPE_VIRTUAL: return PadStyle::Virtual;
        case SDL_CONTROLLER_TYPE_AMAZON_LUNA: return PadStyle::AmazonLuna;
        case SDL_CONTROLLER_TYPE_GOOGLE_STADIA: return PadStyle::GoogleStadia;
        case SDL_CONTROLLER_TYPE_NVIDIA_SHIELD: return PadStyle::NvidiaShield;
        default: return PadStyle::Unknown;
    }
}

// SDL's range runs from -32768 to 32767, so each side of a stick has its own divisor and both ends
// reach exactly 1 in size. The dead zone cuts without rescaling: 6000 gives 0.183 and reads 0,
// while 7000 stays 0.214.
float Normalised(Sint16 raw, bool trigger) {
    const float v = trigger ? static_cast<float>(raw) / 32767.0f
                            : (raw < 0 ? static_cast<float>(raw) / 32768.0f : static_cast<float>(raw) / 32767.0f);
    const float clamped = std::clamp(v, -1.0f, 1.0f);
    return std::fabs(clamped) < Gamepad::kDeadZone ? 0.0f : clamped;
}

}  // namespace

// Count and anything beyond it give an empty string instead of reading past the table.
const char* PadButtonName(PadButton button) {
    return button < PadButton::Count ? kButtonNames[static_cast<size_t>(button)] : "";
}

const char* PadAxisName(PadAxis axis) { return axis < PadAxis::Count ? kAxisNames[static_cast<size_t>(axis)] : ""; }

// Takes over the open controller, which the destructor closes. SDL may have no name for a device
// and return null, from which a std::string must not be built.
Gamepad::Gamepad(_SDL_GameController* controller, int32_t instanceId)
    : Controller_(controller), InstanceId_(instanceId) {
    const char* name = SDL_GameControllerName(controller);
    Name_ = name != nullptr ? name : "";
    Style_ = StyleOf(SDL_GameControllerGetType(controller));
}

Gamepad::~Gamepad() { SDL_GameControllerClose(Controller_); }

// Axes are compared by size, so either direction of a stick counts. Going from 0.3 to 0.6 is a
// press; jumping from -0.9 to 0.9 is not, as the axis was already past the point.
bool Gamepad::AnyControlPressed() const {
    for (size_t i = 0; i < Buttons_.size(); ++i)
        if (Buttons_[i] && !PrevButtons_[i]) return true;
    for (size_t i = 0; i < Axes_.size(); ++i)
        if (std::fabs(Axes_[i]) > kPressPoint && !(std::fabs(PrevAxes_[i]) > kPressPoint)) return true;
    return false;
}

bool Gamepad::Rumble(float low, float high, uint32_t milliseconds) {
    // Adding 0.5 rounds to the nearest step: 0.5 gives 32768, and 1 gives 65535.5, which is cut to
    // 65535 and still fits 16 bits.
    auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); };
    return SDL_GameControllerRumble(Controller_, motor(low), motor(high), milliseconds) == 0;
}

// The old state must be saved before the new one is read, or no edge would ever show. A second
// call within a frame would likewise wipe out that frame's presses.
void Gamepad::Poll() {
    PrevButtons_ = Buttons_;
    PrevAxes_ = Axes_;
    for (size_t i = 0; i < Buttons_.size(); ++i)
        Buttons_[i] = SDL_GameControllerGetButton(Controller_, kSdlButtons[i]) != 0;
    for (size_t i = 0; i < Axes_.size(); ++i)
        Axes_[i] = Normalised(SDL_GameControllerGetAxis(Controller_, kSdlAxes[i]), i >= 4);
}

std::unique_ptr<Gamepads> Gamepads::Open(std::string& error) {
    // On failure no Gamepads object exists yet, so its destructor cannot quit a subsystem that
    // never started.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Gamepads> pads(new Gamepads());
    // Pads already plugged in also come as "added" events later; Attach opens each only once.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) pads->Attach(i);
    return pads;
}

Gamepads::~Gamepads() {
    // Pads close their controllers while SDL still runs; left to the member's own destruction,
    // that would happen after the quit below. The device handler is not told about these pads.
    Pads_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The pointer stays good while other pads come and go, since the list holds pointers, but it ends
// with that pad's Detach.
Gamepad* Gamepads::Find(int32_t instanceId) const {
    for (const std::unique_ptr<Gamepad>& pad : Pads_)
        if (pad->InstanceId() == instanceId) return pad.get();
    return nullptr;
}

// A device index is only a position in SDL's current list, so it is turned at once into the
// instance id that identifies the pad from then on.
void Gamepads::Attach(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || Find(id) != nullptr) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    Pads_.push_back(std::make_unique<Gamepad>(controller, id));
    // Fills in the state before the handler sees the pad. A control read as held here becomes the
    // previous state at the next poll, so it is not a new press there.
    Pads_.back()->Poll();
    if (OnDeviceChanged_) OnDeviceChanged_(*Pads_.back(), true);
}

void Gamepads::Detach(int32_t instanceId) {
    const auto found = std::find_if(Pads_.begin(), Pads_.end(),
                                    [&](const std::unique_ptr<Gamepad>& p) { return p->InstanceId() == instanceId; });
    if (found == Pads_.end()) return;
    // The pad is destroyed right after this call, so the handler must not keep the reference.
    if (OnDeviceChanged_) OnDeviceChanged_(**found, false);
    Pads_.erase(found);
}

void Gamepads::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) Attach(event.cdevice.which);  // a device index
    else if (event.type == SDL_CONTROLLERDEVICEREMOVED) Detach(event.cdevice.which);  // an instance id
}

void Gamepads::Poll() {
    // Brings SDL's state up to date for all controllers at once; the pads below only read from it.
    SDL_GameControllerUpdate();
    for (const std::unique_ptr<Gamepad>& pad : Pads_) pad->Poll();
}

void ShowCursor(bool shown) {
    // Without the video subsystem the call does nothing, so runs without a window may make it too.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace platform::input
