/*
 * Plays scripted ad outcomes as timed callbacks. Show and RegisterAutoLoad turn an outcome into
 * steps, Schedule queues them with due times, and the worker in Work runs each one against a copy
 * of the listener list. Lock_ guards the queue, the listeners and the placements' progress, and is
 * not held while a listener runs. Show plays nothing but a load failure until Init has been called
 * on a network with settings.
 */
#include "platform/services/LocalAdNetwork.h"

#include <algorithm>

namespace platform::services {

namespace {

const std::string NotAvailableCode = "unavailable";
const std::string NotAvailableMessage = "not available: no ad network is configured";

}  // namespace

LocalAdNetwork::LocalAdNetwork(const nlohmann::json& settings) {
    // Started even without settings, because a failed Show still reports through the worker. The
    // settings read below go into members the worker does not touch.
    Worker_ = std::thread([this] { Work(); });
    if (!settings.is_object()) return;
    Available_ = true;
    // Values are held to 0..60000, so -5 becomes 0 and 90000 becomes 60000; a missing or
    // non-integer value keeps the 30 ms default.
    if (auto d = settings.find("DelayMs"); d != settings.end() && d->is_number_integer())
        Delay_ = std::chrono::milliseconds(std::clamp<int64_t>(d->get<int64_t>(), 0, 60000));
    if (auto p = settings.find("Placements"); p != settings.end() && p->is_object()) {
        for (const auto& [id, value] : p->items()) {
            Placement placement;
            // An empty object counts as ready, while a value that is not an object leaves the
            // placement not ready.
            if (value.is_object()) {
                placement.Ready = value.value("Ready", true);
                if (auto o = value.find("Outcomes"); o != value.end() && o->is_array())
                    for (const auto& outcome : *o)
                        if (outcome.is_string()) placement.Outcomes.push_back(outcome.get<std::string>());
            }
            // Show relies on this list having at least one entry when it computes size() - 1.
            if (placement.Outcomes.empty()) placement.Outcomes.push_back("reward");
            Placements_.emplace(id, std::move(placement));
        }
    }
}

// Waits for a callback in progress to return, so the network must not be destroyed from inside
// one: the worker would be joining itself.
LocalAdNetwork::~LocalAdNetwork() {
    {
        // Set under the lock so that the worker cannot check Stop_, miss the notification and then
        // sleep.
        std::lock_guard lock(Lock_);
        Stop_ = true;
    }
    Wake_.notify_all();
    if (Worker_.joinable()) Worker_.join();
}

void LocalAdNetwork::Init(const std::string&, const std::string&) {
    std::lock_guard lock(Lock_);
    // The ids are ignored; only the presence of settings decides.
    Initialized_ = Available_;
}

bool LocalAdNetwork::Initialized() const {
    std::lock_guard lock(Lock_);
    return Initialized_;
}

void LocalAdNetwork::SetChannel(const std::string& channel) { Channel_ = channel; }
void LocalAdNetwork::SetSubChannel(const std::string& subChannel) { SubChannel_ = subChannel; }

void LocalAdNetwork::DenyUploadDeviceInfo(const std::string& item) {
    std::lock_guard lock(Lock_);
    if (std::find(DeniedItems_.begin(), DeniedItems_.end(), item) == DeniedItems_.end()) DeniedItems_.push_back(item);
}

bool LocalAdNetwork::DeviceInfoDenied(const std::string& item) const {
    std::lock_guard lock(Lock_);
    return std::find(DeniedItems_.begin(), DeniedItems_.end(), item) != DeniedItems_.end();
}

void LocalAdNetwork::AddListener(AdNetworkListener listener) {
    std::lock_guard lock(Lock_);
    Listeners_.push_back(std::move(listener));
}

size_t LocalAdNetwork::ListenerCount() const {
    std::lock_guard lock(Lock_);
    return Listeners_.size();
}

void LocalAdNetwork::SetLocalExtra(const std::string& placementId, std::map<std::string, std::string> extra) {
    std::lock_guard lock(Lock_);
    Extras_[placementId] = std::move(extra);
}

// Returns a copy, since a reference into Extras_ would be used after the lock is gone. An unknown
// placement gives an empty map.
std::map<std::string, std::string> LocalAdNetwork::LocalExtra(const std::string& placementId) const {
    std::lock_guard lock(Lock_);
    auto it = Extras_.find(placementId);
    return it == Extras_.end() ? std::map<std::string, std::string>{} : it->second;
}

void LocalAdNetwork::EntryScenario(const std::string&, const std::string&) {}

std::string LocalAdNetwork::CallbackInfo(const std::string& placementId) const {
    // For placement "p1" this is {"network":"local","placement_id":"p1"}.
    return nlohmann::json{{"network", "local"}, {"placement_id", placementId}}.dump();
}

// Queues a load event for each id that is ready; unknown or unready ids get no callback, not even
// a failure. With the 30 ms delay, three ready ids report at about 30, 60 and 90 ms.
void LocalAdNetwork::RegisterAutoLoad(const std::vector<std::string>& placementIds) {
    std::vector<Step> steps;
    for (const std::string& id : placementIds) {
        bool ready = false;
        {
            std::lock_guard lock(Lock_);
            auto it = Placements_.find(id);
            ready = it != Placements_.end() && it->second.Ready;
        }
        const std::string info = CallbackInfo(id);
        if (ready)
            steps.push_back([id, info](const std::vector<AdNetworkListener>& ls) {
                for (const auto& l : ls)
                    if (l.OnAdLoad) l.OnAdLoad(id, info);
            });
    }
    // Called with the lock released, because Schedule takes it again and std::mutex is not
    // recursive.
    if (!steps.empty()) Schedule(std::move(steps));
}

bool LocalAdNetwork::IsReady(const std::string& placementId) const {
    std::lock_guard lock(Lock_);
    auto it = Placements_.find(placementId);
    return Initialized_ && it != Placements_.end() && it->second.Ready;
}

int LocalAdNetwork::ShowCount() const {
    std::lock_guard lock(Lock_);
    return Shows_;
}

void LocalAdNetwork::Show(const std::string& placementId, std::map<std::string, std::string>) {
    std::string outcome;
    {
        std::lock_guard lock(Lock_);
        // Counts every request, including those that fail or stay silent.
        ++Shows_;
        auto it = Placements_.find(placementId);
        if (Initialized_ && it != Placements_.end()) {
            Placement& p = it->second;
            // With outcomes "reward", "skip", Next goes 0, 1, 2 and stays there; min(2, 1) then
            // picks "skip" for each later show. The outcome stays empty for an unknown placement
            // or before Init.
            outcome = p.Outcomes[std::min(p.Next, p.Outcomes.size() - 1)];
            if (p.Next < p.Outcomes.size()) ++p.Next;
        }
    }
    const std::string id = placementId;
    const std::string info = CallbackInfo(placementId);
    // Builds a step that calls one chosen callback on every listener that has it set. The texts
    // are captured by value because the step runs on the worker after Show has returned.
    auto event = [id, info](AdNetworkListener::Event AdNetworkListener::*which) -> Step {
        return [id, info, which](const std::vector<AdNetworkListener>& ls) {
            for (const auto& l : ls)
                if (l.*which) (l.*which)(id, info);
        };
    };
    auto failure = [id, info](AdNetworkListener::Failure AdNetworkListener::*which, std::string code,
                              std::string message) -> Step {
        return [id, info, which, code, message](const std::vector<AdNetworkListener>& ls) {
            for (const auto& l : ls)
                if (l.*which) (l.*which)(id, code, message, info);
        };
    };
    std::vector<Step> steps;
    if (outcome.empty() || !Available_) {
        steps.push_back(failure(&AdNetworkListener::OnAdLoadFail, NotAvailableCode, NotAvailableMessage));
    } else if (outcome == "silent") {
        return;
    } else if (outcome == "loadfail") {
        steps.push_back(failure(&AdNetworkListener::OnAdLoadFail, "2001", "no fill"));
    } else if (outcome == "playfail") {
        steps.push_back(failure(&AdNetworkListener::OnVideoPlayFail, "3001", "the video could not be played"));
    } else {
        steps.push_back(event(&AdNetworkListener::OnVideoStart));
        // Any outcome text not named above plays as a rewarded video. At 30 ms, start, reward, end
        // and close fall due at about 30, 60, 90 and 120 ms.
        if (outcome != "skip") steps.push_back(event(&AdNetworkListener::OnReward));
        steps.push_back(event(&AdNetworkListener::OnVideoEnd));
        steps.push_back(event(&AdNetworkListener::OnVideoClosed));
    }
    Schedule(std::move(steps));
}

void LocalAdNetwork::Schedule(std::vector<Step> steps) {
    {
        std::lock_guard lock(Lock_);
        auto due = std::chrono::steady_clock::now();
        for (Step& step : steps) {
            // The delay adds up within one call, so its steps arrive one after another. With a
            // delay of 0 they share a due time and Order alone keeps their sequence.
            due += Delay_;
            Queue_.push_back({due, NextOrder_++, std::move(step)});
        }
    }
    Wake_.notify_all();
}

void LocalAdNetwork::Work() {
    std::unique_lock lock(Lock_);
    for (;;) {
        if (Stop_) return;
        if (Queue_.empty()) {
            Wake_.wait(lock);
            continue;
        }
        // The queue is unsorted, since steps of overlapping calls may interleave; the earliest due
        // goes first, and equal times go in the order queued.
        auto first = std::min_element(Queue_.begin(), Queue_.end(), [](const Timed& a, const Timed& b) {
            return a.Due != b.Due ? a.Due < b.Due : a.Order < b.Order;
        });
        if (first->Due > std::chrono::steady_clock::now()) {
            Wake_.wait_until(lock, first->Due);
            continue;
        }
        // The step is moved out and the listeners copied while the lock is held, because other
        // threads may change both containers once it is released.
        Step run = std::move(first->Run);
        Queue_.erase(first);
        std::vector<AdNetworkListener> listeners = Listeners_;
        // Released so that a listener can call back into the network, for instance Show, without
        // deadlock. A listener added meanwhile gets the steps that follow.
        lock.unlock();
        run(listeners);
        lock.lock();
    }
}

}  // namespace platform::services
