#include "platform/engine/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"
#include "tests/platform/engine/CallbackRecorder.h"

namespace {

using enginetest::CallbackRecorder;
using enginetest::Journal;
using platform::engine::BattlePhases;
using platform::engine::Engine;
using platform::engine::FixedStepHook;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using platform::engine::Routine;
using platform::engine::SceneObject;
using platform::engine::WaitFrames;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Stands in for the battle frame: records its phases and takes the fixed steps like the real one.
class RecordingBattle : public BattlePhases {
public:
    RecordingBattle(Engine& engine, Journal& journal) : Engine_(engine), Journal_(journal) {}
    void Initialization() override { Journal_.push_back("Initialization"); }
    void Simulation(FixedStepHook& hook) override {
        // The count is taken from the clock once and then run down. Taking it again in the loop
        // condition would ask the clock for new steps on each pass.
        for (uint32_t n = Engine_.Clock().TakeFixedSteps(); n > 0; --n) {
            // The hook is what gives the components their FixedUpdate, so it has to come before
            // the group's own entry in each step.
            hook.BeforeFixedStep();
            Journal_.push_back("FixedStepGroup");
        }
        Journal_.push_back("Simulation");
    }
    void Presentation() override { Journal_.push_back("Presentation"); }

private:
    Engine& Engine_;
    Journal& Journal_;
};

class RoutineNoter : public platform::engine::Component {
public:
    explicit RoutineNoter(Journal* j) : J(j) {}
    // Never ends by itself. It waits before it writes, yet when started ahead of the first frame
    // it already writes in that frame, after the updates and before the late updates.
    Routine EveryFrame() {
        for (;;) {
            co_await WaitFrames{1};
            J->push_back(Object().Name() + ".routine");
        }
    }
    Journal* J;
};

struct EngineFixture : ::testing::Test {
    Engine E;
    Journal J;
    // Declared after E and J because it holds references to both. The engine does not use it until
    // a test attaches it.
    RecordingBattle Battle{E, J};
    LogCapture Log;

    CallbackRecorder& Make(const char* name, platform::engine::Transform* parent = nullptr) {
        // Returns the component, not the object; tests reach the object through Object().
        return E.CreateObject(name, parent).AddComponent<CallbackRecorder>(&J);
    }
    // Clearing first drops what was written since the last frame, and returning a copy keeps the
    // result intact when the next call clears the journal.
    Journal Frame() {
        J.clear();
        E.RunFrame();
        return J;
    }
};

TEST_F(EngineFixture, OneFrameFollowsTheFrameListWithABattleAttached) {
    E.AttachBattle(&Battle);
    CallbackRecorder& a = Make("A");
    auto& noter = a.Object().AddComponent<RoutineNoter>(&J);
    noter.StartRoutine(noter.EveryFrame());
    SceneObject& b = E.CreateObject("B");
    b.AddComponent<CallbackRecorder>(&J);
    // Creation and enabling are delivered inside AddComponent, before any frame has run; only
    // Start waits for the first frame.
    EXPECT_THAT(J, ElementsAre("A.OnCreate", "A.OnEnable", "B.OnCreate", "B.OnEnable"));
    a.OnUpdateDo = [&](CallbackRecorder& self) {
        // The frame count is already 2 during the updates of the second frame. B has had its
        // FixedUpdate by then, but gets no Update or LateUpdate, and its teardown follows
        // Presentation.
        if (self.GetEngine().FrameCount() == 2) self.GetEngine().Destroy(&b);
    };

    EXPECT_THAT(Frame(), ElementsAre("A.Start", "B.Start", "Initialization", "A.FixedUpdate", "B.FixedUpdate",
                                     "FixedStepGroup", "Simulation", "A.Update", "B.Update", "A.routine",
                                     "A.LateUpdate", "B.LateUpdate", "Presentation"));
    EXPECT_THAT(Frame(), ElementsAre("Initialization", "A.FixedUpdate", "B.FixedUpdate", "FixedStepGroup",
                                     "Simulation", "A.Update", "A.routine", "A.LateUpdate", "Presentation",
                                     "B.OnDisable", "B.OnDestroy"));
}

TEST_F(EngineFixture, WithoutABattleTheEngineTakesTheFixedStepsItself) {
    Make("A");
    // With a fixed step of 0.02, the first frame takes 2 steps and leaves 0.01; the next has 0.06
    // to spend, takes 3 and leaves nothing, and so the pattern repeats.
    E.Clock().SetFrameStep(0.05);  // 2.5 fixed steps a frame: 2, 3, 2, 3 ...
    int fixed[4];
    for (int& f : fixed) {
        const Journal j = Frame();
        f = static_cast<int>(std::count(j.begin(), j.end(), "A.FixedUpdate"));
    }
    EXPECT_THAT(fixed, ElementsAre(2, 3, 2, 3));
    // A time scale of 0 stops the fixed steps only; Update and LateUpdate still run once a frame.
    E.Clock().SetTimeScale(0);
    const Journal still = Frame();
    EXPECT_THAT(still, ElementsAre("A.Update", "A.LateUpdate"));
}

TEST_F(EngineFixture, ObjectsMadeBeforeAndDuringAFrame) {
    CallbackRecorder& a = Make("A");
    a.OnUpdateDo = [&](CallbackRecorder&) {
        // The new object is created and enabled at once, but its Start and first Update wait for
        // the next frame, although its turn in the update order would still be to come. The check
        // on the frame count keeps a second one from being made.
        if (E.FrameCount() == 1) Make("New");
    };
    EXPECT_THAT(Frame(), ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "New.OnCreate", "New.OnEnable",
                                     "A.LateUpdate"));
    EXPECT_THAT(Frame(), ElementsAre("New.Start", "A.FixedUpdate", "New.FixedUpdate", "A.Update", "New.Update",
                                     "A.LateUpdate", "New.LateUpdate"));
}

