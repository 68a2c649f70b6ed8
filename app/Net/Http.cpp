/*
 * Runs HTTP requests as coroutines that poll once a frame and hand the outcome to a callback. Get,
 * Post and AsyncPostByJson build a routine and pass it to Start; when no runner is bound, they
 * report the error through the callback before returning. GetURL holds the retry loop behind Get,
 * GetAnyOne and GetMultiURL, whereas the POST routines try once. Outcomes of Get and Post travel
 * in a shared HttpData, which the callback may keep after the routine has ended.
 */
#include "app/Net/Http.h"

#include <fmt/format.h>

#include <type_traits>

#include "app/Debug/Dbg.h"
#include "app/Game/GlobalCoroutine.h"
#include "app/Game/XPlatform.h"
#include "app/Utility/FileHelper.h"

namespace app {
namespace {

using platform::engine::NextFrame;
using platform::engine::Routine;
using platform::http::HttpGet;
using platform::http::HttpSend;

std::string BodyText(const HttpGet& request) { return FileHelper::DecodeUTF8(request.Body()); }

// Gets no int32_t from its callers here: BuildForm sends those as raw bytes and the Post log
// prints a placeholder.
std::string ValueText(const Http::PostValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else {
                return fmt::format("{}", v);
            }
        },
        value);
}

constexpr const char* kNoRunner = "No routine runner is bound for HTTP requests";
constexpr const char* kTimedOut = "Request timed out";

// What the log says of an answer it does not show.
std::string Summary(const HttpGet& request, size_t length) {
    return fmt::format("status {}, {} bytes", request.Status(), length);
}

}  // namespace

bool Http::ShowBodies() {
#ifdef NDEBUG
    // With NDEBUG set, bodies are logged only in the desktop debug mode; otherwise the log gets
    // sizes and counts.
    return XPlatform::isWindowsDebug;
#else
    return true;
#endif
}

// Without a bound GameTime the clock stands at 0, so limits of 0 or more never run out and the
// waits last until the transfer itself ends.
double Http::Now() { return GameTime ? GameTime() : 0.0; }

bool Http::Start(Routine routine) {
    if (!GlobalCoroutine::StartCoroutine) {
        Dbg::LogError(kNoRunner);
        return false;
    }
    GlobalCoroutine::StartCoroutine(std::move(routine));
    return true;
}

void Http::Get(std::string url, Callback callBack, int32_t retryTimes, int32_t timeout) {
    // The url and callback are copied, not moved, into the routine because the lines below still
    // need them when Start fails.
    if (Start(GetRoutine(url, callBack, retryTimes, timeout))) return;
    auto data = std::make_shared<HttpData>();
    data->url = std::move(url);
    data->error = kNoRunner;
    if (callBack) callBack(data);
}

// Takes its parameters by value, as a coroutine must when it outlives the call: references could
// dangle after the first suspension.
Routine Http::GetRoutine(std::string url, Callback callBack, int32_t retryTimes, int32_t timeout) {
    auto data = std::make_shared<HttpData>();
    co_await GlobalCoroutine::StartCoroutine(GetURL(data, std::move(url), timeout, retryTimes));
    if (callBack) callBack(data);
}

void Http::GetAnyOne(std::vector<std::string> urls, Callback callBack, int32_t retryTimes, int32_t timeout) {
    // With no urls there is no answer to deliver, so the callback is not called at all.
    if (urls.empty()) return;
    struct Shared {
        size_t Remaining = 0;
        bool Ended = false;
        Callback Deliver;
    };
    auto shared = std::make_shared<Shared>();
    // Holds the full count before the first Get, because without a runner Get calls the handler at
    // once; counting up inside the loop would make the first failure look like the last.
    shared->Remaining = urls.size();
    shared->Deliver = std::move(callBack);
    // Of three urls, a first failure leaves Remaining at 2 and is dropped; a success next is
    // delivered and sets Ended, so the third answer is ignored. If all fail, the last failure is
    // delivered, since Remaining is then 0.
    auto handle = [shared](const DataPtr& data) {
        shared->Remaining -= 1;
        if (shared->Ended) return;
        if (data->Failed() && shared->Remaining != 0) return;
        shared->Ended = true;
        if (shared->Deliver) shared->Deliver(data);
    };
    for (std::string& url : urls) Get(std::move(url), handle, retryTimes, timeout);
}

Routine Http::GetMultiURL(std::vector<std::string> urls, std::vector<DataPtr> datas, int32_t timeOut,
                          int32_t retryTimes) {
    // Strictly one after another: a url uses up its retries before the next begins. The shorter
    // list sets the end, and a null entry skips its url.
    for (size_t i = 0; i < urls.size() && i < datas.size(); ++i) {
        if (!datas[i] || !GlobalCoroutine::StartCoroutine) continue;
        co_await GlobalCoroutine::StartCoroutine(GetURL(datas[i], urls[i], timeOut, retryTimes));
    }
}

