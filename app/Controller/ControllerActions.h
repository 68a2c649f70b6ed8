// The desktop's action set: named actions bound to keys, game-pad controls and mouse buttons, the
// two-axis Move and Turn actions made of four of them each, the default bindings and the rules of
// rebinding. Evaluated once per frame over the engine's input state and the pads. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/InputState.h"
#include "platform/engine/VectorTypes.h"
#include "platform/input/Gamepads.h"
#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(EControllerBtns, (None, 0), (Confirm, 1), (Cancel, 2), (Change, 3), (Left, 4), (Right, 5), (Up, 6),
                    (Down, 7), (Pause, 8), (Shoot, 9), (MouseShoot, 10), (Skill, 11), (TurnLeft, 12), (TurnRight, 13),
                    (TurnUp, 14), (TurnDown, 15))

// One control: a key, a pad button, one half of a pad axis (sticks, triggers) or a mouse button.
struct InputBinding {
    enum class Kind : uint8_t { Key, PadButton, PadAxisPositive, PadAxisNegative, Mouse };
    Kind Source = Kind::Key;
    uint8_t Code = 0;

    static InputBinding Of(platform::engine::Key k) { return {Kind::Key, static_cast<uint8_t>(k)}; }
    static InputBinding Of(platform::input::PadButton b) { return {Kind::PadButton, static_cast<uint8_t>(b)}; }
    static InputBinding Of(platform::engine::MouseButton b) { return {Kind::Mouse, static_cast<uint8_t>(b)}; }
    // Sticks keep the pad's signs: y down is positive.
    static InputBinding Plus(platform::input::PadAxis a) { return {Kind::PadAxisPositive, static_cast<uint8_t>(a)}; }
    static InputBinding Minus(platform::input::PadAxis a) { return {Kind::PadAxisNegative, static_cast<uint8_t>(a)}; }

    bool OnPad() const { return Source == Kind::PadButton || Source == Kind::PadAxisPositive || Source == Kind::PadAxisNegative; }
    // "Key W", "Pad A", "Pad LeftY -", "Mouse Left".
    std::string Name() const;
    // 0 to 1; a pad binding reads the strongest of the pads.
    float Value(const platform::engine::InputState& input, const platform::input::Gamepads* pads) const;

    friend bool operator==(const InputBinding&, const InputBinding&) = default;
};

class PlayerAction {
public:
    explicit PlayerAction(std::string name) : Name_(std::move(name)) {}
    const std::string& Name() const { return Name_; }
    std::vector<InputBinding>& Bindings() { return Bindings_; }
    const std::vector<InputBinding>& Bindings() const { return Bindings_; }

    float Value() const { return Value_; }
    bool IsPressed() const { return Pressed_; }
    bool WasPressed() const { return Pressed_ && !WasPressedBefore_; }
    bool WasReleased() const { return !Pressed_ && WasPressedBefore_; }
    // The value above which the action counts as held.
    float StateThreshold = 0.5f;

    void Update(const platform::engine::InputState& input, const platform::input::Gamepads* pads);

private:
    std::string Name_;
    std::vector<InputBinding> Bindings_;
    float Value_ = 0;
    bool Pressed_ = false;
    bool WasPressedBefore_ = false;
};

// x = right - left, y = up - down, from four one-axis actions of the same set.
class PlayerTwoAxisAction {
public:
    void Compose(PlayerAction& left, PlayerAction& right, PlayerAction& down, PlayerAction& up) {
        Left_ = &left;
        Right_ = &right;
        Down_ = &down;
        Up_ = &up;
    }
    platform::engine::float2 Value() const { return Value_; }
    float X() const { return Value_.x; }
    float Y() const { return Value_.y; }
    bool IsPressed() const { return Pressed_; }
    bool WasPressed() const { return Pressed_ && !WasPressedBefore_; }
    bool WasReleased() const { return !Pressed_ && WasPressedBefore_; }
    // The length above which the action counts as held.
    float StateThreshold = 0;

    // After its four actions.
    void Update();

private:
    PlayerAction* Left_ = nullptr;
    PlayerAction* Right_ = nullptr;
    PlayerAction* Down_ = nullptr;
    PlayerAction* Up_ = nullptr;
    platform::engine::float2 Value_{0, 0};
    bool Pressed_ = false;
    bool WasPressedBefore_ = false;
};

class ControllerActions {
public:
    // Rules of listening for a new binding.
    static constexpr size_t MaxAllowedBindings = 4;
    static constexpr bool IncludeUnknownControllers = true;
    static constexpr bool UnsetDuplicateBindingsOnSet = true;

    ControllerActions();
    ControllerActions(const ControllerActions&) = delete;
    ControllerActions& operator=(const ControllerActions&) = delete;

    static std::unique_ptr<ControllerActions> CreateWithDefaultBindings();

    // The action of a button; a button the set does not hold logs "按键未注册：" and its name.
    PlayerAction* Get(EControllerBtns e) const;
    // Every action in the order made.
    const std::vector<std::unique_ptr<PlayerAction>>& Actions() const { return Actions_; }
    PlayerTwoAxisAction Move;
    PlayerTwoAxisAction Turn;

    // Once per frame: listening first, then every action, then Move and Turn.
    void Update(const platform::engine::InputState& input, const platform::input::Gamepads* pads);

    // The next control pressed becomes a binding of the action (under the rules above).
    void ListenForBinding(PlayerAction& action) { Listening_ = &action; }
    bool IsListening() const { return Listening_ != nullptr; }
    // Adds a binding under the listening rules, logging "Binding added... <device>: <binding>" or
    // "Binding rejected... <kind>". A binding the action already has is rejected; the same binding
    // on another action leaves it; beyond MaxAllowedBindings the oldest goes.
    bool AddBinding(PlayerAction& action, InputBinding binding, const std::string& deviceName);

private:
    PlayerAction& Make(std::string name, std::initializer_list<EControllerBtns> buttons = {});
    // The first control that went down this frame, with the name of its device.
    std::optional<std::pair<InputBinding, std::string>> PressedControl(const platform::engine::InputState& input,
                                                                       const platform::input::Gamepads* pads) const;

    std::vector<std::unique_ptr<PlayerAction>> Actions_;
    std::map<EControllerBtns, PlayerAction*> Map_;
    PlayerAction* Listening_ = nullptr;
};

}  // namespace app