// Has no per-frame callback.
class Plain : public platform::engine::Component {};

// Has only a late update.
class LateOnly : public platform::engine::Component {
public:
    explicit LateOnly(Journal* j) : J(j) {}
    Journal* J;

protected:
    void LateUpdate() override { J->push_back(Object().Name() + ".LateUpdate"); }
};

TEST_F(EngineFixture, ComponentsWithoutSomeCallbacksKeepTheCreationOrderOfTheOthersOverManyFrames) {
    Make("A");
    E.CreateObject("Plain").AddComponent<Plain>();
    SceneObject& late = E.CreateObject("L");
    late.AddComponent<LateOnly>(&J);
    CallbackRecorder& b = Make("B");
    // The first frame also holds the Start entries, so it is run and its journal ignored before
    // the steady order is compared.
    Frame();
    const Journal steady{"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "L.LateUpdate",
                         "B.LateUpdate"};
    for (int i = 0; i < 3; ++i) EXPECT_THAT(Frame(), ElementsAreArray(steady)) << "frame " << i;

    // Made later, disabled and enabled again, destroyed: the walks follow, in creation order.
    E.CreateObject("Late2").AddComponent<LateOnly>(&J);
    Make("C");
    // This happens between frames, so OnDisable is written before Frame clears the journal and
    // does not appear in the list below.
    b.SetEnabled(false);
    EXPECT_THAT(Frame(), ElementsAre("C.Start", "A.FixedUpdate", "C.FixedUpdate", "A.Update", "C.Update",
                                     "A.LateUpdate", "L.LateUpdate", "Late2.LateUpdate", "C.LateUpdate"));
    // B goes back to its place between A and C, not to the end, and is not started a second time.
    b.SetEnabled(true);
    E.Destroy(&late);
    EXPECT_THAT(Frame(), ElementsAre("A.FixedUpdate", "B.FixedUpdate", "C.FixedUpdate", "A.Update", "B.Update",
                                     "C.Update", "A.LateUpdate", "B.LateUpdate", "Late2.LateUpdate", "C.LateUpdate"));
}

