/*
 * Keeps one process-wide map from event name to listener list and passes a sent argument to the
 * listeners under that name. Adding creates an entry on demand and removing drops an entry whose
 * list has become empty, so finding a name means someone listens. Sending works on a copy of the
 * list, and removals that span events share one helper.
 */
#include "app/Common/Event/GameEventCenter.h"

#include <algorithm>
#include <exception>

#include "app/Debug/Dbg.h"

namespace app {

std::map<std::string, GameEventCenter::EventListenerSet, std::less<>>& GameEventCenter::Listeners() {
    static std::map<std::string, EventListenerSet, std::less<>> listeners;
    return listeners;
}

std::vector<std::string>& GameEventCenter::Scratch() {
    static std::vector<std::string> scratch;
    return scratch;
}

void GameEventCenter::AddListener(const std::string& _event, EventListener _listener) {
    // Tested before operator[] runs, which would otherwise insert an entry with no listeners and
    // make HasEvent true.
    if (!_listener) return;
    std::vector<EventListener>& list = Listeners()[_event].listener;
    std::erase(list, _listener);
    list.push_back(std::move(_listener));
}

void GameEventCenter::Send(const std::string& _event, const std::any& argument) {
    auto it = Listeners().find(_event);
    if (it == Listeners().end()) return;
    // A listener may add or remove listeners: walk the list as it was when the send began.
    const std::vector<EventListener> snapshot = it->second.listener;
    // A listener removed by an earlier one in this same send is still called; the copies hold
    // their keepAlive pointers until the loop ends.
    for (const EventListener& listener : snapshot) {
        try {
            listener(argument);
        } catch (const std::exception& e) {
            Dbg::LogError(std::string_view(e.what()));
        } catch (...) {
            Dbg::LogError(std::string_view("GameEventCenter: a listener of " + _event + " failed"));
        }
    }
}

void GameEventCenter::RemoveListener(const std::string& _event, const EventListener& _listener) {
    auto it = Listeners().find(_event);
    if (it == Listeners().end()) return;
    std::erase(it->second.listener, _listener);
    if (it->second.listener.empty()) Listeners().erase(it);
}

void GameEventCenter::RemoveListener(const std::string& _event) { Listeners().erase(_event); }

template <typename Pred>
void GameEventCenter::RemoveEverywhere(Pred matches) {
    std::vector<std::string>& emptied = Scratch();
    emptied.clear();
    // Erasing the current entry here would invalidate the loop's iterator, so emptied names are
    // copied out and erased in a second pass.
    for (auto& [name, set] : Listeners()) {
        std::erase_if(set.listener, matches);
        if (set.listener.empty()) emptied.push_back(name);
    }
    for (const std::string& name : emptied) Listeners().erase(name);
    emptied.clear();
}

void GameEventCenter::RemoveListener(const EventListener& _listener) {
    RemoveEverywhere([&](const EventListener& l) { return l == _listener; });
}

void GameEventCenter::RemoveListener(ListenerTarget target) {
    // The method is ignored, so a null target matches the listeners made by Of.
    RemoveEverywhere([&](const EventListener& l) { return l.Target() == target.Target; });
}

void GameEventCenter::ClearListener() { Listeners().clear(); }

bool GameEventCenter::HasEvent(const std::string& _event) { return Listeners().contains(_event); }

}  // namespace app
