/*
 * Exercises the move stick from finger, mouse and keys down to the static Mode, Direction and
 * Percent that it writes. The dispatcher passes a press to the stick, the first held frame places
 * the base under the finger, and later frames measure the finger's offset from that base. On the
 * desktop platform the keys write the same statics, so some tests check when the stick must leave
 * another writer's values alone. Positions are given in stick units, pixels from the stick's
 * centre at (200, 200).
 */
#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Overlay.h"

namespace {

using app::TouchMgr;
using app::VirtualMoveJoystick;
using app::XPlatform;
using battle::EMoveJoyMode;
using platform::engine::float2;
using platform::engine::float3;
using platform::engine::Key;
using platform::engine::MouseButton;

// The platform comes in through the constructor so that a derived fixture can pick another one
// before SetUp applies it.
class MoveStickTest : public ::testing::Test {
protected:
    explicit MoveStickTest(XPlatform::EPlatform platform = XPlatform::EPlatform::Android) : Platform_(platform) {}

    void SetUp() override {
        // Has to come first: the reset clears the listener lists and the dispatcher's Instance, so
        // running it after the next two lines would undo them.
        app::test::ResetInputStatics(Platform_);
        TouchMgr::Init(E);
        P = app::test::BuildOverlay(E, E.CreateObject("BattleUI"));
    }
    void TearDown() override { app::test::ResetInputStatics(static_cast<XPlatform::EPlatform>(0)); }

    // Screen pixels at (x, y) stick units from the stick's centre.
    static float2 At(float x, float y) { return {200 + x, 200 + y}; }
    void Frame() { E.RunFrame(); }
    // Lands finger 0 at (x, y) and runs its first held frame.
    void Press(float x, float y) {
        E.Input().BeginTouch(0, At(x, y));
        Frame();
    }
    // The finger must already be down, as this only moves a touch; Press starts finger 0.
    void Drag(float x, float y, int32_t finger = 0) {
        E.Input().MoveTouch(finger, At(x, y));
        Frame();
    }
    // Relative to the stick's object, which sits at (200, 200), so the results compare directly
    // with the units given to Press and Drag.
    static float2 Local(const platform::engine::UIImage* image) {
        const float3 p = image->GetTransform().LocalPosition();
        return {p.x, p.y};
    }
    static void ExpectStatics(EMoveJoyMode mode, float2 direction, float percent) {
        EXPECT_EQ(VirtualMoveJoystick::Mode, mode);
        EXPECT_NEAR(VirtualMoveJoystick::Direction.x, direction.x, 1e-6f);
        EXPECT_NEAR(VirtualMoveJoystick::Direction.y, direction.y, 1e-6f);
        EXPECT_NEAR(VirtualMoveJoystick::Percent, percent, 1e-5f);
    }

