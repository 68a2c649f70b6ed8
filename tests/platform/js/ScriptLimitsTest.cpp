/*
 * Runs scripts that never end or never stop allocating and checks that the environment stops them,
 * reports why and stays usable. Each test sets the limit it is about in a ScriptLimits, passes it
 * to Start and sets off the offending script through an import, a callback or Tick. The stop is
 * then read from LastStop or the CallOutcome, along with the error text. ExpectUsable afterwards
 * imports a small module, so every module map must include scripts/ok.mjs.
 */
#include "platform/js/ScriptLimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/EngineLog.h"
#include "platform/js/JsEnvironment.h"

namespace platform::js {
namespace {

using engine::LogCapture;
using engine::LogLevel;
constexpr size_t MiB = size_t{1} << 20;

// Keeps what the scripts hand over, so a test can call it later.
struct Keeper {
    ScriptValue Kept;
    // The lambda captures this, so the Keeper has to outlive the environment it is installed in;
    // the fixture declares it first for that.
    ClassBinding Binding() {
        ClassBinding b("Probe");
        b.Function("keep", 1, [this](NativeCall& call) {
            Kept = call.Arg(0);
            return ScriptValue();
        });
        return b;
    }
};

class ScriptLimitsTest : public ::testing::Test {
protected:
    // Limits the test did not set keep the defaults of ScriptLimits.
    void Start(std::map<std::string, std::string> modules, ScriptLimits limits) {
        EnvironmentOptions options;
        options.Limits = limits;
        Env = JsEnvironment::Create({std::make_shared<MapModuleSource>(std::move(modules))}, options);
        ASSERT_NE(Env, nullptr);
        ASSERT_TRUE(Env->Install(K.Binding()));
    }
    // The environment still runs scripts after a stop.
    void ExpectUsable() {
        // Evaluated on the first import; a later call in the same test gets the module that is
        // already loaded.
        std::optional<ScriptObject> ns = Env->ImportModule("scripts/ok.mjs");
        ASSERT_TRUE(ns);
        EXPECT_EQ(ns->Get("three").ToInt32(), 3);
    }
    static double SecondsSince(std::chrono::steady_clock::time_point t0) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Keeper K;
    std::unique_ptr<JsEnvironment> Env;
};

const char* kOk = "export const three = 1 + 2;\n";

TEST_F(ScriptLimitsTest, AModuleThatNeverEndsIsStoppedWithinTheLoadBudget) {
    ScriptLimits limits;
    limits.LoadBudgetMs = 150;
    // The loop sits inside a try, so an ordinary exception would be caught and the import would
    // succeed. The import has to fail, which means the stop cannot be caught.
    Start({{"scripts/spin.mjs", "let caught = 0;\ntry { while (true) {} } catch (e) { caught = 1; }\nexport const c = caught;\n"},
           {"scripts/ok.mjs", kOk}},
          limits);
    LogCapture log;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(Env->ImportModule("scripts/spin.mjs"));
    // The bound is far above the 150 ms budget, so a slow machine passes and a missing stop does
    // not.
    EXPECT_LT(SecondsSince(t0), 3.0);
    EXPECT_EQ(Env->LastStop(), ScriptStop::Timeout);
    std::vector<std::string> lines = log.Texts(LogLevel::Exception);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("module eval: interrupted: ran past its budget of 150 ms (in module scripts/spin.mjs)"),
              std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("@scripts/spin.mjs:2"), std::string::npos) << lines[0];
    ExpectUsable();
    // The successful import has cleared the stop recorded for the earlier one.
    EXPECT_EQ(Env->LastStop(), ScriptStop::None);
}

TEST_F(ScriptLimitsTest, ACallbackThatNeverReturnsFailsWithTheCallBudgetAndCannotCatchIt) {
    ScriptLimits limits;
    limits.CallBudgetMs = 100;
    Start({{"scripts/cb.mjs",
            "Probe.keep(function spin(x) { try { while (x) {} } catch (e) { globalThis.caught = 1; } return 5; });\n"},
           {"scripts/ok.mjs", kOk}},
          limits);
    ASSERT_TRUE(Env->ImportModule("scripts/cb.mjs"));
    ASSERT_TRUE(K.Kept.IsCallable());
    // The argument chooses the path: true loops until stopped, false skips the loop and returns 5.
    const ScriptValue arg(true);
    CallOutcome outcome;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(K.Kept.AsObject()->TryCall(std::span(&arg, 1), outcome));
    EXPECT_LT(SecondsSince(t0), 3.0);
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.Stop, ScriptStop::Timeout);
    EXPECT_NE(outcome.Error.find("interrupted: ran past its budget of 100 ms (in script callback spin)"),
              std::string::npos) << outcome.Error;
    EXPECT_NE(outcome.Error.find("spin@scripts/cb.mjs:1"), std::string::npos) << outcome.Error;
    // The catch block would have set this global, so undefined shows that it did not run.
    EXPECT_TRUE(Env->Global().Get("caught").IsUndefined());
    // The next call has a budget of its own.
    const ScriptValue no(false);
    std::optional<ScriptValue> five = K.Kept.AsObject()->TryCall(std::span(&no, 1), outcome);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->ToInt32(), 5);
    ExpectUsable();
}

