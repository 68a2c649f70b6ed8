/*
 * Runs queued callbacks during the engine's update, on behalf of code that may sit on other
 * threads. QueueOnMainThread finds the current instance and files the item in one of two lists,
 * each with its own lock and flag; Update then refreshes the clock and drains both. An instance
 * must have been created first, and once it is disabled or destroyed, further items are logged and
 * dropped.
 */
#include "app/Utility/Loom.h"

#include <exception>
#include <utility>

#include "app/Debug/Dbg.h"
#include "platform/engine/Engine.h"

namespace app {

namespace {

template <class Item>
void CallAll(std::vector<Item>& items) {
    for (Item& item : items) {
        // Caught per item, so one throwing callback does not keep the rest from running.
        try {
            if (item.action) item.action(item.param);
        } catch (const std::exception& e) {
            Dbg::LogError("Loom callback threw: {0}", e.what());
        } catch (...) {
            Dbg::LogError("Loom callback threw an unknown exception");
        }
    }
}

}  // namespace

// The instance goes only with its engine; a later engine may make a new one.
Loom::~Loom() {
    // A copy is needed because compare_exchange_strong overwrites its expected value on failure.
    // The slot is cleared only if it still holds this instance.
    Loom* self = this;
    const bool current = Instance_.compare_exchange_strong(self, nullptr);
    // An engine that quits disables its objects before it destroys them, and the disabled
    // instance already let go of the slot: its end still frees the slot for the next engine.
    if (current || (Made_ && Instance_.load() == nullptr)) IsInitialized_ = false;
}

void Loom::Initialize(platform::engine::Engine& engine) {
    if (IsInitialized_.load() || engine.QuitRequested()) return;
    IsInitialized_ = true;
    platform::engine::SceneObject& object = engine.CreateObject("Loom");
    object.AddComponent<Loom>();
    object.SetKeptAlive(true);
}

Loom* Loom::ins() { return Instance_.load(); }

void Loom::OnCreate() {
    Made_ = true;
    Instance_ = this;
    IsInitialized_ = true;
    // Gives the stored time a start value before the first Update.
    FrameClock_ = GetEngine().Clock().ElapsedTime();
}

void Loom::OnDisable() {
    Loom* self = this;
    Instance_.compare_exchange_strong(self, nullptr);
}

void Loom::Update() {
    FrameClock_ = GetEngine().Clock().ElapsedTime();
    Drain();
}

void Loom::QueueOnMainThread(Action action, std::any param, float time) {
    Loom* loom = ins();
    if (loom == nullptr) {
        Dbg::LogError("Loom.QueueOnMainThread: no Loom instance, the item is dropped");
        return;
    }
    loom->Queue(std::move(action), std::move(param), time);
}

void Loom::Queue(Action action, std::any param, float time) {
    // Only an exact 0 takes the undelayed list; a negative time goes to the delayed one and is
    // already due.
    if (time != 0) {
        std::lock_guard lock(DelayedLock_);
        listDelayedActions.push_back({std::move(action), std::move(param), FrameClock() + time});
        HasDelayed_ = true;
    } else {
        std::lock_guard lock(NoDelayLock_);
        listNoDelayActions.push_back({std::move(action), std::move(param)});
        HasNoDelay_ = true;
    }
}

void Loom::Drain() {
    // The flag spares idle frames the lock. It changes only under the lock, together with the
    // list, so no queued item is left behind with the flag cleared.
    if (HasNoDelay_.load()) {
        {
            std::lock_guard lock(NoDelayLock_);
            currentActions.clear();
            for (auto& item : listNoDelayActions) currentActions.push_back(std::move(item));
            listNoDelayActions.clear();
            HasNoDelay_ = false;
        }
        // Called after the lock is released, so a callback may queue again; a new undelayed item
        // waits for the next drain.
        CallAll(currentActions);
    }
    if (HasDelayed_.load()) {
        const double now = FrameClock();
        {
            std::lock_guard lock(DelayedLock_);
            currentDelayed.clear();
            // Due items leave in list order, each removed at its own position.
            size_t kept = 0;
            // With now = 3 and times 1, 5, 2, the first and third items leave and 5 moves to the
            // front. Due items run in queue order, not by due time.
            for (size_t i = 0; i < listDelayedActions.size(); ++i) {
                if (listDelayedActions[i].time <= now)
                    currentDelayed.push_back(std::move(listDelayedActions[i]));
                else
                    listDelayedActions[kept++] = std::move(listDelayedActions[i]);
            }
            listDelayedActions.resize(kept);
            HasDelayed_ = !listDelayedActions.empty();
        }
        CallAll(currentDelayed);
    }
}

}  // namespace app
