// The channel through which the system sends named events to the scripts: a name and one payload
// (none, a boxed 32-bit integer or a battle event record). Header-only and free of script-engine
// types, so the battle sends without linking the engine. The running script host installs itself
// as the sink when it starts; with no sink an event is dropped without a message. Delivery is
// synchronous and re-entrant: a handler may send again or queue commands before this returns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "battle/UI/UIEventData_ToTS.h"

namespace app {

using JSEventParam = std::variant<std::monostate, int32_t, battle::UIEventData_ToTS>;

class JSEventChannel {
public:
    using Sink = std::function<void(const std::string& eventName, const JSEventParam& eventParam)>;

    static void DispatchJSEvent(const std::string& eventName, const JSEventParam& eventParam = {}) {
        // A copy, so a sink replaced while it runs finishes its own call.
        if (Sink sink = Sink_) sink(eventName, eventParam);
    }

    // Replaces the sink (an empty one drops every event) and gives back the one it replaced, so a
    // recorder can sit in front of the host and forward to it.
    static Sink SetSink(Sink sink) { return std::exchange(Sink_, std::move(sink)); }
    static const Sink& CurrentSink() { return Sink_; }

private:
    static inline Sink Sink_;
};

}  // namespace app
