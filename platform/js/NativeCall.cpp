/*
 * Gives a host function its arguments and keeps only the first failure it reports, ignoring later
 * messages.
 */
#include "platform/js/NativeCall.h"

namespace platform::js {

const ScriptValue& NativeCall::Arg(size_t index) const {
    // Static because a reference to it is returned.
    static const ScriptValue undefined;
    return index < Args_.size() ? Args_[index] : undefined;
}

ScriptValue NativeCall::Fail(std::string message) {
    if (!Failed_) {
        Failed_ = true;
        Error_ = std::move(message);
    }
    return {};
}

}  // namespace platform::js
