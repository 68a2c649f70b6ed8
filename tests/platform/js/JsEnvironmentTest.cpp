/*
 * Runs small script modules in a JsEnvironment and checks loading, calls, value conversion, error
 * reports and lifetime. Most tests go through Start, which builds an environment over in-memory
 * sources and installs Probe, the host class through which scripts report lines and hand back a
 * function. The host then calls that function, runs queued promise jobs with Tick and reads errors
 * through a LogCapture that it opens just before the step under test. Only one environment can
 * exist at a time, so a test that wants another must first reset the current one.
 */
#include "platform/js/JsEnvironment.h"

#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"

namespace platform::js {
namespace {

using engine::LogCapture;
using engine::LogLevel;

std::shared_ptr<MapModuleSource> Sources(std::map<std::string, std::string> modules) {
    return std::make_shared<MapModuleSource>(std::move(modules));
}

// A host class for the scripts: collects what they report and keeps one callback.
struct Probe {
    std::vector<std::string> Lines;
    // Holds a handle to the script's value, which lets the host call the function after main has
    // returned.
    ScriptValue Kept;
    // The lambdas capture this, so the Probe must stay in place for as long as scripts can call
    // them.
    ClassBinding Binding() {
        ClassBinding b("Probe");
        b.Function("note", 1, [this](NativeCall& call) {
            Lines.push_back(call.Arg(0).ToText());
            return ScriptValue();
        });
        b.Function("keep", 1, [this](NativeCall& call) {
            Kept = call.Arg(0);
            return ScriptValue();
        });
        return b;
    }
};

class JsEnvironmentTest : public ::testing::Test {
protected:
    void Start(std::map<std::string, std::string> modules) {
        Env = JsEnvironment::Create({Sources(std::move(modules))});
        ASSERT_NE(Env, nullptr);
        ASSERT_TRUE(Env->Install(P.Binding()));
    }
    // Declared before Env and therefore destroyed after it, so the installed functions do not lose
    // the Probe they point to.
    Probe P;
    std::unique_ptr<JsEnvironment> Env;
};

TEST_F(JsEnvironmentTest, SharedImportIsCompiledAndEvaluatedOnce) {
    Start({{"scripts/bootstrap.mjs",
            "import { count } from './lib/util.mjs';\n"
            "import { wave } from './game/waves.mjs';\n"
            "export default function main(host) { return count + wave + host.base; }\n"},
           {"scripts/lib/util.mjs", "globalThis.evals = (globalThis.evals ?? 0) + 1;\nexport const count = 10;\n"},
           {"scripts/game/waves.mjs", "import { count } from '../lib/util.mjs';\nexport const wave = count * 2;\n"}});
    // With base 0.5 the sum is count 10 + wave 20 + 0.5 = 30.5, which needs both imports and the
    // host argument to be right.
    ScriptValue host = NumberRecord{{"base", 0.5}};
    std::optional<ScriptValue> result = Env->RunModuleDefault("scripts/bootstrap.mjs", std::span(&host, 1));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ToNumber(), 30.5);
    // Two different specifiers, './lib/util.mjs' and '../lib/util.mjs', resolve to the same path,
    // so util counts once among the three modules and its counter stays at 1.
    EXPECT_EQ(Env->CompiledModuleCount(), 3u);
    EXPECT_EQ(Env->Global().Get("evals").ToInt32(), 1);
    // A second import gives the same module, evaluated once.
    std::optional<ScriptObject> again = Env->ImportModule("scripts/lib/util.mjs");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Get("count").ToInt32(), 10);
    EXPECT_EQ(Env->CompiledModuleCount(), 3u);
    EXPECT_EQ(Env->Global().Get("evals").ToInt32(), 1);
}

TEST_F(JsEnvironmentTest, SourcesAreAskedInOrder) {
    // Both sources have a.mjs, and the earlier one wins. Only the second has b.mjs, so a miss in
    // the first must lead on to the next.
    auto first = Sources({{"scripts/a.mjs", "export default () => 'first';"}});
    auto second = Sources({{"scripts/a.mjs", "export default () => 'second';"},
                           {"scripts/b.mjs", "export default () => 'second b';"}});
    Env = JsEnvironment::Create({first, second});
    ASSERT_NE(Env, nullptr);
    EXPECT_EQ(Env->RunModuleDefault("scripts/a.mjs", {})->ToText(), "first");
    EXPECT_EQ(Env->RunModuleDefault("scripts/b.mjs", {})->ToText(), "second b");
}

