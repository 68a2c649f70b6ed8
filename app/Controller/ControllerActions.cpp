/*
 * Turns key, mouse and pad state into named actions with a value and a held state. The constructor
 * makes the actions and maps buttons to them; CreateWithDefaultBindings then fills their binding
 * lists through that map. Each Update first lets a pending listen request capture a pressed
 * control, then samples the actions, then derives Move and Turn from the fresh values. The map and
 * the two-axis actions point at actions the set owns, so they are valid only while the set lives.
 */
#include "app/Controller/ControllerActions.h"

#include <algorithm>
#include <cmath>

#include "app/Debug/Dbg.h"

namespace app {

using platform::engine::Key;
using platform::engine::MouseButton;
using platform::input::PadAxis;
using platform::input::PadButton;

namespace {

// Indexed by the numeric value of Key, so the order must follow that enum. The assertion below
// catches a wrong count but not a wrong order.
constexpr const char* kKeyNames[] = {"W",     "A",    "S",    "D",      "E",           "UpArrow", "DownArrow",
                                     "LeftArrow", "RightArrow", "Return", "KeypadEnter", "Space",   "Escape"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));
constexpr const char* kMouseNames[] = {"LeftButton", "RightButton", "MiddleButton"};

}  // namespace

std::string InputBinding::Name() const {
    switch (Source) {
        case Kind::Key: return std::string("Key ") + (Code < std::size(kKeyNames) ? kKeyNames[Code] : "?");
        case Kind::Mouse: return std::string("Mouse ") + (Code < std::size(kMouseNames) ? kMouseNames[Code] : "?");
        case Kind::PadButton: return std::string("Pad ") + platform::input::PadButtonName(static_cast<PadButton>(Code));
        case Kind::PadAxisPositive: return std::string("Pad ") + platform::input::PadAxisName(static_cast<PadAxis>(Code)) + " +";
        case Kind::PadAxisNegative: return std::string("Pad ") + platform::input::PadAxisName(static_cast<PadAxis>(Code)) + " -";
    }
    return "";
}

float InputBinding::Value(const platform::engine::InputState& input, const platform::input::Gamepads* pads) const {
    switch (Source) {
        // The range test comes before the cast, so a code outside the enum reads as 0. Keys and
        // mouse buttons give exactly 0 or 1.
        case Kind::Key: return Code < static_cast<uint8_t>(Key::Count) && input.GetKey(static_cast<Key>(Code)) ? 1.0f : 0.0f;
        case Kind::Mouse:
            return Code < static_cast<uint8_t>(MouseButton::Count) && input.GetMouseButton(static_cast<MouseButton>(Code)) ? 1.0f : 0.0f;
        default: break;
    }
    // Only pad bindings get this far; without pads they read as released.
    if (pads == nullptr) return 0;
    float best = 0;
    for (size_t i = 0; i < pads->Count(); ++i) {
        const platform::input::Gamepad& pad = pads->At(i);
        float v = 0;
        if (Source == Kind::PadButton) v = Code < static_cast<uint8_t>(PadButton::Count) && pad.Button(static_cast<PadButton>(Code)) ? 1.0f : 0.0f;
        else if (Code < static_cast<uint8_t>(PadAxis::Count)) {
            const float a = pad.Axis(static_cast<PadAxis>(Code));
            // Each half of an axis reads as a positive amount: at -0.8 the negative half gives 0.8
            // and the positive half gives 0.
            v = Source == Kind::PadAxisPositive ? std::max(a, 0.0f) : std::max(-a, 0.0f);
        }
        // Pads are not summed: readings of 0.3 and 0.9 give 0.9.
        best = std::max(best, v);
    }
    return best;
}

void PlayerAction::Update(const platform::engine::InputState& input, const platform::input::Gamepads* pads) {
    // Saved before Pressed_ is overwritten, because WasPressed and WasReleased compare the two. A
    // second call in the same frame would lose the edge.
    WasPressedBefore_ = Pressed_;
    float value = 0;
    // The strongest binding wins. Starting from 0 means an action without bindings reads as
    // released.
    for (const InputBinding& b : Bindings_) value = std::max(value, b.Value(input, pads));
    Value_ = value;
    // The comparison is strict: at the default threshold a value of exactly 0.5 is not held.
    Pressed_ = Value_ > StateThreshold;
}

void PlayerTwoAxisAction::Update() {
    WasPressedBefore_ = Pressed_;
    // Compose sets all four pointers together, so testing one is enough to detect an action that
    // was never composed.
    if (Left_ == nullptr) return;
    // Opposite directions cancel, so left and right both at 1 give x = 0. The vector is not
    // normalized: right and up at 1 give (1, 1), of length about 1.41.
    Value_ = {Right_->Value() - Left_->Value(), Up_->Value() - Down_->Value()};
    Pressed_ = std::sqrt(Value_.x * Value_.x + Value_.y * Value_.y) > StateThreshold;
}

