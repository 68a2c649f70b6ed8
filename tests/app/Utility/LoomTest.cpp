/*
 * Callables queued from any thread are held until the engine runs a frame, then called on the
 * thread that runs it. Each test makes its own engine and must call Loom::Initialize before it
 * queues, because the queue is reached through static functions that work on the current instance.
 * A callable gets its argument as std::any and has to cast it back to the exact type that was
 * queued.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Utility/Loom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

using app::Loom;

namespace {

TEST(LoomTest, ItemsFromManyThreadsRunOnTheMainThreadAtTheNextDrainPastAThrowingOne) {
    platform::engine::LogCapture log;
    platform::engine::Engine engine;
    Loom::Initialize(engine);
    ASSERT_NE(Loom::ins(), nullptr);
    Loom::Initialize(engine);  // once only
    EXPECT_EQ(engine.ObjectCount(), 1u);

    const auto mainThread = std::this_thread::get_id();
    std::vector<int> seen;
    bool offMain = false;
    std::vector<std::thread> threads;
    // Eight threads with ten items each give the values 0 to 79; the item with 35 throws before it
    // is recorded, which leaves 79.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                Loom::QueueOnMainThread([&](const std::any& p) {
                    offMain |= std::this_thread::get_id() != mainThread;
                    const int v = std::any_cast<int>(p);
                    if (v == 35) throw std::runtime_error("boom");
                    seen.push_back(v);
                }, t * 10 + i);
        });
    // Joining first ensures that every item is queued before the frame. The callables can then
    // write seen and offMain without a lock, as they run one after another on this thread.
    for (auto& th : threads) th.join();
    EXPECT_TRUE(seen.empty());
    engine.RunFrame();
    EXPECT_EQ(seen.size(), 79u);
    EXPECT_FALSE(offMain);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "boom"));
}

TEST(LoomTest, DelayedItemsRunInQueueOrderOnceDueAndItemsQueuedInADrainWait) {
    platform::engine::LogCapture log;
    platform::engine::Engine engine;  // 0.02 s frames
    Loom::Initialize(engine);
    engine.RunFrame();
    std::vector<std::string> calls;
    // The cast needs a real std::string; a bare literal would be stored as a const char* and the
    // cast would throw.
    auto record = [&](const std::any& p) { calls.push_back(std::any_cast<std::string>(p)); };
    // Queued first but due last: the delay decides when an item runs, not its place in the queue.
    Loom::QueueOnMainThread(record, std::string("two"), 0.1f);
    Loom::QueueOnMainThread(record, std::string("one"), 0.05f);
    Loom::QueueOnMainThread([&](const std::any&) {
        calls.push_back("now");
        // Queued while the queue is being drained, so it waits for the next frame; an item that
        // keeps queueing itself cannot hold up a frame forever.
        Loom::QueueOnMainThread(record, std::string("later"));
    }, {});
    engine.RunFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"now"}));
    engine.RunFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"now", "later"}));
    for (int i = 0; i < 3; ++i) engine.RunFrame();  // frame clock 0.1: "one" is due
    EXPECT_EQ(calls.back(), "one");
    for (int i = 0; i < 3; ++i) engine.RunFrame();
    EXPECT_EQ(calls.back(), "two");
    EXPECT_EQ(calls.size(), 4u);
}

// A program that starts the game twice: the first engine quits (its objects are disabled, then
// destroyed), and the second one gets an instance of its own.
TEST(LoomTest, AnEngineThatQuitLetsTheNextOneMakeItsOwn) {
    for (int run = 0; run < 2; ++run) {
        platform::engine::Engine engine;
        Loom::Initialize(engine);
        ASSERT_NE(Loom::ins(), nullptr) << "run " << run;
        engine.RunFrame();
        bool called = false;
        Loom::QueueOnMainThread([&](const std::any&) { called = true; }, {});
        engine.RunFrame();
        EXPECT_TRUE(called) << "run " << run;
        // Quit has to clear the instance, or the Initialize of the second run would find one
        // present and the new engine would get none.
        engine.Quit();
        EXPECT_EQ(Loom::ins(), nullptr);
    }
    EXPECT_FALSE(Loom::isInitialized());
}

}  // namespace
