/*
 * Feeds hand-made SDL events to the touch cancelling code and checks which of them end the touches
 * held in an InputState. One test follows the touches through the phases over several frames, the
 * other asks only for the yes or no decision per event.
 */
#include "platform/input/TouchCancel.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/engine/InputState.h"

namespace {

using platform::engine::InputState;
using platform::engine::TouchPhase;

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

TEST(TouchCancelTest, LosingTheFocusCancelsEveryTouchThatIsDown) {
    InputState input;
    input.BeginTouch(0, {1, 2});
    input.BeginTouch(4, {3, 4});
    // Ends the frame in which the touches began, so they are Stationary when the events arrive.
    input.EndFrame();
    EXPECT_FALSE(platform::input::CancelTouchesOn(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), input));
    EXPECT_EQ(input.Touches()[0].Phase, TouchPhase::Stationary);
    EXPECT_TRUE(platform::input::CancelTouchesOn(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), input));
    ASSERT_EQ(input.Touches().size(), 2u);
    for (const auto& t : input.Touches()) EXPECT_EQ(t.Phase, TouchPhase::Canceled);
    // Canceled touches stay listed until the frame ends, so game code can still see the phase.
    input.EndFrame();
    EXPECT_TRUE(input.Touches().empty());
}

TEST(TouchCancelTest, OnlyTheEventsThatTakeTouchesAwayCancel) {
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_Event finger{};
    finger.type = SDL_FINGERUP;
    EXPECT_TRUE(platform::input::CancelsTouches(background));
    EXPECT_FALSE(platform::input::CancelsTouches(finger));
    EXPECT_FALSE(platform::input::CancelsTouches(WindowEvent(SDL_WINDOWEVENT_MOVED)));
}

}  // namespace
