/*
 * Turns the SDL events that end touch input into cancelled touches; an event that does not match
 * leaves the input state alone.
 */
#include "platform/input/TouchCancel.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/engine/InputState.h"

namespace platform::input {

bool CancelsTouches(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_TERMINATING: return true;
        default: return false;
    }
}

void CancelTouches(platform::engine::InputState& input) {
    // The ids are copied out first, so the walk over Touches() has ended before CancelTouch starts
    // changing the input state.
    std::vector<int32_t> fingers;
    for (const platform::engine::Touch& t : input.Touches()) fingers.push_back(t.FingerId);
    for (int32_t finger : fingers) input.CancelTouch(finger);
}

bool CancelTouchesOn(const SDL_Event& event, platform::engine::InputState& input) {
    if (!CancelsTouches(event)) return false;
    CancelTouches(input);
    return true;
}

}  // namespace platform::input
