/*
 * Binds a C++ class of static members into a script environment and checks the traffic in both
 * directions: scripts reading and writing fields, calling typed functions and storing callbacks,
 * and the host calling those callbacks back. The fixture installs the binding before each test,
 * and Run wraps a piece of script in a module and returns its result. Because the bound members
 * are static, they carry over between tests unless TearDown resets them. The last tests cover
 * refused class names, bindings on single objects and host functions that throw.
 */
#include "platform/js/ClassBinding.h"

#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"
#include "platform/js/JsEnvironment.h"

namespace platform::js {
namespace {

using engine::float3;
using engine::LogCapture;
using engine::LogLevel;

// A class with plain statics, as the system's classes have them.
struct Settings {
    static inline bool Shake = false;
    static inline float Volume = 0;
    static inline std::string Name = "start";
    static inline int32_t Level = 3;
    static inline ScriptFunction<void(int32_t, std::string)> OnPair;
    static inline ScriptFunction<void(StringList)> OnList;
    static inline ScriptFunction<void(bool, std::string)> OnFlag;
    static inline ScriptFunction<void(float3)> OnVector;
    static inline ScriptFunction<std::string(int32_t)> Describe;
    static inline ScriptFunction<int32_t()> GetInt;
    static inline ScriptFunction<float()> GetFloat;
    static inline ScriptFunction<bool()> GetBool;
    static inline ScriptFunction<float3()> GetVector;
    // The optional last parameter may be left out by the script; it then arrives as nullopt and no
    // second slash is added.
    static std::string Join(std::string a, int32_t n, std::optional<std::string> tail) {
        return a + "/" + std::to_string(n) + (tail ? "/" + *tail : "");
    }
    static float3 Scale(float3 v, float s) { return v * s; }
    // Must name each field a script can change, or a value or callback from one test would show up
    // in the next.
    static void Reset() {
        Shake = false; Volume = 0; Name = "start"; Level = 3;
        OnPair.Reset(); OnList.Reset(); OnFlag.Reset(); OnVector.Reset(); Describe.Reset();
        GetInt.Reset(); GetFloat.Reset(); GetBool.Reset(); GetVector.Reset();
    }
};

// The fields are bound to the static variables themselves, so script and host look at the same
// storage. Level is bound for reading only, and Kind exists only on the script side.
ClassBinding SettingsBinding() {
    ClassBinding b("Settings");
    b.Field("Shake", Settings::Shake)
        .Field("Volume", Settings::Volume)
        .Field("Name", Settings::Name)
        .ReadOnlyField("Level", Settings::Level)
        .Constant("Kind", "settings")
        .Field("OnPair", Settings::OnPair)
        .Field("OnList", Settings::OnList)
        .Field("OnFlag", Settings::OnFlag)
        .Field("OnVector", Settings::OnVector)
        .Field("Describe", Settings::Describe)
        .Field("GetInt", Settings::GetInt)
        .Field("GetFloat", Settings::GetFloat)
        .Field("GetBool", Settings::GetBool)
        .Field("GetVector", Settings::GetVector)
        .Function("Join", &Settings::Join)
        .Function("Scale", &Settings::Scale);
    return b;
}

class ClassBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Source = std::make_shared<MapModuleSource>();
        Env = JsEnvironment::Create({Source});
        ASSERT_NE(Env, nullptr);
        ASSERT_TRUE(Env->Install(SettingsBinding()));
    }
    void TearDown() override {
        // The callbacks are let go while the environment their functions belong to still exists.
        Settings::Reset();
        Env.reset();
    }
    // Runs `body` as the default export of a fresh module; its result, or nullopt on a throw.
    std::optional<ScriptValue> Run(const std::string& body) {
        // Each call gets a new path, t1, t2 and so on, because a module already loaded under a
        // path is not evaluated again. A body without a return gives an undefined value, which
        // still counts as a result, so ASSERT_TRUE(Run(...)) checks only that nothing was thrown.
        std::string path = "scripts/t" + std::to_string(++Count) + ".mjs";
        Source->Set(path, "export default function main() {\n" + body + "\n}\n");
        return Env->RunModuleDefault(path, {});
    }
    std::shared_ptr<MapModuleSource> Source;
    std::unique_ptr<JsEnvironment> Env;
    int Count = 0;
};

