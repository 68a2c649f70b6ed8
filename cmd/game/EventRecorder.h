// Sits in front of the script host's event sink and sums what the battle tells the scripts:
// kills ("onAddKillCount"), experience ("onAddExp") and gold ("onAddGold"). Every event goes on
// to the host unchanged. A host that starts (or restarts) makes itself the sink again, so the
// runner calls Ensure after every frame to step back in front of it.
#pragma once

#include <cstdint>
#include <string>

#include "app/TS/JSEventChannel.h"

namespace game {

class EventRecorder {
public:
    EventRecorder() = default;
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;
    // Hands the channel back to the sink it forwards to, when it is still in front.
    ~EventRecorder();

    // Puts the recorder in front of the channel's current sink unless it is there already.
    void Ensure();
    bool InFront() const;

    int64_t Kills = 0;
    int64_t Exp = 0;
    int64_t Gold = 0;
    int64_t Events = 0;  // every event that passed

private:
    struct Tap {
        EventRecorder* Self;
        void operator()(const std::string& eventName, const app::JSEventParam& eventParam) const;
    };
    void Record(const std::string& eventName, const app::JSEventParam& eventParam);

    app::JSEventChannel::Sink Forward_;
};

}  // namespace game