    platform::engine::Engine E;
    app::test::OverlayParts P;

private:
    XPlatform::EPlatform Platform_;
};

TEST_F(MoveStickTest, TheFirstHeldFrameOnlyMovesTheBaseToTheFinger) {
    Press(30, 40);
    EXPECT_EQ(P.Stick->FingerId, 0);
    EXPECT_TRUE(P.Stick->InFingerTouch);
    EXPECT_TRUE(P.Stick->FirstPressed);
    // Screen point (230, 240) is (30, 40) from the centre. Base and knob both go there, so the
    // offset is zero and the statics stay untouched.
    EXPECT_EQ(Local(P.Bg), (float2{30, 40}));
    EXPECT_EQ(Local(P.Fore), (float2{30, 40}));
    ExpectStatics(EMoveJoyMode::None, {0, 0}, 0);

    // The finger is now 20 above the base, and 20 of the 50 units of reach make a percent of 0.4.
    Drag(30, 60);
    ExpectStatics(EMoveJoyMode::Walk, {0, 1}, 0.4f);
    EXPECT_EQ(Local(P.Bg), (float2{30, 40}));  // without free movement the base stays
    EXPECT_EQ(Local(P.Fore), (float2{30, 60}));
}

// One drag to the right from a base at 0, with the expected mode, percent and x positions in stick
// units; Free turns on free movement of the base.
struct DragCase {
    float Distance;
    bool Free;
    EMoveJoyMode Mode;
    float Percent;
    float BaseX, KnobX;
};

class MoveStickDragTest : public MoveStickTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(MoveStickDragTest, WalksBeyondThreeUnitsAndTheKnobStopsFiftyFromTheBase) {
    const DragCase& c = GetParam();
    app::XGameSetting::FreeMoveJoystick = c.Free;
    Press(0, 0);
    Drag(c.Distance, 0);
    // Direction and percent are written even below the walking threshold: at distance 3 the mode
    // is still None, yet the direction is (1, 0) and the percent 3 / 50 = 0.06.
    ExpectStatics(c.Mode, {1, 0}, c.Percent);
    EXPECT_NEAR(Local(P.Bg).x, c.BaseX, 1e-4f);
    EXPECT_NEAR(Local(P.Fore).x, c.KnobX, 1e-4f);
}

// Exactly 3 is not enough to walk, 3.01 is. At 120 the percent is capped at 1; a fixed base holds
// the knob at 50, while a free base is pulled along to 120 - 50 = 70 so that the knob stays under
// the finger. At 40 the finger is within reach, so even a free base stays.
INSTANTIATE_TEST_SUITE_P(Cases, MoveStickDragTest,
                         ::testing::Values(DragCase{3, false, EMoveJoyMode::None, 0.06f, 0, 3},
                                           DragCase{3.01f, false, EMoveJoyMode::Walk, 0.0602f, 0, 3.01f},
                                           DragCase{120, false, EMoveJoyMode::Walk, 1, 0, 50},
                                           DragCase{120, true, EMoveJoyMode::Walk, 1, 70, 120},
                                           DragCase{40, true, EMoveJoyMode::Walk, 0.8f, 0, 40}));

TEST_F(MoveStickTest, AFingerOnTheBaseGivesNoDirectionAndKeepsTheMode) {
    Press(10, 10);
    Frame();  // held on the base from the start: never walking
    ExpectStatics(EMoveJoyMode::None, {0, 0}, 0);
    Drag(10, 30);
    // Back on the base the offset is zero, so direction and percent drop to 0, but the Walk set by
    // the drag before stays until the touch ends.
    Drag(10, 10);
    ExpectStatics(EMoveJoyMode::Walk, {0, 0}, 0);
}

TEST_F(MoveStickTest, TheTouchEndResetsModeAndDirectionButKeepsThePercent) {
    Press(0, 0);
    Drag(0, -20);
    E.Input().EndTouch(0, At(0, -20));
    Frame();
    // The percent is still 20 / 50 from the drag, so a percent above 0 does not mean that the
    // stick is held.
    ExpectStatics(EMoveJoyMode::None, {0, 0}, 0.4f);
    EXPECT_EQ(P.Stick->FingerId, -1);
    EXPECT_FALSE(P.Stick->FirstPressed);
    EXPECT_EQ(Local(P.Bg), (float2{0, 0}));
    EXPECT_EQ(Local(P.Fore), (float2{0, 0}));
}

TEST_F(MoveStickTest, TouchesOutsideTheTouchAreaAreIgnoredAlsoWhileHeld) {
    E.Input().BeginTouch(0, {450, 200});  // the area spans 0 to 400
    Frame();
    EXPECT_EQ(P.Stick->FingerId, -1);
    E.Input().EndTouch(0, {450, 200});
    Frame();
    Press(0, 0);
    // Raw screen pixels, 5 left of the area's edge at 0. Inside the area this second finger would
    // have taken the stick over.
    E.Input().BeginTouch(1, {-5, 10});
    Frame();
    EXPECT_EQ(P.Stick->FingerId, 0);
}

TEST_F(MoveStickTest, ASecondFingerTakesTheStickOver) {
    Press(0, 0);
    Drag(0, 20);
    E.Input().BeginTouch(1, At(-50, -50));
    Frame();
    EXPECT_EQ(P.Stick->FingerId, 1);
    // Ending the first finger clears mode and direction but keeps its 0.4, and the new finger's
    // first held frame only moves the base.
    ExpectStatics(EMoveJoyMode::None, {0, 0}, 0.4f);  // the first finger was ended
    EXPECT_EQ(Local(P.Bg), (float2{-50, -50}));      // and the base jumped to the new one
    E.Input().EndTouch(0, At(0, 20));                // the old finger lifting changes nothing
    Frame();
    EXPECT_EQ(P.Stick->FingerId, 1);
    // Measured from the new base at (-50, -50): 10 up gives 10 / 50 = 0.2.
    Drag(-50, -40, 1);
    ExpectStatics(EMoveJoyMode::Walk, {0, 1}, 0.2f);
}

TEST_F(MoveStickTest, ACancelledFingerEndsTheHoldAndStopsTheHero) {
    Press(0, 0);
    Drag(0, 20);
    ExpectStatics(EMoveJoyMode::Walk, {0, 1}, 0.4f);
    E.Input().CancelTouch(0);  // the window lost the focus, say
    Frame();
    EXPECT_EQ(P.Stick->FingerId, -1);
    EXPECT_FALSE(P.Stick->InFingerTouch);
    ExpectStatics(EMoveJoyMode::None, {0, 0}, 0.4f);
    // Another frame must not write Walk again from the cancelled finger's last position.
    Frame();
    ExpectStatics(EMoveJoyMode::None, {0, 0}, 0.4f);
}

TEST_F(MoveStickTest, TheStickIsInvisibleUntilShownButStillMoves) {
    // A colour of its own lets the checks at the end tell a change of alpha alone from a replaced
    // colour.
    P.Bg->color = {0.2f, 0.3f, 0.4f, 1};
    Press(0, 0);
    EXPECT_EQ(P.Bg->color.a, 0);
    EXPECT_EQ(P.Fore->color.a, 0);
    Drag(0, 30);
    EXPECT_EQ(VirtualMoveJoystick::Mode, EMoveJoyMode::Walk);
    // Switched on in the middle of a hold: the next frame applies it without a new press.
    app::XGameSetting::ShowJoystick = true;
    Frame();
    EXPECT_EQ(P.Bg->color.a, 0.5f);
    EXPECT_EQ(P.Fore->color.a, 0.5f);
    EXPECT_EQ(P.Bg->color.r, 0.2f);
    EXPECT_EQ(P.Bg->color.b, 0.4f);
}

TEST_F(MoveStickTest, ADestroyedStickLeavesTheStaticsAndTheListeners) {
    Press(0, 0);
    Drag(20, 0);
    E.Destroy(&P.Stick->Object());
    Frame();
    // Destroying a held stick is not a touch end: it leaves the listener lists, but the last
    // values, 20 / 50 = 0.4 to the right, remain.
    ExpectStatics(EMoveJoyMode::Walk, {1, 0}, 0.4f);
    EXPECT_TRUE(TouchMgr::BeganTouch.empty());
    EXPECT_TRUE(TouchMgr::EndTouch.empty());
}

TEST_F(MoveStickTest, MobilePlatformsIgnoreTheKeys) {
    E.Input().SetKey(Key::W, true);
    Frame();
    ExpectStatics(EMoveJoyMode::None, {0, 0}, 0);
}

class DesktopStickTest : public MoveStickTest {
protected:
    DesktopStickTest() : MoveStickTest(XPlatform::EPlatform::Standalone) {}
    // Sets all four keys each time, so a key passed as false is released, and then runs one frame.
    void Keys(bool w, bool a, bool s, bool d) {
        E.Input().SetKey(Key::W, w);
        E.Input().SetKey(Key::A, a);
        E.Input().SetKey(Key::S, s);
        E.Input().SetKey(Key::D, d);
        Frame();
    }
    // What another writer (the gamepad) left.
    static void OtherWriter() {
        VirtualMoveJoystick::Mode = EMoveJoyMode::Walk;
        VirtualMoveJoystick::Direction = {1, 0};
        // Keys write a percent of 1, so a 0.7 that survives shows that they wrote nothing.
        VirtualMoveJoystick::Percent = 0.7f;
    }
};

TEST_F(DesktopStickTest, TheLeftMouseButtonIsFingerZero) {
    E.Input().SetMousePosition({At(0, 0).x, At(0, 0).y, 0});
    E.Input().SetMouseButton(MouseButton::Left, true);
    Frame();
    EXPECT_EQ(P.Stick->FingerId, 0);
    E.Input().SetMousePosition({At(0, 30).x, At(0, 30).y, 0});
    Frame();
    ExpectStatics(EMoveJoyMode::Walk, {0, 1}, 0.6f);
    E.Input().SetMouseButton(MouseButton::Left, false);
    Frame();
    EXPECT_EQ(P.Stick->FingerId, -1);
    // The release acts as a touch end: mode and direction reset, while 30 / 50 = 0.6 stays.
    ExpectStatics(EMoveJoyMode::None, {0, 0}, 0.6f);
}

TEST_F(DesktopStickTest, APressAndReleaseInOneFramePressFirst) {
    E.Input().SetMousePosition({At(0, 0).x, At(0, 0).y, 0});
    E.Input().SetMouseButton(MouseButton::Left, true);
    E.Input().SetMouseButton(MouseButton::Left, false);
    Frame();
    EXPECT_EQ(P.Stick->FingerId, -1);  // a release first would have left the stick held
}

// Direction counts only where Writes is true; otherwise the test expects the values OtherWriter
// left.
struct KeyCase {
    bool W, A, S, D;
    bool Writes;
    float2 Direction;
};

class DesktopKeysTest : public DesktopStickTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DesktopKeysTest, KeysWriteOnlyWithANonZeroSum) {
    const KeyCase& c = GetParam();
    OtherWriter();
    Keys(c.W, c.A, c.S, c.D);
    if (c.Writes)
        ExpectStatics(EMoveJoyMode::Walk, c.Direction, 1);
    else
        ExpectStatics(EMoveJoyMode::Walk, {1, 0}, 0.7f);
}