TEST_F(ClassBindingTest, ScriptsReadAndWriteStaticFieldsByName) {
    ASSERT_TRUE(Run("Settings.Shake = true; Settings.Volume = 0.5; Settings.Name = 'héros';"));
    EXPECT_TRUE(Settings::Shake);
    EXPECT_EQ(Settings::Volume, 0.5f);
    EXPECT_EQ(Settings::Name, "héros");
    // Changed from the host after the binding was made: the script reading 9 shows that it sees
    // the variable and not a copy taken at binding time.
    Settings::Level = 9;
    EXPECT_EQ(Run("return Settings.Level + ':' + Settings.Kind + ':' + Settings.Name;")->ToText(), "9:settings:héros");
}

TEST_F(ClassBindingTest, WrongWritesFailInTheScriptWithTheirReason) {
    struct Case {
        const char* Body;
        const char* Message;
    };
    // Message is a fragment to be found in the error text. Module code is strict, so assigning to
    // the getter-only Level throws where sloppy code would ignore it.
    const Case cases[] = {
        {"Settings.Shake = 1;", "Settings.Shake: expected a boolean"},
        {"Settings.Volume = 'loud';", "Settings.Volume: expected a number"},
        {"Settings.OnPair = 5;", "Settings.OnPair: expected a function"},
        {"Settings.Level = 1;", "setting getter-only property"},
        {"Settings.Join(1, 2);", "Settings.Join: argument 1: expected a string"},
        {"Settings.Scale({x: 1, y: 2}, 2);", "Settings.Scale: argument 1: expected a vector {x, y, z}"},
        {"Settings = 1;", "Settings"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The script catches its own error and returns the message as a value. If the write went
        // through, the result would be 'no error', which contains none of the expected fragments.
        std::string body = std::string("try { ") + c.Body + " return 'no error'; } catch (e) { return String(e.message); }";
        std::optional<ScriptValue> r = Run(body);
        ASSERT_TRUE(r) << c.Body;
        EXPECT_NE(r->ToText().find(c.Message), std::string::npos) << c.Body << " -> " << r->ToText();
    }
    // The refused writes must also have left the variables at their starting values.
    EXPECT_FALSE(Settings::Shake);
    EXPECT_EQ(Settings::Level, 3);
}

TEST_F(ClassBindingTest, TypedFunctionsMarshalArgumentsAndResults) {
    // A script number loses its fraction on the way to int32_t, so 2.9 arrives as 2.
    EXPECT_EQ(Run("return Settings.Join('a', 2.9);")->ToText(), "a/2");
    EXPECT_EQ(Run("return Settings.Join('a', -1, 'z');")->ToText(), "a/-1/z");
    EXPECT_EQ(Run("const v = Settings.Scale({x: 1, y: -2, z: 0.5}, 2); return [v.x, v.y, v.z].join(',');")->ToText(),
              "2,-4,1");
}

TEST_F(ClassBindingTest, StoredCallbacksOfEveryShape) {
    ASSERT_TRUE(Run("globalThis.seen = [];\n"
                    "Settings.OnPair = (n, s) => seen.push(`${n}:${s}`);\n"
                    "Settings.OnList = (l) => seen.push(l.join('+'));\n"
                    "Settings.OnFlag = (b, s) => seen.push(`${b}${s}`);\n"
                    "Settings.OnVector = (v) => seen.push(v.x + v.y + v.z);\n"
                    "Settings.Describe = (n) => 'n=' + n;\n"
                    "Settings.GetInt = () => 41.9;\n"
                    "Settings.GetFloat = () => 0.1;\n"
                    "Settings.GetBool = () => true;\n"
                    "Settings.GetVector = () => ({x: 1, y: 2, z: 3});"));
    EXPECT_TRUE(Settings::OnPair(7, "seven"));
    EXPECT_TRUE(Settings::OnList(StringList{"a", "b"}));
    EXPECT_TRUE(Settings::OnFlag(false, "!"));
    EXPECT_TRUE(Settings::OnVector(float3(1, 2, 3)));
    // Runs between storing the callbacks and the calls below, so a stored callback has to keep its
    // function alive through a collection.
    Env->CollectGarbage();
    EXPECT_EQ(Settings::Describe(5), "n=5");
    // The script returned 41.9; an int32_t result is cut to 41, while the double 0.1 below is
    // narrowed to float.
    EXPECT_EQ(Settings::GetInt(), 41);
    EXPECT_EQ(Settings::GetFloat(), 0.1f);
    EXPECT_EQ(Settings::GetBool(), true);
    EXPECT_EQ(Settings::GetVector(), float3(1, 2, 3));
    // The entries stand in call order, and the vector callback's sum 1 + 2 + 3 arrives as the
    // number 6, not as text.
    EXPECT_EQ(Env->Global().Get("seen").AsObject()->ToJson(), R"(["7:seven","a+b","false!",6])");
    // A script reads a stored callback back as the same function, and null clears it.
    EXPECT_EQ(Run("return Settings.Describe(1) + (Settings.OnPair === Settings.OnPair);")->ToText(), "n=1true");
    ASSERT_TRUE(Run("Settings.Describe = null;"));
    EXPECT_FALSE(Settings::Describe);
    // Calling an empty callback gives no result and is not an error, so the host need not test it
    // first.
    EXPECT_EQ(Settings::Describe(5), std::nullopt);
}

TEST_F(ClassBindingTest, ACallbackResultOfTheWrongTypeIsLogged) {
    ASSERT_TRUE(Run("Settings.GetInt = () => 'many';"));
    LogCapture log;
    // Text does not convert to an int32_t, so the caller gets nullopt, which it can tell apart
    // from a real 0, and the log gets one line.
    EXPECT_EQ(Settings::GetInt(), std::nullopt);
    EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
}

TEST_F(ClassBindingTest, AClassNameIsInstalledOnce) {
    LogCapture log;
    // The fixture has already taken "Settings", and "Math" is a global of the language itself.
    // Each refusal logs one error, hence the count of 2.
    EXPECT_FALSE(Env->Install(ClassBinding("Settings")));
    EXPECT_FALSE(Env->Install(ClassBinding("Math")));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(ClassBindingTest, AnInstanceObjectCarriesItsOwnBinding) {
    // Captured by reference in the function below, so it has to outlive every script call on the
    // object.
    int32_t hits = 0;
    ClassBinding host("Host");
    host.Function("Hit", 0, [&hits](NativeCall&) { return ScriptValue(++hits); });
    // The binding goes onto one object that is passed as an argument; no global class is installed
    // for it.
    std::optional<ScriptObject> obj = Env->NewObject(host);
    ASSERT_TRUE(obj);
    // Hit runs twice, so the result is 2. Extra is not in the binding and becomes an ordinary
    // property that the host can read back.
    Source->Set("scripts/host.mjs", "export default function main(h) { h.Hit(); h.Extra = 'x'; return h.Hit(); }");
    ScriptValue arg = *obj;
    EXPECT_EQ(Env->RunModuleDefault("scripts/host.mjs", std::span(&arg, 1))->ToInt32(), 2);
    EXPECT_EQ(obj->Get("Extra").ToText(), "x");
}

TEST_F(ClassBindingTest, AHostFunctionThatThrowsFailsOnlyTheScriptCall) {
    ClassBinding thrower("Thrower");
    // The C++ exception must not pass through the script engine's frames: it reaches the script as
    // an error whose message is the what() text.
    thrower.Function("Go", 0, [](NativeCall&) -> ScriptValue { throw std::runtime_error("host broke"); });
    ASSERT_TRUE(Env->Install(thrower));
    EXPECT_EQ(Run("try { Thrower.Go(); } catch (e) { return e.message; }")->ToText(), "host broke");
}

}  // namespace
}  // namespace platform::js
