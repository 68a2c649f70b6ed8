// Each request owns a multi handle with its one easy handle, so polling one never advances or
// waits on another.
#include "platform/http/HttpGet.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace platform::http {

struct HttpGet::Handles {
    CURL* Easy = nullptr;
    CURLM* Multi = nullptr;
    curl_slist* Headers = nullptr;
    curl_mime* Form = nullptr;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
};

void HttpGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t HttpGet::OnData(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpGet*>(self);
    const size_t n = size * count;
    request->Body_.insert(request->Body_.end(), data, data + n);
    return n;
}

HttpGet::HttpGet(const std::string& url, HttpTimeouts timeouts) : Handles_(std::make_unique<Handles>()) {
    Start(url, timeouts);
}

HttpGet::HttpGet(const std::string& url, HttpSend send, HttpTimeouts timeouts)
    : Handles_(std::make_unique<Handles>()), Send_(std::move(send)) {
    Start(url, timeouts);
}

void HttpGet::Start(const std::string& url, HttpTimeouts timeouts) {
    HttpGlobalInit();
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    Handles_->Easy = easy;
    Handles_->Multi = multi;
    if (easy == nullptr || multi == nullptr) {
        Error_ = "Could not start an HTTP request";
        Done_ = true;
        return;
    }
    const long stallSeconds = std::max(1L, (timeouts.StallMs + 999) / 1000);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, Handles_->ErrorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpGet::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeouts.ConnectMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Loopback is never sent through a proxy that the environment may name.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // A body is sent at once rather than after a "100 Continue" that servers may never send.
    if (Send_.Method == "POST" || !Send_.Form.empty() || Send_.FormPost) Handles_->Headers = curl_slist_append(Handles_->Headers, "Expect:");
    for (const std::string& header : Send_.Headers) Handles_->Headers = curl_slist_append(Handles_->Headers, header.c_str());
    if (Handles_->Headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, Handles_->Headers);
    if (!Send_.Form.empty() || Send_.FormPost) {
        Handles_->Form = curl_mime_init(easy);
        for (const HttpFormField& field : Send_.Form) {
            curl_mimepart* part = curl_mime_addpart(Handles_->Form);
            curl_mime_name(part, field.Name.c_str());
            curl_mime_data(part, reinterpret_cast<const char*>(field.Value.data()), field.Value.size());
            if (field.Binary) {
                curl_mime_filename(part, "file.dat");
                curl_mime_type(part, "application/octet-stream");
            }
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, Handles_->Form);
    } else if (Send_.Method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, Send_.Body.empty() ? "" : reinterpret_cast<const char*>(Send_.Body.data()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Send_.Body.size()));
    } else if (Send_.Method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, Send_.Method.c_str());
    }
    if (curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) != CURLE_OK ||
        curl_multi_add_handle(multi, easy) != CURLM_OK) {
        Error_ = "Could not start an HTTP request for " + url;
        Done_ = true;
    }
}

HttpGet::~HttpGet() {
    if (Handles_->Multi != nullptr && Handles_->Easy != nullptr) curl_multi_remove_handle(Handles_->Multi, Handles_->Easy);
    if (Handles_->Easy != nullptr) curl_easy_cleanup(Handles_->Easy);
    if (Handles_->Multi != nullptr) curl_multi_cleanup(Handles_->Multi);
    if (Handles_->Form != nullptr) curl_mime_free(Handles_->Form);
    if (Handles_->Headers != nullptr) curl_slist_free_all(Handles_->Headers);
}

bool HttpGet::Poll() {
    if (Done_) return true;
    int running = 0;
    CURLMcode mc = curl_multi_perform(Handles_->Multi, &running);
    if (mc != CURLM_OK) {
        Error_ = curl_multi_strerror(mc);
        Done_ = true;
        return true;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Handles_->Multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == Handles_->Easy) {
            Finish(msg->data.result);
            return true;
        }
    }
    curl_off_t length = -1;
    curl_easy_getinfo(Handles_->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0) {
        Progress_ = std::min(1.0f, static_cast<float>(static_cast<double>(Body_.size()) / static_cast<double>(length)));
    }
    return false;
}

void HttpGet::Finish(int curlCode) {
    Done_ = true;
    curl_easy_getinfo(Handles_->Easy, CURLINFO_RESPONSE_CODE, &Status_);
    const auto code = static_cast<CURLcode>(curlCode);
    if (code != CURLE_OK) {
        Error_ = Handles_->ErrorBuffer[0] != '\0' ? std::string(Handles_->ErrorBuffer) : curl_easy_strerror(code);
    } else if (Status_ >= 400) {
        Error_ = "HTTP " + std::to_string(Status_);
    } else {
        Progress_ = 1.0f;
    }
}

}  // namespace platform::http
