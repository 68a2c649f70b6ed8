/*
 * Turns raw key, button and touch reports into per-frame edges and touch phases. Feeding calls
 * change the switches and the touch list at once; EndFrame then clears the edges and ages the
 * touches, so it belongs after the frame's readers and before the next feed. Within one gap a
 * lifted or cancelled touch ignores moves, and only a new BeginTouch revives its entry.
 */
#include "platform/engine/InputState.h"

#include <algorithm>

namespace platform::engine {

void InputState::Set(Switch& s, bool down) {
    // A repeated report of the same state makes no new edge. A press and release within one gap
    // leave Held false with Down and Up both true.
    if (s.Held == down) return;
    s.Held = down;
    (down ? s.Down : s.Up) = true;
}

Touch* InputState::Find(int32_t fingerId) {
    for (Touch& t : Touches_)
        if (t.FingerId == fingerId) return &t;
    return nullptr;
}

const Touch* InputState::FindTouch(int32_t fingerId) const {
    return const_cast<InputState*>(this)->Find(fingerId);
}

void InputState::BeginTouch(int32_t fingerId, float2 position) {
    if (Touch* t = Find(fingerId)) {
        // A finger that lifted in this gap and lands again is a new touch for the next frame.
        if (t->Phase == TouchPhase::Ended || t->Phase == TouchPhase::Canceled) {
            *t = Touch{fingerId, position, TouchPhase::Began};
            return;
        }
        MoveTouch(fingerId, position);
        return;
    }
    Touches_.push_back(Touch{fingerId, position, TouchPhase::Began});
}

void InputState::MoveTouch(int32_t fingerId, float2 position) {
    Touch* t = Find(fingerId);
    if (t == nullptr || t->Phase == TouchPhase::Ended || t->Phase == TouchPhase::Canceled) return;
    t->Position = position;
    // Began outlasts moves in the same gap: a touch begun at (10, 10) and moved to (12, 10)
    // reports Began at (12, 10).
    if (t->Phase != TouchPhase::Began) t->Phase = TouchPhase::Moved;
}

void InputState::EndTouch(int32_t fingerId, float2 position) {
    Touch* t = Find(fingerId);
    if (t == nullptr || t->Phase == TouchPhase::Canceled) return;
    t->Position = position;
    t->Phase = TouchPhase::Ended;
}

void InputState::CancelTouch(int32_t fingerId) {
    Touch* t = Find(fingerId);
    if (t == nullptr || t->Phase == TouchPhase::Ended) return;
    t->Phase = TouchPhase::Canceled;
}

void InputState::EndFrame() {
    // Erasing comes first: once the next loop has set the phases to Stationary, lifted touches
    // could no longer be told apart.
    std::erase_if(Touches_, [](const Touch& t) { return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled; });
    for (Touch& t : Touches_) t.Phase = TouchPhase::Stationary;
    for (Switch& s : Keys_) s.Down = s.Up = false;
    for (Switch& s : Buttons_) s.Down = s.Up = false;
}

}  // namespace platform::engine