TEST_F(JsEnvironmentTest, DirectorySourceServesFilesUnderItsRootOnly) {
    auto dir = std::make_shared<DirectoryModuleSource>(std::string(GAME_FIXTURES_DIR) + "/js/scripts");
    // Load is called directly here, without the path resolution an import goes through, so the
    // source itself has to refuse a climbing path and a leading slash.
    EXPECT_FALSE(dir->Load("../outside.mjs"));
    EXPECT_FALSE(dir->Load("/main.mjs"));
    EXPECT_FALSE(dir->Load("lib"));
    Env = JsEnvironment::Create({dir});
    ASSERT_NE(Env, nullptr);
    ScriptValue host = NumberRecord{{"base", 21}};
    EXPECT_EQ(Env->RunModuleDefault("main.mjs", std::span(&host, 1))->ToInt32(), 42);
    LogCapture log;
    // The same path through an import fails with a single logged line.
    EXPECT_FALSE(Env->ImportModule("../outside.mjs"));
    EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
}

struct ErrorCase {
    const char* Name;
    const char* Module;
    const char* Source;
    const char* Expected;  // start of the logged error, after "what: "
};

TEST_F(JsEnvironmentTest, ModuleErrorsAreLoggedWithFileAndLine) {
    // The faults sit on the second line of their sources where a line number is expected, so a
    // report that always said 1 would fail. From 'scripts/climbs.mjs' the first '..' reaches the
    // root and the second would leave it. The byte 0xff cannot occur in UTF-8. In the await case
    // the throw happens in a later job, so the load has to run the module's jobs before it can
    // report the failure.
    const ErrorCase cases[] = {
        {"syntax", "scripts/syntax.mjs", "export const a = 1;\nexport const b = ;\n", "module load: scripts/syntax.mjs:2: SyntaxError"},
        {"throws", "scripts/throws.mjs", "export const a = 1;\nthrow new RangeError('bad module');\n", "module eval: scripts/throws.mjs:2: RangeError: bad module"},
        {"missing", "scripts/missing.mjs", "import { x } from './nope.mjs';\n", "module link: Error: module not found: 'scripts/nope.mjs' imported from 'scripts/missing.mjs'"},
        {"climbs", "scripts/climbs.mjs", "import { x } from '../../x.mjs';\n", "module link: Error: module path '../../x.mjs' imported from 'scripts/climbs.mjs' climbs"},
        {"bad utf-8", "scripts/utf8.mjs", "export const a = 1;\nexport const b = '\xff';\n", "module load: scripts/utf8.mjs:2: SyntaxError"},
        {"no default", "scripts/nodefault.mjs", "export const a = 1;\n", "module 'scripts/nodefault.mjs' has no default export function"},
        {"await throws", "scripts/await.mjs", "await null;\nthrow new Error('late');\n", "module eval: scripts/await.mjs:2: Error: late"},
    };
    // All the modules go into one environment, so each case also runs after the failures of those
    // before it.
    std::map<std::string, std::string> modules;
    for (const ErrorCase& c : cases) modules[c.Module] = c.Source;
    Start(modules);
    for (const ErrorCase& c : cases) {
        LogCapture log;
        EXPECT_FALSE(Env->RunModuleDefault(c.Module, {})) << c.Name;
        std::vector<std::string> lines = log.Texts(LogLevel::Exception);
        // Exactly one line: an error must not be reported once by the load and again by the run.
        ASSERT_EQ(lines.size(), 1u) << c.Name;
        // Only the start is compared, because engine wording and a stack may follow.
        EXPECT_TRUE(lines[0].starts_with(c.Expected)) << c.Name << ": " << lines[0];
    }
    // The environment goes on working after every failure.
    EXPECT_EQ(Env->ImportModule("scripts/nodefault.mjs")->Get("a").ToInt32(), 1);
}

TEST_F(JsEnvironmentTest, PromiseJobsRunOnTick) {
    Start({{"scripts/main.mjs",
            "export default function main() {\n"
            "  Probe.keep(() => { Promise.resolve().then(() => Probe.note('job')); Probe.note('call'); });\n"
            "}\n"}});
    ASSERT_TRUE(Env->RunModuleDefault("scripts/main.mjs", {}));
    ASSERT_TRUE(P.Kept.IsCallable());
    // The call runs the function to its end but leaves the promise job queued, so only 'call' is
    // recorded until Tick. The second Tick finds the queue empty and adds nothing.
    ASSERT_TRUE(P.Kept.AsObject()->Call({}));
    EXPECT_EQ(P.Lines, std::vector<std::string>{"call"});
    Env->Tick();
    EXPECT_EQ(P.Lines, (std::vector<std::string>{"call", "job"}));
    Env->Tick();
    EXPECT_EQ(P.Lines.size(), 2u);
}

