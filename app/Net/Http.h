// The HTTP helper the scripts call by name: GET with a time-out and retries, the first good
// answer of several mirrors, a sequential multi-GET, a form POST and a JSON POST. Every request is
// a routine on the routine runner of static code and answers through its callback on the main
// thread. Certificates are checked by the transfer layer; nothing here relaxes that.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/http/HttpGet.h"

namespace app {

// The result of one GET or form POST.
struct HttpData {
    // The last request made for this result.
    std::shared_ptr<platform::http::HttpGet> Request;
    std::string text;
    std::string url;
    // None after a successful GET; the request's error text (empty after a time-out) otherwise.
    std::optional<std::string> error;
    std::vector<uint8_t> bytes;

    bool Failed() const { return text.empty() || error.has_value(); }
};

class Http {
public:
    using DataPtr = std::shared_ptr<HttpData>;
    using Callback = std::function<void(const DataPtr&)>;
    using JsonCallback = std::function<void(int32_t code, const std::string& text)>;
    // A form value: a 32-bit integer goes as 4 little-endian bytes, anything else as its text.
    using PostValue = std::variant<int32_t, int64_t, double, bool, std::string>;
    using PostData = std::vector<std::pair<std::string, PostValue>>;

    static inline bool ShowLog = true;
    // Answers, form data and JSON bodies can hold tokens: they reach the log only with the
    // developer switch (XPlatform.isWindowsDebug) or in a debug build; otherwise the log gets the
    // address, the status and the length.
    static bool ShowBodies();
    // Seconds of scaled game time, bound by the start-up to the engine's clock; the time-outs are
    // measured on it, so they stand still while the time scale is 0.
    static inline std::function<double()> GameTime;
    // The transfer layer's own connect and stall limits (tests shorten them).
    static inline platform::http::HttpTimeouts TransferTimeouts;

    static void Get(std::string url, Callback callBack, int32_t retryTimes = 3, int32_t timeout = 7);
    static void GetAnyOne(std::vector<std::string> urls, Callback callBack, int32_t retryTimes = 3,
                          int32_t timeout = 7);
    // For the caller to run; datas must hold a result for every address.
    static platform::engine::Routine GetMultiURL(std::vector<std::string> urls, std::vector<DataPtr> datas,
                                                 int32_t timeOut, int32_t retryTimes);
    static platform::engine::Routine GetURL(DataPtr data, std::string url, int32_t timeout = 7,
                                            int32_t retrytimes = 1);
    static void Post(std::string url, PostData postData, Callback callBack, int32_t timeout = 60);
    static void AsyncPostByJson(std::string url, std::string jsonBody, JsonCallback requestBack);

    // The form fields of postData, in its order.
    static std::vector<platform::http::HttpFormField> BuildForm(const PostData& postData);

private:
    static platform::engine::Routine GetRoutine(std::string url, Callback callBack, int32_t retryTimes, int32_t timeout);
    static platform::engine::Routine PostRoutine(std::string url, PostData postData, Callback callBack, int32_t timeout);
    static platform::engine::Routine JsonPostRoutine(std::string url, std::string jsonBody, JsonCallback requestBack);
    static double Now();
    // Starts the routine on the runner; false (nothing started) when the runner is not bound.
    static bool Start(platform::engine::Routine routine);
};

}  // namespace app
