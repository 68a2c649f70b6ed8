// The channel through which the system asks the scripts a question and waits for the answer (the
// JSON call function: a compact JSON request such as {"func":"GetServantChatFunc","args":12}, a
// text answer). Header-only and free of script-engine types, so views below the script host ask
// without linking the engine. The running script host installs itself as the handler when it
// starts; without one every call fails with a reason. Synchronous, main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace app {

// The answer, or why there is none (no host, no function, the function threw or gave no text).
struct JSCallResult {
    bool Ok = false;
    std::string Value;
    std::string Error;
};

class JSCallChannel {
public:
    using Handler = std::function<JSCallResult(const std::string& request)>;

    static JSCallResult JSCallFunc(const std::string& request) {
        // A copy, so a handler replaced while it runs finishes its own call.
        if (Handler handler = Handler_) return handler(request);
        return {false, {}, "no script host is running"};
    }

    // Replaces the handler and gives back the one it replaced.
    static Handler SetHandler(Handler handler) { return std::exchange(Handler_, std::move(handler)); }

private:
    static inline Handler Handler_;
};

}  // namespace app
