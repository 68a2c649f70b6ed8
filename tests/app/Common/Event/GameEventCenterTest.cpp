/*
 * Exercises a static event center that keeps listeners by event name and calls them in the order
 * they were added. The tests bind methods of small recorder objects, send events, and compare a
 * shared trace of who ran, with which number, in what order. Besides sending, they cover removal
 * by listener, by target object and by event name, errors thrown in a listener, and changes made
 * during a send. As the listener table outlives each test, it is emptied after every one.
 */
#include "app/Common/Event/GameEventCenter.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using Listener = GameEventCenter::EventListener;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

// Listeners that write what they saw into a shared trace.
struct Recorder {
    std::string Name;
    std::vector<std::string>* Trace;
    void OnEvent(const std::any& arg) {
        // The pointer form of any_cast gives null for another type or an empty argument instead of
        // throwing, so a Send without a number records the bare name.
        const int* n = std::any_cast<int>(&arg);
        Trace->push_back(Name + (n ? std::to_string(*n) : std::string()));
    }
    void Throws(const std::any&) { throw std::runtime_error(Name + " broke"); }
};

class GameEventCenterTest : public ::testing::Test {
protected:
    // The table is static and holds pointers to the recorders of this fixture; left in place, they
    // would dangle in the next test.
    void TearDown() override { GameEventCenter::ClearListener(); }
    std::vector<std::string> Trace;
    Recorder A{"a", &Trace}, B{"b", &Trace}, C{"c", &Trace};
    // Builds a new Listener each time, so removing or re-adding one works only if listeners
    // compare by method and target.
    Listener L(Recorder& r) { return Listener::Bind<&Recorder::OnEvent>(&r); }
};

TEST_F(GameEventCenterTest, ReAddingMovesAListenerToTheEndAndCallsItOnce) {
    GameEventCenter::AddListener("e", L(A));
    GameEventCenter::AddListener("e", L(B));
    GameEventCenter::AddListener("e", L(A));
    GameEventCenter::Send("e", 1);
    // Adding A again did not add a second entry but moved it behind B.
    EXPECT_EQ(Trace, (std::vector<std::string>{"b1", "a1"}));
}

TEST_F(GameEventCenterTest, AThrowingListenerIsLoggedOnceAndTheOthersRun) {
    GameEventCenter::AddListener("e", L(A));
    GameEventCenter::AddListener("e", Listener::Bind<&Recorder::Throws>(&B));
    GameEventCenter::AddListener("e", L(C));
    LogCapture log;
    GameEventCenter::Send("e");
    // A second send shows that the listener that threw stays registered: it is called and logged
    // again.
    GameEventCenter::Send("e");
    EXPECT_EQ(Trace, (std::vector<std::string>{"a", "c", "a", "c"}));
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"b broke", "b broke"}));
}

TEST_F(GameEventCenterTest, RemovingTheLastListenerRemovesTheEvent) {
    GameEventCenter::AddListener("e", L(A));
    GameEventCenter::RemoveListener("e", L(B));  // not a listener of it: nothing changes
    EXPECT_TRUE(GameEventCenter::HasEvent("e"));
    GameEventCenter::RemoveListener("e", L(A));
    EXPECT_FALSE(GameEventCenter::HasEvent("e"));
    GameEventCenter::Send("e", 1);
    EXPECT_TRUE(Trace.empty());
}

TEST_F(GameEventCenterTest, RemovingByTargetClearsItFromEveryEventOnly) {
    GameEventCenter::AddListener("one", L(A));
    GameEventCenter::AddListener("one", L(B));
    // A different method on the same object. Were it left behind, it would throw in the second
    // send and log an error, which the zero count below rules out.
    GameEventCenter::AddListener("two", Listener::Bind<&Recorder::Throws>(&A));
    GameEventCenter::AddListener("two", L(C));
    GameEventCenter::AddListener("three", L(A));
    // The wrapper picks the overload that removes by target object; the plain listener form would
    // match one method only.
    GameEventCenter::RemoveListener(GameEventCenter::ListenerTarget(&A));
    EXPECT_FALSE(GameEventCenter::HasEvent("three"));
    LogCapture log;
    GameEventCenter::Send("one", 1);
    GameEventCenter::Send("two", 2);
    EXPECT_EQ(Trace, (std::vector<std::string>{"b1", "c2"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(GameEventCenterTest, RemovingAListenerEverywhereAndAWholeEvent) {
    GameEventCenter::AddListener("one", L(A));
    GameEventCenter::AddListener("two", L(A));
    GameEventCenter::AddListener("two", L(B));
    GameEventCenter::AddListener("three", L(C));
    GameEventCenter::RemoveListener(L(A));
    EXPECT_FALSE(GameEventCenter::HasEvent("one"));
    // The explicit std::string picks the overload that drops a whole event by name.
    GameEventCenter::RemoveListener(std::string("three"));
    EXPECT_FALSE(GameEventCenter::HasEvent("three"));
    GameEventCenter::Send("one", 1);
    GameEventCenter::Send("two", 2);
    GameEventCenter::Send("three", 3);
    EXPECT_EQ(Trace, (std::vector<std::string>{"b2"}));
}

TEST_F(GameEventCenterTest, ChangesDuringASendApplyFromTheNextSend) {
    struct SelfEditing {
        std::vector<std::string>* Trace;
        Recorder* Late;
        void OnEvent(const std::any&) {
            Trace->push_back("editor");
            // The listener removes itself and adds a late one while the send is running. The first
            // send still goes on to A and does not reach the late one; the second gives A and then
            // C.
            GameEventCenter::RemoveListener("e", Listener::Bind<&SelfEditing::OnEvent>(this));
            GameEventCenter::AddListener("e", Listener::Bind<&Recorder::OnEvent>(Late));
        }
    } editor{&Trace, &C};
    GameEventCenter::AddListener("e", Listener::Bind<&SelfEditing::OnEvent>(&editor));
    GameEventCenter::AddListener("e", L(A));
    GameEventCenter::Send("e");
    GameEventCenter::Send("e");
    EXPECT_EQ(Trace, (std::vector<std::string>{"editor", "a", "a", "c"}));
}

TEST_F(GameEventCenterTest, FreeFunctionsAndExactNames) {
    // Static, so the lambda can use it without a capture. The separate reset matters when the test
    // is run again in one process, as the initializer runs only once.
    static int calls = 0;
    calls = 0;
    GameEventCenter::AddListener("Event", Listener::Of([](const std::any&) { ++calls; }));
    // Differs from the registered name only in case and must reach nobody.
    GameEventCenter::Send("event");
    GameEventCenter::Send("Event");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GameEvent::OnTimeScaleChanged, "OnTimeScaleChanged");
}

}  // namespace
}  // namespace app
