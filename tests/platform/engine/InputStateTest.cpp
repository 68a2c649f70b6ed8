/*
 * Checks how long key, mouse and touch changes stay visible. Input is fed between frames, read
 * during one and moved on when the frame ends: edges are cleared, touches that are over are
 * removed and the others become stationary. One test lets the engine end the frame; the others use
 * the input state alone and call EndFrame themselves.
 */
#include "platform/engine/InputState.h"

#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

namespace {

using platform::engine::Engine;
using platform::engine::Key;
using platform::engine::MouseButton;
using platform::engine::TouchPhase;

// Records what the frame's update saw of the W key.
struct KeyProbe : platform::engine::Component {
    // Overwritten in each update, so after RunFrame they hold what that one frame saw.
    bool Held = false, Down = false, Up = false;
    void Update() override {
        const auto& input = GetEngine().Input();
        Held = input.GetKey(Key::W);
        Down = input.GetKeyDown(Key::W);
        Up = input.GetKeyUp(Key::W);
    }
};

TEST(InputStateTest, EdgesLastExactlyTheFrameAfterTheyWereFed) {
    Engine engine;
    KeyProbe& probe = engine.CreateObject("probe").AddComponent<KeyProbe>();
    // The key is fed before the frame, so its down edge shows in the first frame and is gone in
    // the second, while the key stays held.
    engine.Input().SetKey(Key::W, true);
    engine.RunFrame();
    EXPECT_TRUE(probe.Held && probe.Down && !probe.Up);
    engine.RunFrame();
    EXPECT_TRUE(probe.Held && !probe.Down && !probe.Up);
    engine.Input().SetKey(Key::W, false);
    engine.RunFrame();
    EXPECT_TRUE(!probe.Held && !probe.Down && probe.Up);
}

TEST(InputStateTest, APressAndReleaseBetweenTwoFramesShowBothEdges) {
    platform::engine::InputState input;
    input.SetMouseButton(MouseButton::Left, true);
    // The release clears the held state but not the down edge, so a click shorter than a frame
    // isn't lost.
    input.SetMouseButton(MouseButton::Left, false);
    EXPECT_FALSE(input.GetMouseButton(MouseButton::Left));
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
    input.SetMouseButton(MouseButton::Right, false);  // no change, no edge
    EXPECT_FALSE(input.GetMouseButtonUp(MouseButton::Right));
    input.EndFrame();
    EXPECT_FALSE(input.GetMouseButtonDown(MouseButton::Left));
}

TEST(InputStateTest, TouchesMoveThroughTheirPhasesAndGoAfterTheirEnd) {
    platform::engine::InputState input;
    // The first argument is the finger's id, by which FindTouch looks it up; it is not a position
    // in the list.
    input.BeginTouch(4, {1, 2});
    input.BeginTouch(7, {3, 4});
    ASSERT_EQ(input.Touches().size(), 2u);
    EXPECT_EQ(input.Touches()[0].Phase, TouchPhase::Began);
    input.EndFrame();
    EXPECT_EQ(input.FindTouch(4)->Phase, TouchPhase::Stationary);
    input.MoveTouch(4, {5, 6});
    input.CancelTouch(7);
    EXPECT_EQ(input.FindTouch(4)->Phase, TouchPhase::Moved);
    EXPECT_EQ(input.FindTouch(4)->Position, (platform::engine::float2{5, 6}));
    // A canceled touch can still be seen until the frame ends, so that readers learn of it, and
    // only then does FindTouch return null.
    EXPECT_EQ(input.FindTouch(7)->Phase, TouchPhase::Canceled);
    input.EndFrame();
    EXPECT_EQ(input.FindTouch(7), nullptr);
    input.EndTouch(4, {8, 9});
    // The touch is still listed in this frame, so the move has to be ignored: phase and position
    // stay at Ended and (8, 9).
    input.MoveTouch(4, {0, 0});  // a lifted finger moves no more
    EXPECT_EQ(input.FindTouch(4)->Phase, TouchPhase::Ended);
    EXPECT_EQ(input.FindTouch(4)->Position, (platform::engine::float2{8, 9}));
    input.EndFrame();
    EXPECT_TRUE(input.Touches().empty());
    input.MoveTouch(9, {1, 1});  // an unknown finger is not made up
    input.EndTouch(9, {1, 1});
    EXPECT_TRUE(input.Touches().empty());
}

}  // namespace
