// A handle on a script object (a function, an array, a record) that the host keeps across calls.
// The same script object always yields equal handles. A handle outliving its environment stays
// safe: it is then empty and every call on it does nothing.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/js/ScriptLimits.h"

namespace platform::js {

class ScriptValue;

namespace detail {
struct ObjectEntry;
}

// What a call into the scripts gave: the result, or the error text ("file:line: message" and the
// stack) when the script threw or was stopped by the limits (Stop says which).
struct CallOutcome {
    bool Ok = false;
    std::string Error;
    ScriptStop Stop = ScriptStop::None;
};

class ScriptObject {
public:
    ScriptObject() = default;
    explicit ScriptObject(std::shared_ptr<detail::ObjectEntry> entry) : Entry_(std::move(entry)) {}

    // False for an empty handle and once the environment is gone.
    bool IsAlive() const;
    bool IsCallable() const;
    bool IsArray() const;

    // Calls the function with `this` undefined, within the call budget of the limits. A throw is
    // logged as an error line with file, line and stack, prefixed by `what` (and the function's
    // name); the result is then nullopt.
    std::optional<ScriptValue> Call(std::span<const ScriptValue> args, std::string_view what = "script callback") const;
    // Same call, but a throw is handed back in `outcome` instead of being logged.
    std::optional<ScriptValue> TryCall(std::span<const ScriptValue> args, CallOutcome& outcome) const;

    // Property read and write; a failing read gives undefined, a failing write false.
    ScriptValue Get(std::string_view name) const;
    bool Set(std::string_view name, const ScriptValue& value) const;
    // The elements of an array (empty for anything else).
    std::vector<ScriptValue> Elements() const;
    // JSON.stringify of the object; nullopt when it cannot be written.
    std::optional<std::string> ToJson() const;
    // The object's text as String(object) gives it.
    std::string ToText() const;

    // Stable while any handle on the object lives; for keyed lookups.
    const void* Identity() const { return Entry_.get(); }
    friend bool operator==(const ScriptObject& a, const ScriptObject& b) { return a.Entry_ == b.Entry_; }

    const std::shared_ptr<detail::ObjectEntry>& Entry() const { return Entry_; }

private:
    std::optional<ScriptValue> CallNamed(std::span<const ScriptValue> args, std::string_view what,
                                         CallOutcome& outcome) const;
    std::shared_ptr<detail::ObjectEntry> Entry_;
};

}  // namespace platform::js
