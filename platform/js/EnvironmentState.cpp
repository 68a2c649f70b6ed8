/*
 * Carries values, calls and errors between the script engine and the host. A ClassBinding becomes
 * an object whose functions all enter one trampoline, which turns the arguments into ScriptValues
 * with FromJs, runs the host function and turns its result back with ToJs. Script objects cross as
 * shared entries that root them, so the host can hold one across collections. A failed conversion
 * leaves an engine exception pending and returns false; TakePendingError turns such an exception,
 * or the limiter's stop when none is pending, into text.
 */
#include "platform/js/EnvironmentState.h"

#include <algorithm>
#include <array>

#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/CharacterEncoding.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/JSON.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>

#include "platform/engine/EngineLog.h"

namespace platform::js::detail {

namespace {

// Every host function enters here; the function object's reserved slot names its table entry.
bool NativeTrampoline(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // The slot is a raw pointer into env.Natives, so an entry there must live as long as a script
    // can still call its function.
    auto* slot = static_cast<NativeSlot*>(::js::GetFunctionNativeReserved(&args.callee(), 0).toPrivate());
    EnvironmentState& env = *slot->Env;
    // The usual few arguments on the stack: the scripts call host functions every frame.
    const size_t count = args.length();
    std::array<ScriptValue, 8> few;
    std::vector<ScriptValue> many;
    // Eight arguments still fit in few; a call with nine sizes many to nine and leaves few unused.
    if (count > few.size()) many.resize(count);
    ScriptValue* in = count > few.size() ? many.data() : few.data();
    for (unsigned i = 0; i < count; ++i)
        if (!env.FromJs(args[i], in[i])) return false;
    NativeCall call(std::span<const ScriptValue>(in, count));
    ScriptValue out;
    // A C++ exception must not unwind through the engine's frames, so it ends here and becomes a
    // failed call.
    try {
        out = slot->Fn(call);
    } catch (const std::exception& e) {
        call.Fail(e.what());
    } catch (...) {
        call.Fail("host function failed");
    }
    // Tested before out is converted, so whatever a failed function returned is dropped. The
    // message is passed as an argument to "%s", so a percent sign in it is not read as a format.
    if (call.Failed()) {
        // A host function that fails must leave an exception pending, or the script is killed.
        JS_ReportErrorUTF8(cx, "%s", call.Error().c_str());
        return false;
    }
    return env.ToJs(out, args.rval());
}

// Returns an unrooted object, or null on failure; callers put it in a root before anything else
// can allocate and collect it.
JSObject* NewNative(JSContext* cx, EnvironmentState& env, const NativeFunction& fn, unsigned arity,
                    const std::string& name) {
    auto slot = std::make_unique<NativeSlot>();
    slot->Env = &env;
    slot->Fn = fn;
    JSFunction* f = ::js::NewFunctionWithReserved(cx, NativeTrampoline, arity, 0, name.c_str());
    if (!f) return nullptr;
    JSObject* obj = JS_GetFunctionObject(f);
    ::js::SetFunctionNativeReserved(obj, 0, JS::PrivateValue(slot.get()));
    // Moving the owner does not move the NativeSlot itself, so the address stored in the function
    // stays valid.
    env.Natives.push_back(std::move(slot));
    return obj;
}

}  // namespace

// Runs one engine closure under JobBudgetMs. Inside a call that is already armed only the
// limiter's depth grows, and the outer call's deadline goes on counting. A failure is logged here,
// as invoke has no result to hand it back with.
void JobPreparer::invoke(JS::HandleObject global, Closure& closure) {
    JSAutoRealm realm(Env->Cx, global);
    ArmedCall armed(*Env, Env->Limiter.Limits.JobBudgetMs, "script job");
    if (!closure(Env->Cx)) Env->ReportPending("script job");
}

// Gives the same entry for the same script object as long as some handle to it lives. The one pass
// over Objects both looks for it and drops the expired entries, so the list shrinks only when
// something is wrapped.
ScriptObject EnvironmentState::Wrap(JS::HandleObject obj) {
    std::shared_ptr<ObjectEntry> found;
    std::erase_if(Objects, [&](const std::weak_ptr<ObjectEntry>& weak) {
        std::shared_ptr<ObjectEntry> entry = weak.lock();
        if (!entry) return true;
        // Compared through the root, which the collector updates when it moves the object; an
        // address remembered separately would go stale.
        if (!found && entry->Root && entry->Root->get() == obj.get()) found = entry;
        return false;
    });
    if (!found) {
        found = std::make_shared<ObjectEntry>();
        found->Env = this;
        found->Root = std::make_unique<JS::PersistentRootedObject>(Cx, obj);
        // Stored as a weak pointer: the list must not keep the entry, and with it the rooted
        // script object, alive once the last handle is gone.
        Objects.push_back(found);
    }
    return ScriptObject(std::move(found));
}

JSString* EnvironmentState::NewString(std::string_view utf8) {
    return JS_NewStringCopyUTF8N(Cx, JS::UTF8Chars(utf8.data(), utf8.size()));
}

// False means the string could not be made linear, and out is then unchanged.
bool EnvironmentState::ToUtf8(JS::HandleString str, std::string& out) {
    JSLinearString* linear = JS_EnsureLinearString(Cx, str);
    if (!linear) return false;
    // The size is counted in UTF-8 bytes, not characters: "aé" has two characters but needs three
    // bytes.
    out.resize(JS::GetDeflatedUTF8StringLength(linear));
    size_t written = JS::DeflateStringToUTF8Buffer(linear, mozilla::Span<char>(out.data(), out.size()));
    out.resize(written);
    return true;
}

bool EnvironmentState::ToJs(const ScriptValue& value, JS::MutableHandleValue out) {
    switch (value.Kind()) {
        case ValueKind::Undefined: out.setUndefined(); return true;
        case ValueKind::Null: out.setNull(); return true;
        case ValueKind::Bool: out.setBoolean(value.ToBool()); return true;
        case ValueKind::Int32: out.setInt32(value.ToInt32()); return true;
        // setNumber stores a whole value that fits as an int32, so 3.0 goes out as 3 and would
        // come back through FromJs as Int32, while 3.5 stays a double.
        case ValueKind::Double: out.setNumber(value.ToNumber()); return true;
        case ValueKind::String: {
            JSString* s = NewString(*value.AsString());
            if (!s) return false;
            out.setString(s);
            return true;
        }
        case ValueKind::StringList: {
            const StringList& list = *value.AsStringList();
            // Rooted because creating each string below may run a collection while the array is
            // reachable from nowhere else.
            JS::RootedObject array(Cx, JS::NewArrayObject(Cx, list.size()));
            if (!array) return false;
            for (size_t i = 0; i < list.size(); ++i) {
                JS::RootedString s(Cx, NewString(list[i]));
                if (!s || !JS_SetElement(Cx, array, static_cast<uint32_t>(i), s)) return false;
            }
            out.setObject(*array);
            return true;
        }
        case ValueKind::Record: {
            JS::RootedObject obj(Cx, JS_NewPlainObject(Cx));
            if (!obj) return false;
            for (const NumberField& f : *value.AsRecord()) {
                JS::RootedValue number(Cx, JS::NumberValue(f.Value));
                if (!JS_DefineProperty(Cx, obj, f.Name, number, JSPROP_ENUMERATE)) return false;
            }
            out.setObject(*obj);
            return true;
        }
        case ValueKind::Json: {
            JS::RootedString text(Cx, NewString(value.AsJson()->Text));
            if (!text) return false;
            // Malformed text is not replaced by a default: the parser leaves a SyntaxError pending
            // and the conversion fails.
            return JS_ParseJSON(Cx, text, out);
        }
        case ValueKind::Name: {
            // The scripts' own literal of the name is an atom already, so this finds it and makes
            // nothing; names are ASCII or UTF-8 alike, and a name that is not ASCII is copied.
            const std::string_view text = value.AsName()->Text;
            // The atomizing call reads each byte as one character, so the two UTF-8 bytes of "é"
            // would become two characters; a byte with the high bit set therefore sends the name
            // through NewString.
            const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
            JSString* s = ascii ? JS_AtomizeStringN(Cx, text.data(), text.size()) : NewString(text);
            if (!s) return false;
            out.setString(s);
            return true;
        }
        case ValueKind::Object: {
            const ObjectEntry* entry = value.AsObject()->Entry().get();
            // Refuses a handle without an entry, one made by another environment and one whose
            // root has been released, since none of them gives an object usable in this context.
            if (!entry || entry->Env != this || !entry->Root) {
                JS_ReportErrorASCII(Cx, "a script object from a closed environment was passed back");
                return false;
            }
            out.setObject(*entry->Root->get());
            return true;
        }
    }
    out.setUndefined();
    return true;
}

bool EnvironmentState::FromJs(JS::HandleValue value, ScriptValue& out) {
    if (value.isUndefined()) {
        out = ScriptValue();
    } else if (value.isNull()) {
        out = ScriptValue::Null();
    } else if (value.isBoolean()) {
        out = ScriptValue(value.toBoolean());
    } else if (value.isInt32()) {
        // Must come before the isNumber test, which is true for int32 values too and would turn
        // them into doubles.
        out = ScriptValue(value.toInt32());
    } else if (value.isNumber()) {
        out = ScriptValue(value.toNumber());
    } else if (value.isString()) {
        JS::RootedString s(Cx, value.toString());
        std::string text;
        if (!ToUtf8(s, text)) return false;
        out = ScriptValue(std::move(text));
    } else if (value.isObject()) {
        JS::RootedObject obj(Cx, &value.toObject());
        // Arrays and functions take this path as well: the host gets a handle to the live object,
        // not a copy of its contents.
        out = ScriptValue(Wrap(obj));
    } else if (value.isBigInt()) {
        // Passed as decimal text because a double cannot hold every BigInt: 9007199254740993n
        // arrives as "9007199254740993", where a double would round it to 9007199254740992.
        JS::RootedString s(Cx, JS::ToString(Cx, value));
        std::string text;
        if (!s || !ToUtf8(s, text)) return false;
        out = ScriptValue(std::move(text));
    } else {
        out = ScriptValue();  // symbols have no host form
    }
    return true;
}

std::string EnvironmentState::DescribeException(const JS::ExceptionStack& exn) {
    JS::ErrorReportBuilder report(Cx);
    // WithSideEffects lets the engine run the thrown value's own toString, which may throw in
    // turn; that second error is cleared so it does not surface in a later call.
    if (!report.init(Cx, exn, JS::ErrorReportBuilder::WithSideEffects)) {
        JS_ClearPendingException(Cx);
        return "(an error that cannot be described)";
    }
    std::string text;
    const JSErrorReport* r = report.report();
    // The column is left out: the engine counts it from 0 or 1 depending on the error's kind.
    if (r && r->filename) text = std::string(r->filename) + ":" + std::to_string(r->lineno) + ": ";
    if (const char* message = report.toStringResult().c_str()) text += message;
    if (exn.stack()) {
        JS::RootedString stack(Cx);
        std::string lines;
        if (JS::BuildStackString(Cx, nullptr, exn.stack(), &stack, 2) && stack && ToUtf8(stack, lines)) {
            while (!lines.empty() && lines.back() == '\n') lines.pop_back();
            if (!lines.empty()) text += "\n" + lines;
        }
        // A stack that could not be built may leave an error of its own; it is cleared and the
        // text simply goes without the stack.
        JS_ClearPendingException(Cx);
    }
    return text;
}

std::string EnvironmentState::TakePendingError() {
    if (!JS_IsExceptionPending(Cx)) {
        // An interrupt that ends a script leaves no exception pending, so the limiter's Stop is
        // what tells a spent budget from other uncatchable ends.
        if (Limiter.Stop != ScriptStop::None) return DescribeStop();
        return "an uncatchable error (out of memory or terminated)";
    }
    JS::ExceptionStack exn(Cx);
    // Stealing also clears the exception from the context, so describing it starts with nothing
    // pending.
    if (!JS::StealPendingExceptionStack(Cx, &exn)) return "an uncatchable error (out of memory or terminated)";
    return DescribeException(exn);
}

// Expects Stop to be set, as any value but Timeout is described as the memory limit. It has to run
// before the next outermost ArmedCall, which resets Stop, Stack and What. The budget is divided in
// whole MiB: 268435456 bytes print as 256.
std::string EnvironmentState::DescribeStop() const {
    std::string text;
    if (Limiter.Stop == ScriptStop::Timeout) {
        text = "interrupted: ran past its budget of " + std::to_string(Limiter.BudgetMs) + " ms";
    } else {
        text = "out of memory: the scripts passed their memory budget of " +
               std::to_string(Limiter.Limits.MemoryBudgetBytes / (1024 * 1024)) + " MiB";
    }
    if (!Limiter.What.empty()) text += " (in " + Limiter.What + ")";
    if (!Limiter.Stack.empty()) text += "\n" + Limiter.Stack;
    return text;
}

std::string EnvironmentState::DescribeRejection(JS::HandleObject promise) {
    JS::RootedValue reason(Cx, JS::GetPromiseResult(promise));
    JS::RootedObject stack(Cx);
    // A promise can be rejected with any value. Only an object can carry a captured stack; a plain
    // string leaves stack null and is described by its message alone.
    if (reason.isObject()) {
        JS::RootedObject error(Cx, &reason.toObject());
        stack = JS::ExceptionStackOrNull(error);
    }
    return DescribeException(JS::ExceptionStack(Cx, reason, stack));
}

// Takes the exception off the context while logging it, which is what lets HostJobQueue::Drain go
// on to the next job.
void EnvironmentState::ReportPending(std::string_view what) {
    platform::engine::EngineLog::Exception(std::string(what) + ": " + TakePendingError());
}

// Stops at the first failure, with the members defined so far left on obj.
bool EnvironmentState::DefineNatives(JS::HandleObject obj, const ClassBinding& binding) {
    for (const auto& f : binding.Functions()) {
        JS::RootedObject fn(Cx, NewNative(Cx, *this, f.Fn, f.Arity, f.Name));
        if (!fn || !JS_DefineProperty(Cx, obj, f.Name.c_str(), fn, JSPROP_ENUMERATE | JSPROP_READONLY)) return false;
    }
    for (const auto& p : binding.Properties()) {
        JS::RootedObject getter(Cx, NewNative(Cx, *this, p.Get, 0, p.Name));
        if (!getter) return false;
        // Stays null for a property without Set, which defines an accessor that has only a getter.
        JS::RootedObject setter(Cx);
        if (p.Set) {
            setter = NewNative(Cx, *this, p.Set, 1, p.Name);
            if (!setter) return false;
        }
        if (!JS_DefineProperty(Cx, obj, p.Name.c_str(), getter, setter, JSPROP_ENUMERATE)) return false;
    }
    return true;
}

// The result is unrooted once this returns, so the caller must root it before the next allocation.
JSObject* EnvironmentState::BuildObject(const ClassBinding& binding) {
    JS::RootedObject obj(Cx, JS_NewPlainObject(Cx));
    if (!obj || !DefineNatives(obj, binding)) return nullptr;
    return obj;
}

}  // namespace platform::js::detail
