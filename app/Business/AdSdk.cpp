/*
 * Connects the game's scripts to the ad network: it configures the network, starts ads on request
 * and reports their progress back as script events. InitSDK loads the parameters, starts the
 * network and subscribes to its callbacks. The show calls pass through AcceptShow, which limits
 * how often and whether an ad may start, and the results come later through the listener.
 * SendEvent moves those results to the main thread, where m_BackInfo is filled before the scripts
 * hear of the event. The state is static and shared by all of these calls.
 */
#include "app/Business/AdSdk.h"

#include <ctime>
#include <exception>
#include <map>

#include "app/Business/ServiceSettings.h"
#include "app/Debug/Dbg.h"
#include "app/Game/XPlatform.h"
#include "app/Resource/XResource.h"
#include "app/TS/JSEventChannel.h"
#include "app/Utility/Loom.h"

namespace app {

using platform::services::AdNetworkListener;
using platform::services::LocalAdNetwork;

namespace {

// localtime_r fills a local struct instead of the shared one that localtime uses, so threads that
// log at the same time do not disturb each other. The formatted text has 19 characters and fits
// the buffer.
std::string LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void TraceCallback(const char* name, const std::string& placementId, const std::string& info) {
    Dbg::Log("[{0}]<AdSdk>{1} for placementId:{2}, callbackInfo:{3}", LocalTime(), name, placementId, info);
}

void TraceFailure(const char* name, const std::string& placementId, const std::string& code, const std::string& message,
                  const std::string& info) {
    Dbg::LogError("[{0}]<AdSdk>{1} for placementId:{2}, errorCode:{3}, errorMsg:{4}, callbackInfo:{5}", LocalTime(),
                  name, placementId, code, message, info);
}

// Packs one callback's data into a shared record that can outlive the callback, since SendEvent's
// queued call reads it later. The error fields stay empty for callbacks that are not failures.
std::shared_ptr<const AdBackInfo> Record(AdCode code, const std::string& placementId, const std::string& info,
                                         const std::string& errCode = "", const std::string& errMsg = "") {
    auto record = std::make_shared<AdBackInfo>();
    record->adCode = code;
    record->adPlacementId = placementId;
    record->adErrCode = errCode;
    record->adErrMsg = errMsg;
    record->callbackInfo = info;
    return record;
}

}  // namespace

void AdSdk::Trace(const std::string& message) { Dbg::Log("[{0}]<AdSdk> {1} ", LocalTime(), message); }
void AdSdk::TraceError(const std::string& message) { Dbg::LogError("[{0}]<AdSdk> {1} ", LocalTime(), message); }

// Built on first use, so a network handed to UseNetwork before that is taken instead of one made
// from the settings.
LocalAdNetwork& AdSdk::Network() {
    if (!Network_) Network_ = std::make_unique<LocalAdNetwork>(ServiceSettings::Section("ads"));
    return *Network_;
}

// Replacing the pointer destroys the old network, so a reference taken earlier from Network() must
// not be used after this. The rest of the state is reset with it: Subscribed_ must be false so
// that the next InitSDK attaches the listener to the new network. After a null argument, Network()
// builds one from the settings again.
void AdSdk::UseNetwork(std::unique_ptr<LocalAdNetwork> network) {
    Network_ = std::move(network);
    Subscribed_ = false;
    Inited = false;
    m_isAdShow = false;
    m_adParams = {};
    m_BackInfo = {};
    LastShowTime = 0;
}

// Without a Loom the clock reads 0.
double AdSdk::Now() {
    Loom* loom = Loom::ins();
    return loom ? loom->FrameClock() : 0;
}

// Failures inside are thrown and end in the catch, which only logs, so callers see no exception
// and have to look at Inited. After a failure Inited keeps its earlier value.
void AdSdk::InitSDK() {
    try {
        // Every platform other than iOS, desktop included, uses the Android configuration.
        const char* path = XPlatform::Platform == EPlatform::Ios ? IosConfigPath : AndroidConfigPath;
        const std::string text = XResource::LoadUTF8Txt(path);
        if (text.empty()) throw std::runtime_error(std::string("no advertising configuration in ") + path);
        std::string error;
        std::optional<AdParamsDeploy> params = AdParamsDeploy::LoadParams(text, error);
        if (!params) throw std::runtime_error(error);
        // Replaced only after the whole text has been read, so a bad configuration leaves the
        // earlier parameters in place.
        m_adParams = std::move(*params);
        InitFB();
        LocalAdNetwork& network = Network();
        // The channel names are handed over before Init, and empty ones are not set at all.
        if (!m_adParams.Channel.empty()) network.SetChannel(m_adParams.Channel);
        if (!m_adParams.SubChannel.empty()) network.SetSubChannel(m_adParams.SubChannel);
        network.Init(m_adParams.AppId, m_adParams.AppKey);
        if (!network.IsDebug()) UpLoadDeviceId();
        Trace("InitSDK finished!");
        // Once per process: a second start-up must not make every callback count twice.
        Subscribe();
        Inited = true;
    } catch (const std::exception& e) {
        TraceError(std::string("AdSdk init failed with:") + e.what());
    }
}

void AdSdk::SendEvent(const char* eventName, std::shared_ptr<const AdBackInfo> record) {
    m_isAdShow = false;
    Trace(std::string(eventName) + " set adShow false");
    // eventName is captured as a bare pointer and read later, so callers must pass a string
    // literal or other text that lasts. The record is stored in the same queued call that
    // dispatches the event, so a script handling it finds the matching data in m_BackInfo. A null
    // record leaves the previous one there.
    Loom::QueueOnMainThread(
        [eventName, record](const std::any&) {
            if (record) m_BackInfo = *record;
            JSEventChannel::DispatchJSEvent(eventName);
        },
        {});
}

// Attaches one listener whose callbacks log first and then, where scripts need to know, call
// SendEvent. Loads and clicks are only logged.
void AdSdk::Subscribe() {
    if (Subscribed_) return;
    Subscribed_ = true;
    AdNetworkListener l;
    l.OnAdLoad = [](const std::string& id, const std::string& info) { TraceCallback("onAdLoad", id, info); };
    l.OnAdLoadFail = [](const std::string& id, const std::string& code, const std::string& msg, const std::string& info) {
        TraceFailure("onAdLoadFail", id, code, msg, info);
        m_isAdShow = false;
        Trace("onAdLoadFail set adShow false");
        SendEvent("AdSdk_onAd_LoadFail", Record(AdCode::Failed, id, info, code, msg));
    };
    l.OnVideoStart = [](const std::string& id, const std::string& info) {
        TraceCallback("onAdVideoStartEvent", id, info);
        SendEvent("AdSdk_onAd_VideoStart", Record(AdCode::Start, id, info));
    };
    l.OnVideoEnd = [](const std::string& id, const std::string& info) {
        TraceCallback("onAdVideoEndEvent", id, info);
        // Sends no record, so scripts handling this event still find the one from the event before
        // it.
        SendEvent("AdSdk_onAd_VideoEnd", nullptr);
    };
    l.OnVideoPlayFail = [](const std::string& id, const std::string& code, const std::string& msg,
                           const std::string& info) {
        TraceFailure("onAdVideoPlayFail", id, code, msg, info);
        SendEvent("AdSdk_onAd_VideoPlayFail", Record(AdCode::Failed, id, info, code, msg));
    };
    l.OnClick = [](const std::string& id, const std::string& info) { TraceCallback("onAdClick", id, info); };
    l.OnReward = [](const std::string& id, const std::string& info) {
        TraceCallback("onReward", id, info);
        SendEvent("AdSdk_onAd_Reward", Record(AdCode::CanReward, id, info));
    };
    l.OnVideoClosed = [](const std::string& id, const std::string& info) {
        TraceCallback("onAdVideoClosedEvent", id, info);
        SendEvent("AdSdk_onAd_VideoClosedEvent", Record(AdCode::Close, id, info));
        m_isAdShow = false;
        Trace("onAdVideoClosedEvent set adShow false");
    };
    Network().AddListener(std::move(l));
}

// Returns 1 when the ad may start, -1 when the last accepted request is less than REQUEST_CD ago
// and -2 when an ad is marked as showing. The time is checked first, so a quick repeat gets -1
// without a log line even while an ad is showing.
int32_t AdSdk::AcceptShow(const char* what) {
    const double now = Now();
    if (now - LastShowTime < REQUEST_CD) return -1;
    if (m_isAdShow) {
        TraceError("Advertisements cannot be played overlapping!");
        return -2;
    }
    m_isAdShow = true;
    Trace(std::string(what) + " set adShow true");
    // Set only on acceptance, so refused requests do not prolong the wait.
    LastShowTime = now;
    return 1;
}

int32_t AdSdk::showAutoAd(const std::string& placementId) {
    if (int32_t refused = AcceptShow("showAutoAd"); refused != 1) return refused;
    Trace("showAutoAd placementId:" + placementId);
    Network().Show(placementId);
    // Means that the request was passed on, not that an ad played; a failure arrives later through
    // the listener.
    return 1;
}

int32_t AdSdk::showAutoAdByScene(const std::string& placementId, const std::string& sceneId) {
    if (int32_t refused = AcceptShow("showAutoAdByScene"); refused != 1) return refused;
    LocalAdNetwork& network = Network();
    // The scene reaches the network twice: as an entry reported before the show, and as the
    // Scenario value sent with the show itself.
    network.EntryScenario(placementId, sceneId);
    std::map<std::string, std::string> extra{{"Scenario", sceneId}};
    Trace("showAutoAdByScene placementId:" + placementId + " extra:{Scenario:" + sceneId + "}");
    network.Show(placementId, std::move(extra));
    return 1;
}

bool AdSdk::IsAdReady(const std::string& placementId) { return Network().IsReady(placementId); }

void AdSdk::setAutoLoadExtra(const std::string& userKey, const std::string& extraData) {
    LocalAdNetwork& network = Network();
    // The ids come from the loaded configuration, so before a successful InitSDK the list is empty
    // and no placement receives the extras.
    const std::vector<std::string> ids = m_adParams.PlacementIds();
    for (const std::string& id : ids) {
        network.SetLocalExtra(id, {{"UserId", userKey}, {"UserExtraData", extraData}});
        Trace("call setAutoLoadExtra placementId:" + id + " userKey:" + userKey + " extraData:" + extraData);
    }
    // Registered after the loop, so each placement has its user data before automatic loading is
    // asked for.
    network.RegisterAutoLoad(ids);
}

void AdSdk::InitFB() {}

// Uploads nothing itself: it asks the network to deny "gaid". InitSDK calls it only when debug
// mode is off.
void AdSdk::UpLoadDeviceId() { Network().DenyUploadDeviceInfo("gaid"); }

bool AdSdk::IsDebug() { return Network().IsDebug(); }

// InitSDK reads this mode once to decide on the deny request, so switching debug on afterwards
// does not take that request back.
void AdSdk::SetDebug(bool bDebug) { Network().SetDebug(bDebug); }

void AdSdk::ShowDebuggerUI() {
    if (!IsDebug()) {
        Trace("ShowDebuggerUI: wait for the ad SDK to finish its initialisation, with the debug log on");
        return;
    }
    Trace("ShowDebuggerUI: the local ad network has no debugger screen");
}

int32_t AdSdk::RuntimePlatform() { return static_cast<int32_t>(XPlatform::Platform); }

// The location is only logged; initialisation runs whatever its value, and a repeated call does
// not add a second listener.
void AdSdk::didGetUserLocation(int32_t location) {
    Dbg::Log("Developer callback didGetUserLocation(): " + std::to_string(location));
    // The local network knows no regions and asks for no consent.
    InitSDK();
}

}  // namespace app