ControllerActions::ControllerActions() {
    Make("Confirm", {EControllerBtns::Confirm});
    Make("Cancel", {EControllerBtns::Cancel});
    Make("Change", {EControllerBtns::Change});
    Make("Pause", {EControllerBtns::Pause});
    Make("Shoot", {EControllerBtns::Shoot});
    Make("MouseShoot", {EControllerBtns::MouseShoot});
    Make("Skill", {EControllerBtns::Skill});
    PlayerAction& left = Make("Move Left", {EControllerBtns::Left});
    PlayerAction& right = Make("Move Right", {EControllerBtns::Right});
    PlayerAction& up = Make("Move Up", {EControllerBtns::Up});
    PlayerAction& down = Make("Move Down", {EControllerBtns::Down});
    // Compose takes down before up, unlike the order in which the actions were made; swapping them
    // would compile and invert the y axis.
    Move.Compose(left, right, down, up);
    PlayerAction& turnLeft = Make("Turn Left", {EControllerBtns::TurnLeft});
    PlayerAction& turnRight = Make("Turn Right", {EControllerBtns::TurnRight});
    PlayerAction& turnUp = Make("Turn Up", {EControllerBtns::TurnUp});
    PlayerAction& turnDown = Make("Turn Down", {EControllerBtns::TurnDown});
    Turn.Compose(turnLeft, turnRight, turnDown, turnUp);
}

PlayerAction& ControllerActions::Make(std::string name, std::initializer_list<EControllerBtns> buttons) {
    Actions_.push_back(std::make_unique<PlayerAction>(std::move(name)));
    // The vector may move its unique_ptrs as it grows, but the actions stay where they were
    // allocated, so these pointers and the returned reference remain valid.
    for (EControllerBtns b : buttons) Map_[b] = Actions_.back().get();
    return *Actions_.back();
}

std::unique_ptr<ControllerActions> ControllerActions::CreateWithDefaultBindings() {
    auto set = std::make_unique<ControllerActions>();
    auto bind = [&](EControllerBtns e, std::initializer_list<InputBinding> bindings) {
        // Defaults are appended directly, not through AddBinding, so its rules do not apply:
        // Confirm starts with five bindings, and Escape serves both Cancel and Pause. at() throws
        // for a button the constructor did not map.
        std::vector<InputBinding>& list = set->Map_.at(e)->Bindings();
        list.insert(list.end(), bindings);
    };
    using B = InputBinding;
    // Action1..4 are the face buttons bottom, right, left, top; Menu and Options the two buttons
    // beside the pad's middle.
    bind(EControllerBtns::Confirm, {B::Of(Key::Return), B::Of(Key::KeypadEnter), B::Of(Key::Space), B::Of(PadButton::A),
                                    B::Plus(PadAxis::LeftTrigger)});
    bind(EControllerBtns::Cancel, {B::Of(Key::Escape), B::Of(PadButton::B)});
    bind(EControllerBtns::Change, {B::Of(Key::E), B::Of(PadButton::Y)});
    bind(EControllerBtns::Pause, {B::Of(Key::Escape), B::Of(PadButton::Start), B::Of(PadButton::Back)});
    bind(EControllerBtns::Shoot, {B::Of(PadButton::X), B::Plus(PadAxis::RightTrigger)});
    bind(EControllerBtns::MouseShoot, {B::Of(MouseButton::Left)});
    bind(EControllerBtns::Skill, {B::Of(PadButton::Y), B::Of(PadButton::RightShoulder), B::Plus(PadAxis::LeftTrigger),
                                  B::Of(MouseButton::Right)});
    // Pushing the stick up to -0.7 on LeftY makes this action read 0.7, which Move turns into y =
    // +0.7.
    bind(EControllerBtns::Up, {B::Of(Key::W), B::Of(Key::Up), B::Minus(PadAxis::LeftY), B::Of(PadButton::DPadUp)});
    bind(EControllerBtns::Down, {B::Of(Key::S), B::Of(Key::Down), B::Plus(PadAxis::LeftY), B::Of(PadButton::DPadDown)});
    bind(EControllerBtns::Left, {B::Of(Key::A), B::Of(Key::Left), B::Minus(PadAxis::LeftX), B::Of(PadButton::DPadLeft)});
    bind(EControllerBtns::Right, {B::Of(Key::D), B::Of(Key::Right), B::Plus(PadAxis::LeftX), B::Of(PadButton::DPadRight)});
    // Turn has only pad bindings by default, so it stays at zero without a pad until another
    // control is bound.
    bind(EControllerBtns::TurnLeft, {B::Minus(PadAxis::RightX)});
    bind(EControllerBtns::TurnRight, {B::Plus(PadAxis::RightX)});
    bind(EControllerBtns::TurnUp, {B::Minus(PadAxis::RightY)});
    bind(EControllerBtns::TurnDown, {B::Plus(PadAxis::RightY)});
    return set;
}