// S and D add up to (1, -1), which is scaled to length 1, hence 0.7071 on each axis. A with D, and
// all four together, cancel to zero and count the same as no key at all.
INSTANTIATE_TEST_SUITE_P(Cases, DesktopKeysTest,
                         ::testing::Values(KeyCase{false, false, false, false, false, {}},
                                           KeyCase{true, false, false, false, true, {0, 1}},
                                           KeyCase{false, true, false, false, true, {-1, 0}},
                                           KeyCase{false, false, true, true, true, {0.70710678f, -0.70710678f}},
                                           KeyCase{false, true, false, true, false, {}},
                                           KeyCase{true, true, true, true, false, {}}));

TEST_F(DesktopStickTest, TheFirstZeroSumAfterAKeyMoveResetsOnce) {
    Keys(true, false, false, false);
    ExpectStatics(EMoveJoyMode::Walk, {0, 1}, 1);
    Keys(false, true, false, true);  // A and D cancel out: the key move ends
    ExpectStatics(EMoveJoyMode::None, {0, 0}, 0);
    OtherWriter();
    // The reset was used up by the frame before, so this zero sum leaves the other writer's values
    // standing. Resetting on every idle frame would wipe them out.
    Keys(false, false, false, false);
    ExpectStatics(EMoveJoyMode::Walk, {1, 0}, 0.7f);
}

}  // namespace
