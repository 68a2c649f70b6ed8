// The frame's input as the platform reports it: held keys, the mouse and the current touches.
// Whatever owns the device (a window's event pump, a test) feeds it between frames; the frame's
// callbacks read it; the engine rolls the per-frame edges over at the end of every frame, so a
// press fed before a frame is "down this frame" for exactly that frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/engine/VectorTypes.h"

namespace platform::engine {

// Only the keys something reads; a window maps its own codes onto these.
enum class Key : uint8_t { W, A, S, D, E, Up, Down, Left, Right, Return, KeypadEnter, Space, Escape, Count };

enum class MouseButton : uint8_t { Left, Right, Middle, Count };

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int32_t FingerId = 0;
    float2 Position;  // screen pixels, (0, 0) bottom left
    TouchPhase Phase = TouchPhase::Began;
};

class InputState {
public:
    // --- feeding, between frames ---
    void SetKey(Key key, bool down) { Set(Keys_[Index(key)], down); }
    void SetMouseButton(MouseButton button, bool down) { Set(Buttons_[Index(button)], down); }
    // Screen pixels; z is the mouse's own depth (0 for a plain pointer).
    void SetMousePosition(float3 position) { Mouse_ = position; }
    // A finger already down is moved instead. Within one gap between frames a touch reports one
    // phase: a finger that lands and lifts before the next frame reports only the lift.
    void BeginTouch(int32_t fingerId, float2 position);
    void MoveTouch(int32_t fingerId, float2 position);
    void EndTouch(int32_t fingerId, float2 position);
    void CancelTouch(int32_t fingerId);

    // --- reading, inside a frame ---
    bool GetKey(Key key) const { return Keys_[Index(key)].Held; }
    bool GetKeyDown(Key key) const { return Keys_[Index(key)].Down; }
    bool GetKeyUp(Key key) const { return Keys_[Index(key)].Up; }
    bool GetMouseButton(MouseButton b) const { return Buttons_[Index(b)].Held; }
    bool GetMouseButtonDown(MouseButton b) const { return Buttons_[Index(b)].Down; }
    bool GetMouseButtonUp(MouseButton b) const { return Buttons_[Index(b)].Up; }
    float3 MousePosition() const { return Mouse_; }
    // In the order the fingers landed.
    std::span<const Touch> Touches() const { return Touches_; }
    const Touch* FindTouch(int32_t fingerId) const;

    // End of frame: lifted and cancelled touches go, the others become stationary, key and button
    // edges clear.
    void EndFrame();

private:
    struct Switch {
        bool Held = false;
        bool Down = false;  // went down since the last frame ended
        bool Up = false;    // went up since the last frame ended
    };
    static void Set(Switch& s, bool down);
    template <typename E>
    static constexpr size_t Index(E e) { return static_cast<size_t>(e); }
    Touch* Find(int32_t fingerId);

    std::array<Switch, static_cast<size_t>(Key::Count)> Keys_{};
    std::array<Switch, static_cast<size_t>(MouseButton::Count)> Buttons_{};
    float3 Mouse_{};
    std::vector<Touch> Touches_;
};

}  // namespace platform::engine