// With timeout 5 and retrytimes 2 there are up to three attempts, with limits of 5, 7 and 9
// seconds.
Routine Http::GetURL(DataPtr data, std::string url, int32_t timeout, int32_t retrytimes) {
    // Each retry waits two seconds longer than the attempt before it.
    for (int32_t left = retrytimes, limit = timeout;; --left, limit += 2) {
        // Each attempt needs a fresh request; storing it in data makes Request follow the attempt
        // now running.
        auto request = std::make_shared<HttpGet>(url, TransferTimeouts);
        data->Request = request;
        // Poll is asked before the clock, so an answer that is ready in the frame the limit passes
        // still counts.
        const double start = Now();
        while (!request->Poll() && !(Now() - start > limit)) co_await NextFrame();
        const bool done = request->IsDone();
        if (done && request->Error().empty()) {
            data->bytes = request->Body();
            data->text = BodyText(*request);
            if (ShowLog)
                Dbg::Log(url + " GetURL Result:" +
                         (ShowBodies() ? data->text : " " + Summary(*request, data->bytes.size())));
            data->url = url;
            // The caller supplies data, which may carry an error from earlier use; success has to
            // remove it.
            data->error.reset();
            co_return;
        }
        // An attempt that ran out of time has no transfer error to quote, so the text is empty.
        const std::string error = done ? request->Error() : std::string();
        if (left > 0) {
            if (ShowLog) {
                Dbg::Log("[Http.GetURL]retry request url " + url + error + " failed. left " + std::to_string(left - 1));
            }
            continue;
        }
        Dbg::Log("[Http.GetURL] request url " + url + error + " failed. ");
        data->text.clear();
        data->url = url;
        data->error = error;
        co_return;
    }
}

std::vector<platform::http::HttpFormField> Http::BuildForm(const PostData& postData) {
    std::vector<platform::http::HttpFormField> form;
    form.reserve(postData.size());
    for (const auto& [name, value] : postData) {
        platform::http::HttpFormField field;
        field.Name = name;
        // Sent as four raw bytes, lowest first: 258 becomes 2, 1, 0, 0. The unsigned copy makes
        // the shifts well defined for negatives, so -1 becomes four bytes of 255.
        if (const int32_t* number = std::get_if<int32_t>(&value)) {
            const auto bits = static_cast<uint32_t>(*number);
            field.Value = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                           static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
            field.Binary = true;
        } else {
            const std::string text = ValueText(value);
            field.Value.assign(text.begin(), text.end());
        }
        form.push_back(std::move(field));
    }
    return form;
}

void Http::Post(std::string url, PostData postData, Callback callBack, int32_t timeout) {
    if (Start(PostRoutine(url, postData, callBack, timeout))) return;
    auto data = std::make_shared<HttpData>();
    data->url = std::move(url);
    data->error = kNoRunner;
    if (callBack) callBack(data);
}

Routine Http::PostRoutine(std::string url, PostData postData, Callback callBack, int32_t timeout) {
    auto data = std::make_shared<HttpData>();
    std::string shown;
    for (const auto& [name, value] : postData) {
        shown += " " + name + "=" + (std::holds_alternative<int32_t>(value) ? "<4 bytes>" : ValueText(value));
    }
    Dbg::Log("Post Data:" + (ShowBodies() ? shown : fmt::format(" {} fields to {}", postData.size(), url)));
    HttpSend send;
    send.Method = "POST";
    send.Form = BuildForm(postData);
    send.FormPost = true;
    // HttpGet carries the POST as well; the HttpSend argument sets the method and form.
    auto request = std::make_shared<HttpGet>(url, std::move(send), TransferTimeouts);
    data->Request = request;
    const double start = Now();
    while (!request->Poll() && !(Now() - start > timeout)) co_await NextFrame();
    if (!request->IsDone()) {
        // A part-answer is no answer: the caller sees the time-out as an error.
        data->error = kTimedOut;
    } else if (request->Error().empty()) {
        data->text = BodyText(*request);
        data->url = url;
    } else {
        data->error = request->Error();
    }
    if (callBack) callBack(data);
}

void Http::AsyncPostByJson(std::string url, std::string jsonBody, JsonCallback requestBack) {
    if (Start(JsonPostRoutine(url, jsonBody, requestBack))) return;
    if (requestBack) requestBack(0, kNoRunner);
}

Routine Http::JsonPostRoutine(std::string url, std::string jsonBody, JsonCallback requestBack) {
    Dbg::Log(url);
    Dbg::Log(ShowBodies() ? jsonBody : fmt::format("{} bytes of JSON", jsonBody.size()));
    HttpSend send;
    send.Method = "POST";
    send.Body.assign(jsonBody.begin(), jsonBody.end());
    send.Headers = {"Accept: application/json", "Content-Type: application/json"};
    // Lives in the coroutine's own frame, as no HttpData hands it out. The wait below has no clock
    // check, so only the transfer's end or its TransferTimeouts finish it.
    HttpGet request(url, std::move(send), TransferTimeouts);
    while (!request.Poll()) co_await NextFrame();
    Dbg::Log("SendWebRequest return");
    if (request.Error().empty()) {
        const std::string text = BodyText(request);
        Dbg::Log("SendWebRequest return 1 " + (ShowBodies() ? text : Summary(request, request.Body().size())));
        // The callback's first argument is 1 with the answer's text or 0 with the error's text;
        // this routine does not test the HTTP status itself.
        if (requestBack) requestBack(1, text);
    } else {
        Dbg::Log("SendWebRequest return 2");
        if (requestBack) requestBack(0, request.Error());
    }
}

}  // namespace app
