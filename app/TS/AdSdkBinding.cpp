// AdSdk for the scripts: the show requests, the ready test and the record of the event being
// dispatched (m_BackInfo, a fresh object on each read).
#include <nlohmann/json.hpp>

#include "app/Business/AdSdk.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::JsonText;
using platform::js::NativeCall;
using platform::js::ScriptValue;

namespace {

// Writes the current record as one line of JSON, which the script side receives as an object.
// Changing that object in a script does not change AdSdk::m_BackInfo.
ScriptValue BackInfo() {
    const AdBackInfo& i = AdSdk::m_BackInfo;
    // adCode goes out as its number, so that scripts can compare it with the AdCode constants. The
    // replace handler matters for text that is not valid UTF-8: dump would throw on it by default,
    // while here the bad bytes become the replacement character.
    return JsonText{nlohmann::ordered_json{{"adCode", static_cast<int32_t>(i.adCode)},
                                           {"adPlacementId", i.adPlacementId},
                                           {"adSceneId", i.adSceneId},
                                           {"adErrCode", i.adErrCode},
                                           {"adErrMsg", i.adErrMsg},
                                           {"adDetailJson", i.adDetailJson},
                                           {"callbackInfo", i.callbackInfo}}
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

}  // namespace

// Most entries hand over the AdSdk function itself. The two properties run their lambda on each
// read instead, so m_isAdShow gives the same answer as calling IsAdShowing at that moment.
ClassBinding AdSdkBinding() {
    ClassBinding b("AdSdk");
    b.Function("InitSDK", &AdSdk::InitSDK)
        .Function("showAutoAd", &AdSdk::showAutoAd)
        .Function("showAutoAdByScene", &AdSdk::showAutoAdByScene)
        .Function("IsAdReady", &AdSdk::IsAdReady)
        .Function("IsAdShowing", &AdSdk::IsAdShowing)
        .Function("setAutoLoadExtra", &AdSdk::setAutoLoadExtra)
        .Function("InitFB", &AdSdk::InitFB)
        .Function("UpLoadDeviceId", &AdSdk::UpLoadDeviceId)
        .Function("IsDebug", &AdSdk::IsDebug)
        .Function("SetDebug", &AdSdk::SetDebug)
        .Function("ShowDebuggerUI", &AdSdk::ShowDebuggerUI)
        .Function("RuntimePlatform", &AdSdk::RuntimePlatform)
        .Function("didGetUserLocation", &AdSdk::didGetUserLocation)
        .Property("m_BackInfo", [](NativeCall&) { return BackInfo(); })
        .Property("m_isAdShow", [](NativeCall&) { return ScriptValue(AdSdk::IsAdShowing()); })
        .ReadOnlyField("Inited", AdSdk::Inited)
        .Constant("REQUEST_CD", ScriptValue(AdSdk::REQUEST_CD));
    return b;
}

// These numbers are written out by hand and must stay equal to the values of the native enum that
// BackInfo casts to int32_t.
ClassBinding AdCodeBinding() {
    ClassBinding b("AdCode");
    b.Constant("Close", ScriptValue(0)).Constant("CanReward", ScriptValue(1)).Constant("Failed", ScriptValue(2));
    b.Constant("Start", ScriptValue(3));
    return b;
}

}  // namespace app