TEST_F(ScriptLimitsTest, AnEndlessCallIsStoppedRightAfterManyShortOnesAndAfterALongIdleSpellAlike) {
    ScriptLimits limits;
    limits.CallBudgetMs = 50;
    Start({{"scripts/cb.mjs", "Probe.keep(function spin(x) { while (x) {} return 5; });\n"}, {"scripts/ok.mjs", kOk}},
          limits);
    ASSERT_TRUE(Env->ImportModule("scripts/cb.mjs"));
    ASSERT_TRUE(K.Kept.IsCallable());
    const ScriptValue yes(true), no(false);
    CallOutcome outcome;
    // Makes one endless call and checks that it ends by timeout; the text says which of the three
    // situations failed.
    auto expectStopped = [&](const char* when) {
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(K.Kept.AsObject()->TryCall(std::span(&yes, 1), outcome)) << when;
        EXPECT_LT(SecondsSince(t0), 3.0) << when;
        EXPECT_EQ(outcome.Stop, ScriptStop::Timeout) << when;
    };
    // Calls of a few microseconds, as the battle makes them every frame: armed and disarmed in a
    // row while the interrupt thread ticks.
    for (int i = 0; i < 2000; ++i) {
        // The outcome object is used again for each call, with results checked every time, so a
        // stop left over from an earlier call would show at once.
        std::optional<ScriptValue> five = K.Kept.AsObject()->TryCall(std::span(&no, 1), outcome);
        ASSERT_TRUE(five);
        ASSERT_EQ(five->ToInt32(), 5);
    }
    expectStopped("right after the short calls");
    // Long enough without a call for the interrupt thread to have gone to sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    expectStopped("after the idle spell");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::optional<ScriptValue> five = K.Kept.AsObject()->TryCall(std::span(&no, 1), outcome);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->ToInt32(), 5);
    // Both idle spells must end the same way, whether the first call after them is an endless one
    // or a short one as here.
    expectStopped("after a short call that woke it");
    ExpectUsable();
}

