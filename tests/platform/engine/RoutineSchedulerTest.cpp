/*
 * Checks when coroutine routines run, wait and end. StartRoutine runs a body at once up to its
 * first wait; later steps happen inside RunFrame. Worker records each step with the frame number,
 * so a test starts a routine, runs some frames and compares the list. Frame 0 stands for the time
 * before the first RunFrame.
 */
#include "platform/engine/RoutineScheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace {

using namespace platform::engine;
using ::testing::ElementsAre;

// A component whose routines write "<tag>@<frame>" whenever they get to run.
class Worker : public Component {
public:
    std::vector<std::string> Seen;
    RoutineHandle Self;
    bool Flag = false;

    void Note(const std::string& tag) { Seen.push_back(tag + "@" + std::to_string(GetEngine().FrameCount())); }

    Routine Frames(int n) {
        Note("begin");
        co_await WaitFrames{n};
        Note("end");
    }
    Routine Scaled(float s) {
        Note("begin");
        co_await WaitSeconds{s};
        Note("end");
    }
    Routine Unscaled(float s) {
        Note("begin");
        co_await WaitUnscaledSeconds{s};
        Note("end");
    }
    Routine Forever() {
        // Has no end of its own, so it suits the tests where something else must end or hold a
        // routine.
        for (;;) {
            co_await NextFrame();
            Note("tick");
        }
    }
    Routine Child() {
        Note("child begin");
        co_await WaitFrames{2};
        Note("child end");
    }
    Routine Parent() {
        Note("parent begin");
        // Waiting on the handle holds the parent until the child has finished.
        co_await StartRoutine(Child());
        Note("parent after child");
    }
    Routine StopsItself() {
        // This wait lets StartRoutine return first, so the test can store the handle in Self
        // before the body uses it.
        co_await NextFrame();
        Note("stopping");
        // Stopping does not cut the body off here: it runs on to the next co_await and is not
        // resumed after that.
        StopRoutine(Self);
        co_await NextFrame();
        Note("never");
    }
    Routine Until() {
        co_await WaitUntil{[this] { return Flag; }};
        Note("flag");
    }
    Routine UntilThatStarts() {
        co_await WaitUntil{[this] {
            // Growing the routine table from inside a wait must not disturb the pass.
            for (int i = 0; i < 20; ++i) StartRoutine(Frames(1));
            return true;
        }};
        Note("started twenty");
    }
    Routine UntilThatThrows() {
        // The return type is spelled out because a lambda that only throws would be deduced to
        // return void, which is no predicate.
        co_await WaitUntil{[]() -> bool { throw std::runtime_error("bad predicate"); }};
        Note("never");
    }
    Routine Throws() {
        // Waits first, so that the exception comes out of a resume during a frame and not out of
        // StartRoutine.
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    }
};

struct RoutineFixture : ::testing::Test {
    Engine E;
    // Initialised from E, so E has to be declared above it.
    Worker& W = E.CreateObject("Worker").AddComponent<Worker>();
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) E.RunFrame();
    }
};

TEST_F(RoutineFixture, WaitsThreeFrames) {
    // Moves the count to 1, which shows that the wait is counted from the start of the routine: 1
    // + 3 = 4.
    E.RunFrame();
    W.StartRoutine(W.Frames(3));
    Run(5);
    EXPECT_THAT(W.Seen, ElementsAre("begin@1", "end@4"));
}

TEST_F(RoutineFixture, WaitsHalfAScaledSecondAndStandsStillWhileTheTimeScaleIsZero) {
    W.StartRoutine(W.Scaled(0.5f));  // before frame 1, at time 0; 0.02 s a frame
    // Half a second takes 0.5 / 0.02 = 25 scaled frames. These ten use up 0.2 s, and the remaining
    // 0.3 s needs fifteen more once time moves again.
    Run(10);
    E.Clock().SetTimeScale(0);
    Run(50);
    EXPECT_THAT(W.Seen, ElementsAre("begin@0"));
    E.Clock().SetTimeScale(1);
    Run(20);
    EXPECT_THAT(W.Seen, ElementsAre("begin@0", "end@75")) << "10 + 15 scaled frames after the 50 still ones";
}

TEST_F(RoutineFixture, WaitsHalfAnUnscaledSecondWhateverTheTimeScale) {
    E.Clock().SetTimeScale(0);
    W.StartRoutine(W.Unscaled(0.5f));
    // The same 25 frames pass although scaled time stands still; the other five show that nothing
    // further is recorded.
    Run(30);
    EXPECT_THAT(W.Seen, ElementsAre("begin@0", "end@25"));
}

