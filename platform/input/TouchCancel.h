// SDL2 reports no cancelled touch: a finger is simply never lifted when the window loses the focus
// or the application is sent to the background. Those events cancel every touch that is down, so
// the frame sees them as cancelled (and the game ends them like lifted ones).
#pragma once

union SDL_Event;

namespace platform::engine {
class InputState;
}

namespace platform::input {

// True for the events that take every touch away: the window's focus lost, the application
// entering the background, the application ending.
bool CancelsTouches(const SDL_Event& event);
// Cancels every current touch of the input state.
void CancelTouches(platform::engine::InputState& input);
// Both: for the window's raw-event hook. True when it cancelled.
bool CancelTouchesOn(const SDL_Event& event, platform::engine::InputState& input);

}  // namespace platform::input
