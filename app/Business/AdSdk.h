// Rewarded video adverts for the scripts, over the ad network (here the local stand-in whose
// behaviour the "ads" service settings give). The network's callbacks arrive on its own thread;
// each becomes a named event for the scripts on the main thread, carrying its own record, which
// is published in m_BackInfo just before that event is dispatched.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/Business/AdParamsDeploy.h"
#include "platform/services/LocalAdNetwork.h"

namespace app {

enum class AdCode : int32_t { Close = 0, CanReward = 1, Failed = 2, Start = 3 };

struct AdBackInfo {
    AdCode adCode = AdCode::Close;
    std::string adPlacementId;
    std::string adSceneId;  // not filled
    std::string adErrCode;
    std::string adErrMsg;
    std::string adDetailJson;  // not filled
    std::string callbackInfo;
};

class AdSdk {
public:
    static constexpr float REQUEST_CD = 5;
    static constexpr const char* AndroidConfigPath = "JsonCfg/adcfg_android.json";
    static constexpr const char* IosConfigPath = "JsonCfg/adcfg_ios.json";

    // Set from a show request until the network's first callback with an event.
    static inline std::atomic<bool> m_isAdShow{false};
    static inline AdParamsDeploy m_adParams;
    // The record of the event being dispatched (main thread).
    static inline AdBackInfo m_BackInfo;
    static inline bool Inited = false;
    // Engine time of the last accepted show request.
    static inline double LastShowTime = 0;

    static void InitSDK();
    // 1 requested; -1 within REQUEST_CD of the last accepted request; -2 an advert is showing.
    static int32_t showAutoAd(const std::string& placementId);
    static int32_t showAutoAdByScene(const std::string& placementId, const std::string& sceneId);
    static bool IsAdReady(const std::string& placementId);
    static bool IsAdShowing() { return m_isAdShow.load(); }
    static void setAutoLoadExtra(const std::string& userKey, const std::string& extraData);
    // The social network exists only on the phones: nothing happens here.
    static void InitFB();
    static void UpLoadDeviceId();
    static bool IsDebug();
    static void SetDebug(bool bDebug);
    static void ShowDebuggerUI();
    static int32_t RuntimePlatform();
    static void didGetUserLocation(int32_t location);

    // The network, made from the settings on first use.
    static platform::services::LocalAdNetwork& Network();
    // Replaces the network and forgets the subscription and the start-up state (tests).
    static void UseNetwork(std::unique_ptr<platform::services::LocalAdNetwork> network);

private:
    static void Trace(const std::string& message);
    static void TraceError(const std::string& message);
    static void Subscribe();
    static void SendEvent(const char* eventName, std::shared_ptr<const AdBackInfo> record);
    static double Now();
    // 1 and the request recorded, or the refusal's code.
    static int32_t AcceptShow(const char* what);

    static inline std::unique_ptr<platform::services::LocalAdNetwork> Network_;
    static inline bool Subscribed_ = false;
};

}  // namespace app