TEST_F(RoutineFixture, EndsWhenItsOwnerIsDestroyed) {
    W.StartRoutine(W.Forever());
    Run(2);
    E.Destroy(&W.Object());
    EXPECT_EQ(E.Routines().RunningCount(), 0u) << "ended at once, it never runs again";
    Run(2);
    EXPECT_EQ(E.ObjectCount(), 0u);
}

TEST_F(RoutineFixture, EndsWhenItsOwningComponentIsRemoved) {
    RoutineHandle h = W.StartRoutine(W.Forever());
    Run(1);
    W.Object().RemoveComponent(W);
    // Checked without another frame: removing the component ends its routine at once.
    EXPECT_FALSE(E.Routines().IsRunning(h));
}

TEST_F(RoutineFixture, ARoutineStartedFromARoutineIsWaitedFor) {
    W.StartRoutine(W.Parent());
    Run(5);
    // Both bodies begin within the one StartRoutine call. The child's two frames end at 2, and the
    // parent goes on in the frame after that, not in the same one.
    EXPECT_THAT(W.Seen, ElementsAre("parent begin@0", "child begin@0", "child end@2", "parent after child@3"));
}

TEST_F(RoutineFixture, StoppingFromItsOwnBodyEndsItAtItsNextWait) {
    W.Self = W.StartRoutine(W.StopsItself());
    Run(4);
    EXPECT_THAT(W.Seen, ElementsAre("stopping@1"));
    EXPECT_FALSE(E.Routines().IsRunning(W.Self));
}

TEST_F(RoutineFixture, StopFromOutside) {
    RoutineHandle h = W.StartRoutine(W.Forever());
    Run(2);
    W.StopRoutine(h);
    Run(2);
    EXPECT_THAT(W.Seen, ElementsAre("tick@1", "tick@2"));
}

TEST_F(RoutineFixture, UntilTestsItsPredicateOncePerFrame) {
    W.StartRoutine(W.Until());
    Run(3);
    // The test fails in frames 1 to 3; the flag set between frames is first seen in frame 4.
    W.Flag = true;
    Run(2);
    EXPECT_THAT(W.Seen, ElementsAre("flag@4"));
}

TEST_F(RoutineFixture, APredicateMayStartRoutinesOrThrow) {
    LogCapture log;
    W.StartRoutine(W.UntilThatStarts());
    RoutineHandle bad = W.StartRoutine(W.UntilThatThrows());
    Run(3);
    // All twenty begin while the predicate runs in frame 1 and end one frame later. The single
    // "started twenty" shows that the predicate was not called again after it returned true.
    EXPECT_EQ(std::count(W.Seen.begin(), W.Seen.end(), "begin@1"), 20);
    EXPECT_EQ(std::count(W.Seen.begin(), W.Seen.end(), "end@2"), 20);
    EXPECT_EQ(std::count(W.Seen.begin(), W.Seen.end(), "started twenty@1"), 1);
    EXPECT_FALSE(E.Routines().IsRunning(bad));
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "Routine wait on 'Worker' threw: bad predicate"));
    EXPECT_EQ(E.Routines().RunningCount(), 0u);
}

TEST_F(RoutineFixture, IsHeldWhileItsObjectIsInactive) {
    W.StartRoutine(W.Forever());
    Run(1);
    W.Object().SetActive(false);
    // Frames 2 and 3 pass without a tick and are not made up for: the next tick is the one of
    // frame 4.
    Run(2);
    W.Object().SetActive(true);
    Run(1);
    EXPECT_THAT(W.Seen, ElementsAre("tick@1", "tick@4"));
}

TEST_F(RoutineFixture, AThrowIsLoggedWithTheObjectsNameAndEndsTheRoutine) {
    LogCapture log;
    RoutineHandle h = W.StartRoutine(W.Throws());
    Run(3);
    EXPECT_FALSE(E.Routines().IsRunning(h));
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "Routine on 'Worker' threw: routine broke"));
}

TEST_F(RoutineFixture, RoutinesResumeInStartOrderAfterTheUpdates) {
    Worker& other = E.CreateObject("Other").AddComponent<Worker>();
    std::vector<std::string> order;
    // The captured references live in the lambda object, not in the coroutine's frame, so tick has
    // to stay in scope while its routines are resumed.
    auto tick = [&](Worker& w) -> Routine {
        for (;;) {
            co_await NextFrame();
            order.push_back(w.Object().Name());
        }
    };
    // Started first although its object was created second, so the result tells start order from
    // creation order.
    other.StartRoutine(tick(other));
    W.StartRoutine(tick(W));
    Run(2);
    EXPECT_THAT(order, ElementsAre("Other", "Worker", "Other", "Worker"));
}

}  // namespace
