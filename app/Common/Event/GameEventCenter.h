// The scripts' event bus, keyed by event name (compared exactly). Listeners of one event are
// called in the order they were added; each listener is held once per event. The system itself
// neither sends nor listens here. Main thread only.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class GameEventCenter {
public:
    // The listener type, (argument) -> nothing. Two listeners are the same listener when they
    // call the same method on the same target, as two delegates of one method are.
    class EventListener {
    public:
        using Invoke = std::function<void(const std::any&)>;

        EventListener() = default;
        // `method` and `target` make the identity; `keepAlive` holds what they point at.
        EventListener(const void* method, const void* target, Invoke invoke, std::shared_ptr<const void> keepAlive = {})
            : Method_(method), Target_(target), Invoke_(std::move(invoke)), KeepAlive_(std::move(keepAlive)) {}

        // A free function; its target is null.
        static EventListener Of(void (*fn)(const std::any&)) {
            return EventListener(reinterpret_cast<const void*>(fn), nullptr, fn);
        }
        // A member function bound to `target`.
        template <auto Method, typename T>
        static EventListener Bind(T* target) {
            return EventListener(&MethodTag<Method>, target, [target](const std::any& arg) { (target->*Method)(arg); });
        }

        const void* Target() const { return Target_; }
        explicit operator bool() const { return static_cast<bool>(Invoke_); }
        void operator()(const std::any& argument) const { Invoke_(argument); }
        friend bool operator==(const EventListener& a, const EventListener& b) {
            return a.Method_ == b.Method_ && a.Target_ == b.Target_;
        }

    private:
        template <auto Method>
        static inline const char MethodTag = 0;

        const void* Method_ = nullptr;
        const void* Target_ = nullptr;
        Invoke Invoke_;
        std::shared_ptr<const void> KeepAlive_;
    };

    struct EventListenerSet {
        std::vector<EventListener> listener;
    };

    // The target of `RemoveListener(target)`: every listener bound to this object.
    struct ListenerTarget {
        explicit ListenerTarget(const void* target) : Target(target) {}
        const void* Target;
    };

    // Adds the listener; one already present is removed first and so moves to the end.
    static void AddListener(const std::string& _event, EventListener _listener);
    // Calls the listeners the event has now, in order. A listener that throws is logged (one error
    // line) and the next one runs; changes made during the send apply from the next send.
    static void Send(const std::string& _event, const std::any& argument = {});
    // Removes the listener from the event; an event left without listeners goes.
    static void RemoveListener(const std::string& _event, const EventListener& _listener);
    // Removes the event with all its listeners.
    static void RemoveListener(const std::string& _event);
    // Removes the listener from every event; events left empty go after the walk.
    static void RemoveListener(const EventListener& _listener);
    // Removes every listener bound to the target from every event; events left empty go after the walk.
    static void RemoveListener(ListenerTarget target);
    static void ClearListener();

    // Whether the event has listeners (an event without any is not in the map).
    static bool HasEvent(const std::string& _event);

private:
    static std::map<std::string, EventListenerSet, std::less<>>& Listeners();
    static std::vector<std::string>& Scratch();
    template <typename Pred>
    static void RemoveEverywhere(Pred matches);
};

// Event names predefined for the scripts; nothing in the system sends them.
struct GameEvent {
    static constexpr std::string_view OnTimeScaleChanged = "OnTimeScaleChanged";
};

}  // namespace app