// Callers must handle null: None, for one, is not mapped by the constructor.
PlayerAction* ControllerActions::Get(EControllerBtns e) const {
    const auto found = Map_.find(e);
    if (found != Map_.end()) return found->second;
    const std::string_view name = EnumName(e);
    // A value without an enum name is logged as its number.
    Dbg::LogError("按键未注册：{0}", name.empty() ? std::to_string(static_cast<int32_t>(e)) : std::string(name));
    return nullptr;
}

bool ControllerActions::AddBinding(PlayerAction& action, InputBinding binding, const std::string& deviceName) {
    std::vector<InputBinding>& list = action.Bindings();
    // Rejection comes before any change, so the other actions keep their bindings too.
    if (std::find(list.begin(), list.end(), binding) != list.end()) {
        Dbg::Log("Binding rejected... {0}", "DuplicateBindingOnAction");
        return false;
    }
    // Taking a control from another action can leave that action with no bindings, after which it
    // reads 0.
    if (UnsetDuplicateBindingsOnSet)
        for (const std::unique_ptr<PlayerAction>& other : Actions_)
            if (other.get() != &action) std::erase(other->Bindings(), binding);
    while (list.size() >= MaxAllowedBindings) list.erase(list.begin());
    // The trimming above leaves at most three entries, so the list ends with at most four. Adding
    // a new control to the default Confirm, which has five, drops Return and KeypadEnter first.
    list.push_back(binding);
    Dbg::Log("Binding added... {0}: {1}", deviceName, binding.Name());
    return true;
}

std::optional<std::pair<InputBinding, std::string>> ControllerActions::PressedControl(
    const platform::engine::InputState& input, const platform::input::Gamepads* pads) const {
    // When several controls go down in one frame, keys win over mouse buttons and those over pads;
    // within a kind the lowest code wins.
    for (uint8_t k = 0; k < static_cast<uint8_t>(Key::Count); ++k)
        if (input.GetKeyDown(static_cast<Key>(k))) return std::pair{InputBinding{InputBinding::Kind::Key, k}, "Keyboard"};
    for (uint8_t b = 0; b < static_cast<uint8_t>(MouseButton::Count); ++b)
        if (input.GetMouseButtonDown(static_cast<MouseButton>(b)))
            return std::pair{InputBinding{InputBinding::Kind::Mouse, b}, "Mouse"};
    if (pads == nullptr) return std::nullopt;
    // Every pad counts, known or not (IncludeUnknownControllers).
    for (size_t i = 0; i < pads->Count(); ++i) {
        const platform::input::Gamepad& pad = pads->At(i);
        // A pad's buttons are tried before its axes, and an earlier pad is searched completely
        // before the next one.
        for (uint8_t b = 0; b < static_cast<uint8_t>(PadButton::Count); ++b)
            if (pad.ButtonDown(static_cast<PadButton>(b)))
                return std::pair{InputBinding{InputBinding::Kind::PadButton, b}, pad.Name()};
        if (!pad.AnyControlPressed()) continue;
        for (uint8_t a = 0; a < static_cast<uint8_t>(PadAxis::Count); ++a) {
            const float v = pad.Axis(static_cast<PadAxis>(a));
            // The magnitude decides whether the axis counts, and the sign picks which half is
            // bound.
            if (std::fabs(v) > platform::input::Gamepad::kPressPoint)
                return std::pair{InputBinding{v > 0 ? InputBinding::Kind::PadAxisPositive : InputBinding::Kind::PadAxisNegative, a},
                                 pad.Name()};
        }
    }
    return std::nullopt;
}

void ControllerActions::Update(const platform::engine::InputState& input, const platform::input::Gamepads* pads) {
    // Capturing before the actions are sampled lets a newly bound control act in this same frame.
    // If nothing was pressed, listening carries on into the next frame.
    if (Listening_ != nullptr)
        if (auto pressed = PressedControl(input, pads)) {
            // The slot is cleared whatever AddBinding returns, so a rejected duplicate also ends
            // listening.
            PlayerAction* action = std::exchange(Listening_, nullptr);
            AddBinding(*action, pressed->first, pressed->second);
        }
    for (const std::unique_ptr<PlayerAction>& action : Actions_) action->Update(input, pads);
    // Move and Turn read the values just computed; running them before the loop would leave them
    // one frame behind.
    Move.Update();
    Turn.Update();
}

}  // namespace app
