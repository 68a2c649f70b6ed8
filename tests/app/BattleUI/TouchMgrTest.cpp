/*
 * Drives the touch dispatcher with two listeners that write each call into one shared log, so a
 * single comparison checks the calls, their arguments and their order. Input is queued on the
 * engine's input state, RunFrame lets the dispatcher turn it into began and end calls, and the
 * listeners get them in the order they registered. The platform static decides whether touches or
 * the left mouse button are the source.
 */
#include "app/BattleUI/TouchMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "Overlay.h"

namespace {

using app::TouchMgr;
using app::XPlatform;
using platform::engine::float3;
using platform::engine::MouseButton;

// Writes every call it gets into a shared log, under its own name.
struct Recorder final : app::ITouchX {
    // Only the log's address is kept, so the vector has to outlive the recorder.
    Recorder(std::string name, std::vector<std::string>& log) : Name(std::move(name)), Log(&log) {}
    void TouchBegan(int32_t fingerId, float3 pos) override {
        Log->push_back(fmt::format("{} began {} ({}, {}, {})", Name, fingerId, pos.x, pos.y, pos.z));
    }
    void TouchEnd(int32_t fingerId, float3 pos) override {
        Log->push_back(fmt::format("{} end {} ({}, {}, {})", Name, fingerId, pos.x, pos.y, pos.z));
    }
    void ForceEnd() override { Log->push_back(Name + " force"); }
    std::string Name;
    std::vector<std::string>* Log;
};

class TouchMgrTest : public ::testing::Test {
protected:
    // Android is the default here, so tests read touches unless they switch the platform
    // themselves.
    void SetUp() override { app::test::ResetInputStatics(XPlatform::EPlatform::Android); }
    void TearDown() override { app::test::ResetInputStatics(static_cast<XPlatform::EPlatform>(0)); }
    platform::engine::Engine E;
    // Declared before the recorders, which hold its address, so that it is built before them and
    // destroyed after them.
    std::vector<std::string> Log;
    Recorder A{"a", Log};
    Recorder B{"b", Log};
};

TEST_F(TouchMgrTest, InitMakesOneKeptAliveDispatcher) {
    TouchMgr::Init(E);
    TouchMgr* first = TouchMgr::Instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Object().Name(), "TouchMgr");
    EXPECT_TRUE(first->Object().KeptAlive());
    // A second Init keeps the first dispatcher: the pointer is the same and the engine still holds
    // one object. Two dispatchers would send every touch twice.
    TouchMgr::Init(E);
    EXPECT_EQ(TouchMgr::Instance.Get(), first);
    EXPECT_EQ(E.ObjectCount(), 1u);
}

TEST_F(TouchMgrTest, ListenersAreRegisteredOnceAndRemovedFromBothLists) {
    TouchMgr::RegController(&A);
    TouchMgr::RegController(&B);
    // Registering A again neither adds a second entry nor moves it behind B, so a listener gets
    // each touch once.
    TouchMgr::RegController(&A);
    EXPECT_EQ(TouchMgr::BeganTouch, (std::vector<app::ITouchX*>{&A, &B}));
    EXPECT_EQ(TouchMgr::EndTouch, (std::vector<app::ITouchX*>{&A, &B}));
    TouchMgr::RemoveController(&A);
    EXPECT_EQ(TouchMgr::BeganTouch, (std::vector<app::ITouchX*>{&B}));
    EXPECT_EQ(TouchMgr::EndTouch, (std::vector<app::ITouchX*>{&B}));
    TouchMgr::ClearAll();
    EXPECT_TRUE(TouchMgr::BeganTouch.empty());
    EXPECT_TRUE(TouchMgr::EndTouch.empty());
}

// The touch is the outer loop and the listener the inner one: finger 3 goes to a and b before
// finger 5 goes to either. Finger 5 ends a frame earlier than finger 3, so its two end calls come
// first in the log.
TEST_F(TouchMgrTest, MobileDispatchSendsBeganAndEndedInTouchOrderAndACancelEndsLikeALift) {
    TouchMgr::Init(E);
    TouchMgr::RegController(&A);
    TouchMgr::RegController(&B);
    E.Input().BeginTouch(3, {10, 20});
    E.Input().BeginTouch(5, {30, 40});
    E.RunFrame();
    E.Input().MoveTouch(3, {11, 21});  // moved and stationary send nothing
    E.Input().CancelTouch(5);          // cancelled ends at its last point
    E.RunFrame();
    E.Input().EndTouch(3, {12, 22});
    E.RunFrame();
    EXPECT_EQ(Log, (std::vector<std::string>{"a began 3 (10, 20, 0)", "b began 3 (10, 20, 0)", "a began 5 (30, 40, 0)",
                                             "b began 5 (30, 40, 0)", "a end 5 (30, 40, 0)", "b end 5 (30, 40, 0)",
                                             "a end 3 (12, 22, 0)", "b end 3 (12, 22, 0)"}));
}

TEST_F(TouchMgrTest, ElsewhereTheLeftMouseButtonIsFingerZeroPressFirst) {
    XPlatform::Platform = XPlatform::EPlatform::Standalone;
    TouchMgr::Init(E);
    TouchMgr::RegController(&A);
    E.Input().BeginTouch(1, {1, 1});  // touches are not read off mobile platforms
    E.Input().SetMousePosition({5, 6, 7});
    E.Input().SetMouseButton(MouseButton::Left, true);
    // Press and release both fall before the one RunFrame, and both must still arrive, began
    // before end.
    E.Input().SetMouseButton(MouseButton::Left, false);
    E.RunFrame();
    EXPECT_EQ(Log, (std::vector<std::string>{"a began 0 (5, 6, 7)", "a end 0 (5, 6, 7)"}));
}

TEST_F(TouchMgrTest, TouchPositionsComeFromTouchesOnMobileAndFromTheMouseElsewhere) {
    E.Input().BeginTouch(2, {8, 9});
    E.Input().SetMousePosition({1, 2, 3});
    EXPECT_EQ(TouchMgr::GetTouchPos(E.Input(), 2), (float3{8, 9, 0}));
    // On mobile an id with no touch gives no position. Off mobile the id plays no part, so the
    // same 4 yields the mouse position below.
    EXPECT_EQ(TouchMgr::GetTouchPos(E.Input(), 4), std::nullopt);
    XPlatform::Platform = XPlatform::EPlatform::Standalone;
    EXPECT_EQ(TouchMgr::GetTouchPos(E.Input(), 4), (float3{1, 2, 3}));
}

TEST_F(TouchMgrTest, ForceTouchEndAllEndsEveryTouchThenForcesEveryListener) {
    TouchMgr::Init(E);
    E.Input().BeginTouch(1, {1, 2});
    E.Input().BeginTouch(2, {3, 4});
    // This frame uses up both began events while nobody listens, so the log holds only what
    // ForceTouchEndAll sends. It sends within the call, with no further frame.
    E.RunFrame();
    TouchMgr::RegController(&A);
    TouchMgr::RegController(&B);
    TouchMgr::ForceTouchEndAll();
    EXPECT_EQ(Log, (std::vector<std::string>{"a end 1 (1, 2, 0)", "b end 1 (1, 2, 0)", "a end 2 (3, 4, 0)",
                                             "b end 2 (3, 4, 0)", "a force", "b force"}));
}

}  // namespace