TEST_F(JsEnvironmentTest, CallbackErrorsAreLoggedAndTheHostGoesOn) {
    Start({{"scripts/main.mjs",
            "export default function main() {\n"
            "  Probe.keep((n) => {\n"
            "    if (n === 1) throw new Error('boom ' + n);\n"
            "    if (n === 2) (async () => { await null; null.x; })();\n"
            "    if (n === 3) { const f = () => f(); f(); }\n"
            "    return n;\n"
            "  });\n"
            "}\n"}});
    ASSERT_TRUE(Env->RunModuleDefault("scripts/main.mjs", {}));
    // The function fails in a different way for each argument: 1 throws at once, 2 fails later
    // inside a promise job, 3 recurses without end, and other values are returned.
    const ScriptObject fn = *P.Kept.AsObject();
    {
        LogCapture log;
        ScriptValue one = 1;
        // The second argument names the call and becomes the prefix of the logged error.
        EXPECT_FALSE(fn.Call(std::span(&one, 1), "onFrame"));
        std::vector<std::string> lines = log.Texts(LogLevel::Exception);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("onFrame: scripts/main.mjs:3: Error: boom 1")) << lines[0];
        EXPECT_NE(lines[0].find("@scripts/main.mjs:3"), std::string::npos) << "a stack follows: " << lines[0];
    }
    {
        LogCapture log;
        ScriptValue two = 2;
        // The call itself succeeds, because the async function fails only after its await. The
        // rejection has no handler and is reported when Tick runs the job.
        EXPECT_TRUE(fn.Call(std::span(&two, 1)));
        EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
        Env->Tick();
        std::vector<std::string> lines = log.Texts(LogLevel::Exception);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("unhandled rejection: scripts/main.mjs:4: TypeError")) << lines[0];
    }
    {
        LogCapture log;
        ScriptValue three = 3;
        CallOutcome outcome;
        // TryCall puts the failure into outcome and leaves the log alone, whereas Call logs it and
        // returns nothing.
        EXPECT_FALSE(fn.TryCall(std::span(&three, 1), outcome));
        EXPECT_FALSE(outcome.Ok);
        EXPECT_NE(outcome.Error.find("too much recursion"), std::string::npos) << outcome.Error;
        EXPECT_EQ(log.Count(LogLevel::Exception), 0u) << "TryCall hands the error back";
    }
    // A plain call must still work after the throw, the rejection and the exhausted stack.
    ScriptValue four = 4;
    EXPECT_EQ(fn.Call(std::span(&four, 1))->ToInt32(), 4);
}

TEST_F(JsEnvironmentTest, ValuesCrossBothWays) {
    Start({{"scripts/main.mjs",
            "export default function main() {\n"
            "  Probe.keep((...args) => args.map((a) => typeof a + ':' + JSON.stringify(a)).join(' '));\n"
            "}\n"}});
    ASSERT_TRUE(Env->RunModuleDefault("scripts/main.mjs", {}));
    const ScriptObject fn = *P.Kept.AsObject();
    // One argument for each kind of value the host can pass; the script answers with its typeof
    // and JSON form. JsonText arrives as a parsed object, not as a string, and a NumberRecord
    // keeps the order of its fields.
    const ScriptValue args[] = {
        ScriptValue(),
        ScriptValue::Null(),
        true,
        int32_t{7},
        0.25,
        "héros",
        StringList{"a", "b"},
        NumberRecord{{"Type", 0}, {"Param1", 1.5}, {"Param2", -2}, {"Param3", 0}, {"Param4", 4}},
        JsonText{R"({"func":"f","args":[1,"x"]})"},
    };
    std::optional<ScriptValue> out = fn.Call(args);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->ToText(),
              "undefined:undefined object:null boolean:true number:7 number:0.25 string:\"héros\" "
              "object:[\"a\",\"b\"] object:{\"Type\":0,\"Param1\":1.5,\"Param2\":-2,\"Param3\":0,\"Param4\":4} "
              "object:{\"func\":\"f\",\"args\":[1,\"x\"]}");
    // Bad JSON text and malformed UTF-8 fail the call with a log line instead of crashing.
    LogCapture log;
    const ScriptValue bad[] = {JsonText{"{nope"}, std::string("ab\xff\xfe")};
    for (const ScriptValue& b : bad) EXPECT_FALSE(fn.Call(std::span(&b, 1)));
    EXPECT_EQ(log.Count(LogLevel::Exception), 2u);
}