TEST_F(ScriptLimitsTest, AnEndlessPromiseChainStopsTheFramesDrainAndDropsItsJobs) {
    ScriptLimits limits;
    // This budget covers the draining of promise jobs in Tick, not the call that queues them.
    limits.JobBudgetMs = 100;
    Start({{"scripts/chain.mjs",
            "globalThis.ran = [];\n"
            "function again() { Promise.resolve().then(again); }\n"
            "export function start() { again(); Promise.resolve().then(() => ran.push('later')); }\n"},
           {"scripts/ok.mjs", kOk}},
          limits);
    std::optional<ScriptObject> ns = Env->ImportModule("scripts/chain.mjs");
    ASSERT_TRUE(ns);
    // Queues again first and the 'later' job second. In the drain, again requeues itself behind
    // 'later', so that job gets its turn before the chain uses up the budget.
    ASSERT_TRUE(ns->Get("start").AsObject()->Call({}));
    LogCapture log;
    const auto t0 = std::chrono::steady_clock::now();
    Env->Tick();
    EXPECT_LT(SecondsSince(t0), 3.0);
    EXPECT_EQ(Env->LastStop(), ScriptStop::Timeout);
    std::vector<std::string> lines = log.Texts(LogLevel::Exception);
    ASSERT_EQ(lines.size(), 1u);
    // The number of dropped jobs is not fixed by the test, so the text before and after it is
    // checked separately.
    EXPECT_EQ(lines[0].rfind("promise jobs: dropped ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" pending jobs: interrupted: ran past its budget of 100 ms (in promise jobs)"),
              std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("again@scripts/chain.mjs:2"), std::string::npos) << lines[0];
    // The chain is gone; jobs queued later run as usual.
    log.Clear();
    // If the chain were still queued, this Tick would run into the budget again and log another
    // line.
    Env->Tick();
    EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
    ASSERT_TRUE(Env->ImportModule("scripts/ok.mjs"));
    EXPECT_EQ(Env->Global().Get("ran").AsObject()->Elements().size(), 1u) << "the job queued beside the chain ran";
}

// The scripts' memory is bounded however it is made: array elements and typed arrays live outside
// the engine's collected heap, which its own ceiling does not see.
TEST_F(ScriptLimitsTest, AnAllocationLoopEndsWithTheScriptsOutOfMemoryErrorNearTheBudget) {
    struct Case {
        const char* Name;
        const char* Loop;
    };
    // Every loop keeps what it makes, so a collection cannot free it. A Float64Array of 1 << 18
    // elements takes 2 MiB, so about 32 of them fill the 64 MiB budget.
    const Case cases[] = {
        {"elements", "let a = []; for (;;) a.push(new Array(1 << 18).fill(1.5));"},
        {"typed arrays", "let a = []; for (;;) a.push(new Float64Array(1 << 18).fill(1));"},
        {"strings", "let a = []; for (let i = 0; ; i++) a.push(('x' + i).repeat(1 << 18));"},
    };
    ScriptLimits limits;
    limits.MemoryBudgetBytes = 64 * MiB;
    limits.LoadBudgetMs = 60000;  // only the memory budget may stop these
    std::map<std::string, std::string> modules{{"scripts/ok.mjs", kOk}};
    // The loop is wrapped in a try whose catch would let the module finish, so the failed import
    // below shows that running out of memory cannot be caught either.
    for (const Case& c : cases) modules[std::string("scripts/") + c.Name + ".mjs"] =
        std::string("let caught = 0;\ntry { ") + c.Loop + " } catch (e) { caught = 1; }\nexport const c = caught;\n";
    Start(modules, limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears what the previous case left behind, so that the baseline does not include its
        // garbage.
        Env->CollectGarbage();
        const size_t before = Env->MemoryInUse();
        LogCapture log;
        EXPECT_FALSE(Env->ImportModule(std::string("scripts/") + c.Name + ".mjs"));
        EXPECT_EQ(Env->LastStop(), ScriptStop::Memory);
        const size_t after = Env->MemoryInUse();
        // Measured right after the stop, with no collection asked for. The growth may reach the 64
        // MiB budget plus 32 MiB of slack, 96 MiB in all.
        EXPECT_LT(after, before + limits.MemoryBudgetBytes + 32 * MiB) << "grew " << (after - before) / MiB << " MiB";
        std::vector<std::string> lines = log.Texts(LogLevel::Exception);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("out of memory: the scripts passed their memory budget of 64 MiB"), std::string::npos)
            << lines[0];
        ExpectUsable();
    }
}

TEST_F(ScriptLimitsTest, MemoryKeptAcrossCallsCountsTowardsTheSameBudget) {
    ScriptLimits limits;
    limits.MemoryBudgetBytes = 64 * MiB;
    Start({{"scripts/hoard.mjs",
            "globalThis.hoard = [];\n"
            "Probe.keep(() => { hoard.push(new Float64Array(1 << 21).fill(2)); return hoard.length; });\n"},
           {"scripts/ok.mjs", kOk}},
          limits);
    ASSERT_TRUE(Env->ImportModule("scripts/hoard.mjs"));
    int calls = 0;
    LogCapture log;
    // The limit of 20 only keeps the test finite: if no call were stopped, calls would end at 20
    // and fail the upper check.
    for (; calls < 20; ++calls) {
        CallOutcome outcome;
        K.Kept.AsObject()->TryCall({}, outcome);
        if (!outcome.Ok) {
            EXPECT_EQ(outcome.Stop, ScriptStop::Memory) << outcome.Error;
            // Leaves before the increment, so calls counts the completed ones: 3 when the fourth
            // call is stopped, 4 when the fifth is.
            break;
        }
    }
    // Each call keeps 16 MiB: the fourth or fifth passes 64 MiB.
    EXPECT_GE(calls, 3);
    EXPECT_LE(calls, 5);
    // The arrays are still held by the global hoard, yet a small module must load.
    ExpectUsable();
}

}  // namespace
}  // namespace platform::js
