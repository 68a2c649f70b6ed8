/*
 * Wraps the event channel's current sink in a Tap that counts each event, sums three integer ones
 * and passes the event on.
 */
#include "EventRecorder.h"

namespace game {

EventRecorder::~EventRecorder() {
    if (InFront()) app::JSEventChannel::SetSink(std::move(Forward_));
}

bool EventRecorder::InFront() const {
    const Tap* tap = app::JSEventChannel::CurrentSink().target<Tap>();
    return tap != nullptr && tap->Self == this;
}

void EventRecorder::Ensure() {
    // Wrapping its own tap would make Forward_ call back into Record without end, so nothing
    // happens when it is already in front.
    if (!InFront()) Forward_ = app::JSEventChannel::SetSink(Tap{this});
}

void EventRecorder::Tap::operator()(const std::string& eventName, const app::JSEventParam& eventParam) const {
    Self->Record(eventName, eventParam);
    // A copy, so a handler that replaces the sink does not pull the callee from under itself.
    if (app::JSEventChannel::Sink forward = Self->Forward_) forward(eventName, eventParam);
}

void EventRecorder::Record(const std::string& eventName, const app::JSEventParam& eventParam) {
    ++Events;
    const int32_t* boxed = std::get_if<int32_t>(&eventParam);
    // Other parameter types count in Events but add to no sum.
    if (boxed == nullptr) return;
    if (eventName == "onAddKillCount") Kills += *boxed;
    else if (eventName == "onAddExp") Exp += *boxed;
    else if (eventName == "onAddGold") Gold += *boxed;
}

}  // namespace game
