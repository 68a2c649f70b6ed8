/*
 * Carries host calls, property access and conversions to a script object through the entry that
 * equal handles share. Operations that can run script code first check that the handle is alive,
 * then work under an ArmedCall with their values rooted. Call and TryCall share CallNamed, which
 * reports failure in a CallOutcome; the reads and writes instead clear the pending exception and
 * return an empty result, so no exception is left over for the next use of the context.
 */
#include "platform/js/ScriptObject.h"

#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/JSON.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>
#include <js/ValueArray.h>

#include "platform/engine/EngineLog.h"
#include "platform/js/EnvironmentState.h"
#include "platform/js/ScriptValue.h"

namespace platform::js {

namespace {

// JS_Stringify may hand over its text in several pieces, so each is appended; returning false
// would abort the writing.
bool CollectUtf16(const char16_t* buf, uint32_t len, void* data) {
    static_cast<std::u16string*>(data)->append(buf, len);
    return true;
}

}  // namespace

bool ScriptObject::IsAlive() const { return Entry_ && Entry_->Env && Entry_->Root; }

bool ScriptObject::IsCallable() const { return IsAlive() && JS::IsCallable(Entry_->Root->get()); }

bool ScriptObject::IsArray() const {
    if (!IsAlive()) return false;
    JSContext* cx = Entry_->Env->Cx;
    JS::RootedObject obj(cx, *Entry_->Root);
    bool isArray = false;
    if (!JS::IsArrayObject(cx, obj, &isArray)) JS_ClearPendingException(cx);
    return isArray;
}

std::optional<ScriptValue> ScriptObject::TryCall(std::span<const ScriptValue> args, CallOutcome& outcome) const {
    return CallNamed(args, "script callback", outcome);
}

std::optional<ScriptValue> ScriptObject::CallNamed(std::span<const ScriptValue> args, std::string_view what,
                                                   CallOutcome& outcome) const {
    outcome = {};
    if (!IsCallable()) {
        outcome.Error = "not a live function";
        return std::nullopt;
    }
    detail::EnvironmentState& env = *Entry_->Env;
    JSContext* cx = env.Cx;
    // Only the outermost call's name is kept (for the message when the limits stop it). It is
    // written into a text kept between calls, since the host calls the scripts several times a frame.
    std::string& name = env.CallName;
    if (env.Limiter.Depth == 0) {
        name.assign(what);
        // A callback without a name of its own is named by its function.
        JSFunction* f = what == "script callback" ? JS_GetObjectFunction(Entry_->Root->get()) : nullptr;
        // A callable that is no plain function, such as a proxy, has no JSFunction, and an
        // anonymous function may have no id; both keep the bare name. A function called tick gives
        // "script callback tick".
        if (f) {
            JS::RootedString id(cx, JS_GetFunctionDisplayId(f));
            if (id && env.ToUtf8(id, env.FunctionName) && !env.FunctionName.empty()) {
                name += ' ';
                name += env.FunctionName;
            }
        }
    }
    detail::ArmedCall armed(env, env.Limiter.Limits.CallBudgetMs, name);
    JS::RootedValue fn(cx, JS::ObjectValue(*Entry_->Root->get()));
    // Converting an argument can allocate and so start a collection; the rooted vector keeps the
    // earlier ones alive meanwhile.
    JS::RootedValueVector argv(cx);
    for (const ScriptValue& a : args) {
        JS::RootedValue v(cx);
        // An argument that cannot be converted, such as JSON text that does not parse, ends the
        // call before the function runs; Stop stays None.
        if (!env.ToJs(a, &v) || !argv.append(v)) {
            outcome.Error = env.TakePendingError();
            return std::nullopt;
        }
    }
    JS::RootedValue result(cx);
    ScriptValue out;
    // A result that FromJs cannot convert fails the call too, although the function has already
    // run and its effects remain.
    if (!JS::Call(cx, JS::UndefinedHandleValue, fn, JS::HandleValueArray(argv), &result) ||
        !env.FromJs(result, out)) {
        outcome.Error = env.TakePendingError();
        outcome.Stop = env.Limiter.Stop;
        return std::nullopt;
    }
    outcome.Ok = true;
    return out;
}

std::optional<ScriptValue> ScriptObject::Call(std::span<const ScriptValue> args, std::string_view what) const {
    // A dead or non-callable handle returns here without a log line; CallNamed would report it as
    // an error, which is logged below.
    if (!IsCallable()) return std::nullopt;
    CallOutcome outcome;
    std::optional<ScriptValue> out = CallNamed(args, what, outcome);
    if (!outcome.Ok) platform::engine::EngineLog::Exception(std::string(what) + ": " + outcome.Error);
    return out;
}

// A dead handle, a missing property and a failed read all give undefined, so the caller cannot
// tell them apart. The read may run a getter, hence the call budget.
ScriptValue ScriptObject::Get(std::string_view name) const {
    if (!IsAlive()) return {};
    detail::EnvironmentState& env = *Entry_->Env;
    JSContext* cx = env.Cx;
    detail::ArmedCall armed(env, env.Limiter.Limits.CallBudgetMs, "property read", true);
    JS::RootedObject obj(cx, *Entry_->Root);
    JS::RootedValue v(cx);
    ScriptValue out;
    std::string key(name);
    if (!JS_GetProperty(cx, obj, key.c_str(), &v) || !env.FromJs(v, out)) {
        JS_ClearPendingException(cx);
        return {};
    }
    return out;
}

bool ScriptObject::Set(std::string_view name, const ScriptValue& value) const {
    if (!IsAlive()) return false;
    detail::EnvironmentState& env = *Entry_->Env;
    JSContext* cx = env.Cx;
    detail::ArmedCall armed(env, env.Limiter.Limits.CallBudgetMs, "property write", true);
    JS::RootedObject obj(cx, *Entry_->Root);
    JS::RootedValue v(cx);
    std::string key(name);
    // The value is converted first, so one that cannot cross leaves the property untouched.
    if (!env.ToJs(value, &v) || !JS_SetProperty(cx, obj, key.c_str(), v)) {
        JS_ClearPendingException(cx);
        return false;
    }
    return true;
}

std::vector<ScriptValue> ScriptObject::Elements() const {
    std::vector<ScriptValue> out;
    if (!IsArray()) return out;
    detail::EnvironmentState& env = *Entry_->Env;
    JSContext* cx = env.Cx;
    detail::ArmedCall armed(env, env.Limiter.Limits.CallBudgetMs, "array read", true);
    JS::RootedObject obj(cx, *Entry_->Root);
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, obj, &length)) {
        JS_ClearPendingException(cx);
        return out;
    }
    out.reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedValue v(cx);
        ScriptValue element;
        // One failing element discards those already read, rather than returning a shortened list.
        // A hole, as in [1,,3], normally reads as undefined and keeps its place, giving three
        // values.
        if (!JS_GetElement(cx, obj, i, &v) || !env.FromJs(v, element)) {
            JS_ClearPendingException(cx);
            return {};
        }
        out.push_back(std::move(element));
    }
    return out;
}

