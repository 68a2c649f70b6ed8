// A stand-in rewarded-video ad network for machines without one: placements load and play by a
// script of outcomes from settings, and every callback comes from the network's own worker thread
// after a delay, as a real network's do. Without settings nothing is ever ready and every show
// fails to load with the reason "not available".
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::services {

// Each field may be empty. Called on the network's worker thread.
struct AdNetworkListener {
    using Event = std::function<void(const std::string& placementId, const std::string& callbackInfo)>;
    using Failure = std::function<void(const std::string& placementId, const std::string& errorCode,
                                       const std::string& errorMessage, const std::string& callbackInfo)>;
    Event OnAdLoad;
    Failure OnAdLoadFail;
    Event OnVideoStart;
    Event OnVideoEnd;
    Failure OnVideoPlayFail;
    Event OnClick;
    Event OnReward;
    Event OnVideoClosed;
};

class LocalAdNetwork {
public:
    // settings: {"DelayMs": 30, "Placements": {"<id>": {"Ready": true, "Outcomes": ["reward", ...]}}}.
    // An outcome is "reward" (start, reward, end, close), "skip" (start, end, close: no reward),
    // "loadfail", "playfail" or "silent" (no callback at all); a placement plays its outcomes in
    // turn and then repeats the last.
    // Null settings: not available.
    explicit LocalAdNetwork(const nlohmann::json& settings);
    // Stops the worker; callbacks not yet delivered are dropped.
    ~LocalAdNetwork();
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    bool Available() const { return Available_; }

    void Init(const std::string& appId, const std::string& appKey);
    bool Initialized() const;
    void SetChannel(const std::string& channel);
    void SetSubChannel(const std::string& subChannel);
    const std::string& Channel() const { return Channel_; }
    const std::string& SubChannel() const { return SubChannel_; }
    void DenyUploadDeviceInfo(const std::string& item);
    bool DeviceInfoDenied(const std::string& item) const;
    void SetDebug(bool debug) { Debug_ = debug; }
    bool IsDebug() const { return Debug_; }

    // Every listener added gets every callback, as networks do.
    void AddListener(AdNetworkListener listener);
    size_t ListenerCount() const;

    void SetLocalExtra(const std::string& placementId, std::map<std::string, std::string> extra);
    std::map<std::string, std::string> LocalExtra(const std::string& placementId) const;
    void EntryScenario(const std::string& placementId, const std::string& sceneId);
    void RegisterAutoLoad(const std::vector<std::string>& placementIds);
    bool IsReady(const std::string& placementId) const;
    // Plays the placement's next outcome; the callbacks follow on the worker thread.
    void Show(const std::string& placementId, std::map<std::string, std::string> extra = {});
    // How many shows were asked for, for tests and the debug overlay.
    int ShowCount() const;

private:
    struct Placement {
        bool Ready = false;
        std::vector<std::string> Outcomes;
        size_t Next = 0;
    };
    using Step = std::function<void(const std::vector<AdNetworkListener>&)>;

    void Schedule(std::vector<Step> steps);
    void Work();
    std::string CallbackInfo(const std::string& placementId) const;

    bool Available_ = false;
    bool Debug_ = false;
    std::string Channel_;
    std::string SubChannel_;
    std::chrono::milliseconds Delay_{30};

    mutable std::mutex Lock_;
    std::condition_variable Wake_;
    bool Initialized_ = false;
    std::vector<std::string> DeniedItems_;
    std::vector<AdNetworkListener> Listeners_;
    std::map<std::string, Placement> Placements_;
    std::map<std::string, std::map<std::string, std::string>> Extras_;
    int Shows_ = 0;
    struct Timed {
        std::chrono::steady_clock::time_point Due;
        uint64_t Order;
        Step Run;
    };
    std::vector<Timed> Queue_;
    uint64_t NextOrder_ = 0;
    bool Stop_ = false;
    std::thread Worker_;
};

}  // namespace platform::services
