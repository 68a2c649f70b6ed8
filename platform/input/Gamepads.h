// Game pads over SDL's game-controller API: pads are opened and closed as SDL reports them plugged
// in and out (HandleEvent, fed every SDL event by the window's pump), and their state is read once
// per frame (Poll), which also gives the frame's edges. Stick values keep SDL's signs (x right and
// y DOWN positive, -1 to 1), with a small dead zone below which an axis reads 0; triggers read 0 to
// 1. SDL headers stay in the sources. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace platform::input {

enum class PadButton : uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight, Misc, Paddle1, Paddle2, Paddle3, Paddle4, Touchpad, Count
};
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
// The device styles SDL tells apart.
enum class PadStyle : uint8_t {
    Unknown, Xbox360, XboxOne, PS3, PS4, PS5, SwitchPro, SwitchJoyConLeft, SwitchJoyConRight, SwitchJoyConPair,
    Virtual, AmazonLuna, GoogleStadia, NvidiaShield
};

const char* PadButtonName(PadButton button);
const char* PadAxisName(PadAxis axis);

class Gamepad {
public:
    // Below this an axis reads 0; above it the raw value is kept.
    static constexpr float kDeadZone = 0.2f;
    // An axis pushed past this counts as a press of that control.
    static constexpr float kPressPoint = 0.5f;

    Gamepad(_SDL_GameController* controller, int32_t instanceId);
    ~Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    int32_t InstanceId() const { return InstanceId_; }
    const std::string& Name() const { return Name_; }
    PadStyle Style() const { return Style_; }

    bool Button(PadButton b) const { return Buttons_[Index(b)]; }
    bool ButtonDown(PadButton b) const { return Buttons_[Index(b)] && !PrevButtons_[Index(b)]; }
    float Axis(PadAxis a) const { return Axes_[Index(a)]; }
    // Some control went down (a button, or an axis past the press point) between the last two polls.
    bool AnyControlPressed() const;

    // Both motors, 0 to 1, for at most `milliseconds` (SDL stops the motors after it). False when
    // the pad cannot rumble.
    bool Rumble(float low, float high, uint32_t milliseconds);
    bool StopRumble() { return Rumble(0, 0, 0); }

    // Reads the pad's state; the previous one gives the edges.
    void Poll();

private:
    template <typename E>
    static constexpr size_t Index(E e) { return static_cast<size_t>(e); }

    _SDL_GameController* Controller_;
    int32_t InstanceId_;
    std::string Name_;
    PadStyle Style_ = PadStyle::Unknown;
    std::array<bool, static_cast<size_t>(PadButton::Count)> Buttons_{}, PrevButtons_{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> Axes_{}, PrevAxes_{};
};

class Gamepads {
public:
    // Which pad came or went: told after it was opened, before it is closed.
    using DeviceChanged = std::function<void(const Gamepad& pad, bool attached)>;

    // Starts SDL's game-controller subsystem and opens the pads already plugged in. No pad is
    // normal (Count() is 0); null with the reason only when the subsystem cannot start.
    static std::unique_ptr<Gamepads> Open(std::string& error);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Plug-in and plug-out notices; every other event is ignored.
    void HandleEvent(const SDL_Event& event);
    // Once per frame, before the frame reads the pads.
    void Poll();

    // In the order the pads were opened.
    size_t Count() const { return Pads_.size(); }
    Gamepad& At(size_t i) const { return *Pads_[i]; }
    Gamepad* Find(int32_t instanceId) const;

    void SetOnDeviceChanged(DeviceChanged handler) { OnDeviceChanged_ = std::move(handler); }

private:
    Gamepads() = default;
    void Attach(int deviceIndex);
    void Detach(int32_t instanceId);

    std::vector<std::unique_ptr<Gamepad>> Pads_;
    DeviceChanged OnDeviceChanged_;
};

// Shows or hides the mouse cursor of the window, when there is one.
void ShowCursor(bool shown);

}  // namespace platform::input