TEST_F(EngineFixture, InactiveObjectsGetNoCallbacksUntilActivated) {
    SceneObject& parent = E.CreateObject("P");
    parent.SetActive(false);
    // The child is active itself but its parent is not, so even OnCreate is held back. Both
    // OnCreate and OnEnable then arrive within the parent's SetActive(true).
    CallbackRecorder& child = Make("Child", &parent.GetTransform());
    EXPECT_TRUE(J.empty());
    EXPECT_FALSE(child.Object().ActiveInHierarchy());
    EXPECT_TRUE(Frame().empty());
    parent.SetActive(true);
    EXPECT_THAT(J, ElementsAre("Child.OnCreate", "Child.OnEnable"));
    EXPECT_THAT(Frame(), ElementsAre("Child.Start", "Child.FixedUpdate", "Child.Update", "Child.LateUpdate"));
    parent.SetActive(false);
    // The journal still holds the last frame, since SetActive only appends to it; OnDisable comes
    // at once and not in the next frame.
    EXPECT_THAT(J, ElementsAre("Child.Start", "Child.FixedUpdate", "Child.Update", "Child.LateUpdate",
                               "Child.OnDisable"));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(EngineFixture, EnableAndDisableAreDeliveredAtOnce) {
    CallbackRecorder& a = Make("A");
    CallbackRecorder& b = Make("B");
    E.RunFrame();
    // A updates before B, so switching B off here takes away its Update and LateUpdate in this
    // same frame; its FixedUpdate has already run.
    a.OnUpdateDo = [&](CallbackRecorder&) { b.SetEnabled(false); };
    EXPECT_THAT(Frame(), ElementsAre("A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.OnDisable", "A.LateUpdate"));
    // B has missed the fixed step of this frame but not yet its turn to update, so it gets Update
    // and LateUpdate, with no second Start.
    a.OnUpdateDo = [&](CallbackRecorder&) { b.SetEnabled(true); };
    EXPECT_THAT(Frame(), ElementsAre("A.FixedUpdate", "A.Update", "B.OnEnable", "B.Update", "A.LateUpdate",
                                     "B.LateUpdate"))
        << "a started component enabled again takes the rest of the frame";
    // A component added disabled is created but neither enabled nor started.
    SceneObject& c = E.CreateObject("C");
    J.clear();
    auto& rec = c.AddComponent<CallbackRecorder>(&J);
    // AddComponent has already delivered OnCreate and OnEnable when this call comes, so OnDisable
    // follows them. There is no Start because no frame has run since.
    rec.SetEnabled(false);
    EXPECT_THAT(J, ElementsAre("C.OnCreate", "C.OnEnable", "C.OnDisable"));
}

TEST_F(EngineFixture, AThrowInUpdateIsLoggedWithTheObjectsNameAndTheFrameGoesOn) {
    CallbackRecorder& a = Make("Thrower");
    Make("After");
    a.ThrowInUpdate = true;
    // The exception ends only the one callback: the next component still updates, and the thrower
    // stays enabled and gets its LateUpdate.
    EXPECT_THAT(Frame(), ElementsAre("Thrower.Start", "After.Start", "Thrower.FixedUpdate", "After.FixedUpdate",
                                     "Thrower.Update", "After.Update", "Thrower.LateUpdate", "After.LateUpdate"));
    ASSERT_EQ(Log.Count(LogLevel::Exception), 1u);
    EXPECT_TRUE(Log.Contains(LogLevel::Exception, "Update of 'Thrower' threw: broken update"));
}

TEST_F(EngineFixture, DestroyIsDeferredToTheEndOfTheFrameButLookupsFailAtOnce) {
    CallbackRecorder& a = Make("A");
    SceneObject& parent = E.CreateObject("Parent");
    parent.AddComponent<CallbackRecorder>(&J);
    CallbackRecorder& child = Make("Child", &parent.GetTransform());
    // The references are taken while both are alive and must turn false as soon as Destroy is
    // called, although the objects themselves last until the end of the frame.
    auto parentRef = platform::engine::RefTo(&parent);
    auto childRef = platform::engine::RefTo(&child);
    E.RunFrame();
    a.OnUpdateDo = [&](CallbackRecorder&) {
        E.Destroy(&parent);
        E.Destroy(&parent);  // twice: nothing more
        EXPECT_FALSE(parentRef);
        EXPECT_FALSE(childRef) << "children go with their parent";
        EXPECT_EQ(a.Object().GetTransform().Find("Parent"), nullptr);
        // The object can still be used through a plain reference during this frame, but its
        // component lookups already answer null.
        EXPECT_EQ(parent.GetComponent<CallbackRecorder>(), nullptr);
    };
    EXPECT_THAT(Frame(), ElementsAre("A.FixedUpdate", "Parent.FixedUpdate", "Child.FixedUpdate", "A.Update",
                                     "A.LateUpdate", "Parent.OnDisable", "Parent.OnDestroy", "Child.OnDisable",
                                     "Child.OnDestroy"));
    EXPECT_EQ(E.ObjectCount(), 1u);
    // The callback captures the parent, which no longer exists after that frame, so it has to be
    // dropped before another frame is run.
    a.OnUpdateDo = nullptr;
    EXPECT_THAT(Frame(), ElementsAre("A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

TEST_F(EngineFixture, RemovingAComponentFailsItsLookupAtOnceAndDestroysItAtTheEnd) {
    CallbackRecorder& a = Make("A");
    SceneObject& object = a.Object();
    E.RunFrame();
    a.OnUpdateDo = [&](CallbackRecorder& self) {
        // The recorder removes itself while its own callback is running, so it has to stay alive
        // until the end of the frame. Its LateUpdate is already left out.
        EXPECT_TRUE(self.Object().RemoveComponent<CallbackRecorder>());
        EXPECT_EQ(self.Object().GetComponent<CallbackRecorder>(), nullptr);
    };
    EXPECT_THAT(Frame(), ElementsAre("A.FixedUpdate", "A.Update", "A.OnDisable", "A.OnDestroy"));
    EXPECT_TRUE(Frame().empty());
    // Only the component goes; the object stays in the scene with an empty list.
    EXPECT_TRUE(object.Components().empty());
}

TEST_F(EngineFixture, FocusPauseAndQuitGoToActiveComponents) {
    Make("A");
    SceneObject& off = E.CreateObject("Off");
    // Switched off before the recorder is added, so that OnCreate is never delivered to it.
    off.SetActive(false);
    off.AddComponent<CallbackRecorder>(&J);
    E.RunFrame();
    J.clear();
    E.SetApplicationFocus(false);
    // Repeating the same focus value is no change and gives no second entry.
    E.SetApplicationFocus(false);
    E.SetApplicationPause(true);
    // Quitting tells the components first, then disables and destroys them and leaves no objects
    // behind.
    E.Quit();
    EXPECT_THAT(J, ElementsAre("A.OnApplicationFocus(false)", "A.OnApplicationPause(true)", "A.OnApplicationQuit",
                               "A.OnDisable", "A.OnDestroy"))
        << "the inactive object was never created, so it gets no destroy either";
    EXPECT_EQ(E.ObjectCount(), 0u);
}

TEST_F(EngineFixture, DisplaySettings) {
    EXPECT_EQ(E.Display().TargetFrameRate, 60);
    E.SetTargetFrameRate(30);
    E.SetResolution(1920, 1080, true);
    // A width of 0 is refused as a whole and logged as one error: the size stays 1920 by 1080, and
    // the false for full screen is not applied either.
    E.SetResolution(0, 10, false);
    EXPECT_EQ(E.Display().TargetFrameRate, 30);
    EXPECT_EQ(E.Display().ScreenWidth, 1920);
    EXPECT_EQ(E.Display().ScreenHeight, 1080);
    EXPECT_TRUE(E.Display().FullScreen);
    EXPECT_EQ(Log.Count(LogLevel::Error), 1u);
}

}  // namespace