TEST_F(JsEnvironmentTest, ScriptValuesReachTheHost) {
    Start({{"scripts/main.mjs",
            "export default function main() {\n"
            "  return [undefined, null, false, 3, 2.5, 'ünï', ['x', 'y'], { a: [1, { b: 'c' }] }, Symbol('s'), 12n];\n"
            "}\n"}});
    std::optional<ScriptValue> out = Env->RunModuleDefault("scripts/main.mjs", {});
    ASSERT_TRUE(out && out->IsObject());
    // Splits the returned array into one host value per element, in order.
    std::vector<ScriptValue> e = out->AsObject()->Elements();
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[0].Kind(), ValueKind::Undefined);
    EXPECT_EQ(e[1].Kind(), ValueKind::Null);
    EXPECT_EQ(e[2], ScriptValue(false));
    // A whole number is expected as an int32_t value and 2.5 as a double.
    EXPECT_EQ(e[3], ScriptValue(int32_t{3}));
    EXPECT_EQ(e[4], ScriptValue(2.5));
    EXPECT_EQ(e[5], ScriptValue("ünï"));
    std::string error;
    // A script array stays an object handle until it is marshalled into the list type the host
    // asks for.
    EXPECT_EQ(Marshal<StringList>::From(e[6], error), (StringList{"x", "y"}));
    EXPECT_EQ(e[7].AsObject()->ToJson(), R"({"a":[1,{"b":"c"}]})");
    // A symbol has no host form and arrives as undefined, while the BigInt 12n arrives as its
    // decimal text.
    EXPECT_EQ(e[8].Kind(), ValueKind::Undefined);
    EXPECT_EQ(e[9], ScriptValue("12"));
}

TEST_F(JsEnvironmentTest, HandlesKeepIdentityAndSurviveCollection) {
    Start({{"scripts/main.mjs",
            "const f = () => 'kept';\n"
            "export default function main() { Probe.keep(f); return f; }\n"}});
    std::optional<ScriptValue> returned = Env->RunModuleDefault("scripts/main.mjs", {});
    ASSERT_TRUE(returned && returned->IsCallable());
    // One handle came from the return value and the other from Probe.keep; they compare equal
    // because they refer to the same function.
    EXPECT_TRUE(*returned->AsObject() == *P.Kept.AsObject());
    // The other two handles are dropped next, leaving this one as the host's hold on the function
    // during the collection.
    ScriptObject held = *returned->AsObject();
    returned.reset();
    P.Kept = ScriptValue();
    Env->CollectGarbage();
    EXPECT_EQ(held.Call({})->ToText(), "kept");
    // Destroyed while held still exists, so the handle must learn that its environment has gone.
    Env.reset();
    // The environment is gone: the handle is empty and calls do nothing.
    EXPECT_FALSE(held.IsAlive());
    EXPECT_FALSE(held.Call({}));
    EXPECT_TRUE(held.Get("name").IsUndefined());
}

TEST_F(JsEnvironmentTest, OneEnvironmentAtATimeAndANewOneAfterIt) {
    Start({{"scripts/main.mjs", "export default () => 1;"}});
    {
        LogCapture log;
        // Env is still alive, so a second Create is refused with a null result and one logged
        // error.
        EXPECT_EQ(JsEnvironment::Create({}), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
    // Needed before Start: the new environment is created before the assignment to Env would
    // release the old one, so Create would still find it and return null.
    Env.reset();
    Start({{"scripts/main.mjs", "export default () => 2;"}});
    EXPECT_EQ(Env->RunModuleDefault("scripts/main.mjs", {})->ToInt32(), 2);
}

}  // namespace
}  // namespace platform::js

// Both ways of filling a record are checked at the limit of eight fields. A refused push_back
// leaves the size at 8, and an initializer list with nine entries throws as well.
TEST(NumberRecordTest, HoldsEightFieldsAndRefusesANinthRatherThanDropIt) {
    platform::js::NumberRecord full{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", 7}, {"h", 8}};
    ASSERT_EQ(full.size(), 8u);
    EXPECT_STREQ(full[7].Name, "h");
    EXPECT_EQ(full[7].Value, 8);
    EXPECT_THROW(full.push_back({"i", 9}), std::length_error);
    EXPECT_EQ(full.size(), 8u);
    EXPECT_THROW((platform::js::NumberRecord{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", 7}, {"h", 8}, {"i", 9}}),
                 std::length_error);
}
