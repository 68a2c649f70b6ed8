// One call of a host function from the scripts: its arguments, and the way to fail it. A failed
// call throws an Error in the calling script with the given message; nothing throws in C++.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "platform/js/ScriptValue.h"

namespace platform::js {

class NativeCall {
public:
    explicit NativeCall(std::span<const ScriptValue> args) : Args_(args) {}

    size_t Count() const { return Args_.size(); }
    // Undefined past the last argument, as in a script.
    const ScriptValue& Arg(size_t index) const;
    std::span<const ScriptValue> Args() const { return Args_; }

    // Fails the call; returns undefined so a host function can `return call.Fail(...)`.
    ScriptValue Fail(std::string message);
    bool Failed() const { return Failed_; }
    const std::string& Error() const { return Error_; }

private:
    std::span<const ScriptValue> Args_;
    bool Failed_ = false;
    std::string Error_;
};

using NativeFunction = std::function<ScriptValue(NativeCall&)>;

}  // namespace platform::js