std::optional<std::string> ScriptObject::ToJson() const {
    if (!IsAlive()) return std::nullopt;
    detail::EnvironmentState& env = *Entry_->Env;
    JSContext* cx = env.Cx;
    detail::ArmedCall armed(env, env.Limiter.Limits.CallBudgetMs, "JSON.stringify", true);
    JS::RootedValue v(cx, JS::ObjectValue(*Entry_->Root->get()));
    std::u16string utf16;
    // A cycle or a throwing toJSON makes this fail, which the caller sees as nullopt.
    if (!JS_Stringify(cx, &v, nullptr, JS::NullHandleValue, CollectUtf16, &utf16)) {
        JS_ClearPendingException(cx);
        return std::nullopt;
    }
    if (utf16.empty()) return std::nullopt;  // nothing to write (a function)
    JS::RootedString s(cx, JS_NewUCStringCopyN(cx, utf16.data(), utf16.size()));
    std::string out;
    if (!s || !env.ToUtf8(s, out)) {
        JS_ClearPendingException(cx);
        return std::nullopt;
    }
    return out;
}

std::string ScriptObject::ToText() const {
    if (!IsAlive()) return {};
    detail::EnvironmentState& env = *Entry_->Env;
    JSContext* cx = env.Cx;
    detail::ArmedCall armed(env, env.Limiter.Limits.CallBudgetMs, "String()", true);
    JS::RootedValue v(cx, JS::ObjectValue(*Entry_->Root->get()));
    // ToString may run the object's own toString, which can throw or be stopped; the result is
    // then the same empty text a dead handle gives.
    JS::RootedString s(cx, JS::ToString(cx, v));
    std::string out;
    if (!s || !env.ToUtf8(s, out)) {
        JS_ClearPendingException(cx);
        return {};
    }
    return out;
}

}  // namespace platform::js
