// Carries callbacks from any thread, or from a later time, onto the main thread: two pending lists,
// each under its own lock, drained once per frame into work lists that are called with no lock
// held. One instance per process, on its own kept-alive scene object "Loom".
#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/engine/Component.h"

namespace platform::engine {
class Engine;
}

namespace app {

class Loom : public platform::engine::Component {
public:
    using Action = std::function<void(const std::any&)>;
    struct NoDelayedQueueItem {
        Action action;
        std::any param;
    };
    struct DelayedQueueItem {
        Action action;
        std::any param;
        double time = 0;  // the frame clock, seconds, at which the item is due
    };

    Loom() = default;
    Loom(const Loom&) : Loom() {}
    ~Loom() override;

    // The first call makes the instance (main thread, while the engine runs); later ones do nothing.
    static void Initialize(platform::engine::Engine& engine);
    // The instance; null before Initialize.
    static Loom* ins();
    static bool isInitialized() { return IsInitialized_.load(); }

    // Any thread. time 0: called at the next drain; else once the frame clock has passed now +
    // time. Without an instance the item is dropped and logged.
    static void QueueOnMainThread(Action action, std::any param, float time = 0);

    // The frame clock as other threads read it: seconds since the engine started.
    double FrameClock() const { return FrameClock_.load(); }
    // Runs the due items; called once per frame by Update. A callback that throws is logged and the
    // rest of its batch still runs.
    void Drain();

protected:
    void OnCreate() override;
    void OnDisable() override;
    void Update() override;

private:
    void Queue(Action action, std::any param, float time);

    static inline std::atomic<Loom*> Instance_{nullptr};
    static inline std::atomic<bool> IsInitialized_{false};
    bool Made_ = false;  // this one became the instance

    std::mutex NoDelayLock_;
    std::vector<NoDelayedQueueItem> listNoDelayActions;
    std::atomic<bool> HasNoDelay_{false};
    std::mutex DelayedLock_;
    std::vector<DelayedQueueItem> listDelayedActions;
    std::atomic<bool> HasDelayed_{false};
    std::vector<NoDelayedQueueItem> currentActions;
    std::vector<DelayedQueueItem> currentDelayed;
    std::atomic<double> FrameClock_{0};
};

}  // namespace app
