// Each request owns a multi handle with its one easy handle, so polling one never advances or
// waits on another.
#include "platform/http/HttpGet.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform::http {

// The library objects behind one request, kept out of the header. The pointers are raw, and
// ~HttpGet frees them in the order the libraries need. ErrorBuffer lives here because curl writes
// into it for as long as the easy handle uses it.
struct HttpGet::Handles {
    CURL* Easy = nullptr;
    CURLM* Multi = nullptr;
    curl_slist* Headers = nullptr;
    curl_mime* Form = nullptr;
    EVP_MD_CTX* Md5 = nullptr;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

// Writes the high half of each byte first, so 0x0F becomes "0f" and the 16 bytes of an MD5 become
// 32 characters.
std::string Hex(const unsigned char* bytes, unsigned length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

std::string TooLarge(uint64_t cap) { return "the body is larger than the limit of " + std::to_string(cap) + " bytes"; }

}  // namespace

// Start calls this too, so a request made without an earlier call still finds the library set up.
void HttpGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Curl calls this from inside curl_multi_perform, so it runs during Poll, with the request passed
// as `self`. The cap is tested before anything is stored or hashed; a body of exactly the cap is
// accepted.
size_t HttpGet::OnData(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpGet*>(self);
    const size_t n = size * count;
    // Returning less than n aborts the transfer; the error set here is the one reported.
    if (request->Received_ + n > request->MaxBodyBytes_) {
        request->Error_ = TooLarge(request->MaxBodyBytes_);
        return 0;
    }
    request->Received_ += n;
    if (request->Handles_->Md5 != nullptr) EVP_DigestUpdate(request->Handles_->Md5, data, n);
    if (request->BodyFd_ < 0) {
        request->Body_.insert(request->Body_.end(), data, data + n);
        return n;
    }
    size_t done = 0;
    // One write may take only part of the data: if 10000 of 16384 bytes go out, the next round
    // sends the remaining 6384. An interrupted call wrote nothing and is simply repeated.
    while (done < n) {
        const ssize_t w = ::write(request->BodyFd_, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            request->Error_ = std::string(w < 0 ? std::strerror(errno) : "short write") + " (write): " + request->BodyFile_;
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    return n;
}

// Switches OnData from memory to a file. A request that already ended, for instance in Start, is
// turned away before any file is created or truncated. If the open fails, BodyFd_ stays negative,
// so Fail does not unlink a file this request never opened.
bool HttpGet::StreamBodyTo(const std::string& path) {
    if (Done_) return false;
    BodyFile_ = path;
    BodyFd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (BodyFd_ < 0) {
        Fail(std::string(std::strerror(errno)) + " (create): " + path);
        return false;
    }
    return true;
}

// Ends the request and drops the partial file. The text is taken by value, so Finish may pass
// Error_ itself. Resetting BodyFd_ keeps the destructor from closing the descriptor and unlinking
// the path a second time.
void HttpGet::Fail(std::string error) {
    Error_ = std::move(error);
    Done_ = true;
    if (BodyFd_ >= 0) {
        ::close(BodyFd_);
        BodyFd_ = -1;
        ::unlink(BodyFile_.c_str());
    }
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
    // Poll returns at once from here on, and the destructor still frees whichever of the two
    // handles was made.
    if (easy == nullptr || multi == nullptr) {
        Error_ = "Could not start an HTTP request";
        Done_ = true;
        return;
    }
    // Curl counts this window in whole seconds, so milliseconds are rounded up: 1500 gives 2 and
    // 30000 gives 30. The minimum of 1 matters because 0 would switch the stall check off; the
    // rate limit below is kept above 0 for the same reason.
    const long stallSeconds = std::max(1L, (timeouts.StallMs + 999) / 1000);
    MaxBodyBytes_ = timeouts.MaxBodyBytes;
    Handles_->Md5 = EVP_MD_CTX_new();
    // Without a digest the request still runs; BodyMd5 then stays empty.
    if (Handles_->Md5 != nullptr && EVP_DigestInit_ex(Handles_->Md5, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(Handles_->Md5);
        Handles_->Md5 = nullptr;
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, Handles_->ErrorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpGet::OnData);
    // Curl keeps this address until the handle is gone, so the object must stay where it is; the
    // deleted copy operations ensure that.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeouts.ConnectMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, timeouts.MinBytesPerSecond));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    if (timeouts.TotalMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeouts.TotalMs);
    // An announced length over the cap ends the request before any byte of the body is taken.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<uint64_t>(MaxBodyBytes_, INT64_MAX)));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Loopback is never sent through a proxy that the environment may name.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // A body is sent at once rather than after a "100 Continue" that servers may never send.
    if (Send_.Method == "POST" || !Send_.Form.empty() || Send_.FormPost) Handles_->Headers = curl_slist_append(Handles_->Headers, "Expect:");
    for (const std::string& header : Send_.Headers) Handles_->Headers = curl_slist_append(Handles_->Headers, header.c_str());
    // Curl does not copy the list, so it stays in Handles_ until the easy handle has been cleaned
    // up.
    if (Handles_->Headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, Handles_->Headers);
    // A form comes before everything else: with a field or FormPost set, Method and Body are not
    // looked at.
    if (!Send_.Form.empty() || Send_.FormPost) {
        Handles_->Form = curl_mime_init(easy);
        for (const HttpFormField& field : Send_.Form) {
            curl_mimepart* part = curl_mime_addpart(Handles_->Form);
            curl_mime_name(part, field.Name.c_str());
            curl_mime_data(part, reinterpret_cast<const char*>(field.Value.data()), field.Value.size());
            // The file name is what makes the receiver see a file part rather than a text field.
            if (field.Binary) {
                curl_mime_filename(part, "file.dat");
                curl_mime_type(part, "application/octet-stream");
            }
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, Handles_->Form);
    } else if (Send_.Method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Curl reads the body from this pointer during the transfer without copying it, so Send_
        // must not change after Start. An empty vector may return null from data(), which would
        // make curl ask a read callback for the body instead.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, Send_.Body.empty() ? "" : reinterpret_cast<const char*>(Send_.Body.data()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Send_.Body.size()));
    } else if (Send_.Method != "GET") {
        // This replaces only the method word of the request; Body is not sent with it.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, Send_.Method.c_str());
    }
    // Adding the handle sends nothing yet. The transfer first moves in Poll, which leaves the
    // caller time to call StreamBodyTo.
    if (curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) != CURLE_OK ||
        curl_multi_add_handle(multi, easy) != CURLM_OK) {
        Error_ = "Could not start an HTTP request for " + url;
        Done_ = true;
    }
}

HttpGet::~HttpGet() {
    // The easy handle must leave the multi handle before either is cleaned up. The form and the
    // header list come after it because the easy handle refers to them.
    if (Handles_->Multi != nullptr && Handles_->Easy != nullptr) curl_multi_remove_handle(Handles_->Multi, Handles_->Easy);
    if (Handles_->Easy != nullptr) curl_easy_cleanup(Handles_->Easy);
    if (Handles_->Multi != nullptr) curl_multi_cleanup(Handles_->Multi);
    if (Handles_->Form != nullptr) curl_mime_free(Handles_->Form);
    if (Handles_->Headers != nullptr) curl_slist_free_all(Handles_->Headers);
    if (Handles_->Md5 != nullptr) EVP_MD_CTX_free(Handles_->Md5);
    if (BodyFd_ >= 0) {
        // Abandoned before it finished: the partial file is not a body.
        ::close(BodyFd_);
        ::unlink(BodyFile_.c_str());
    }
}

// Does one round of curl's work without waiting on a socket. OnData may run several times inside
// the perform call; the message queue then tells whether the transfer ended, and Finish decides
// how.
bool HttpGet::Poll() {
    if (Done_) return true;
    int running = 0;
    CURLMcode mc = curl_multi_perform(Handles_->Multi, &running);
    if (mc != CURLM_OK) {
        Fail(curl_multi_strerror(mc));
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
    // Curl reports -1 while the length is unknown, and Progress_ then keeps its last value. With
    // 256 of 1024 bytes received it becomes 0.25.
    if (length > 0) {
        Progress_ = std::min(1.0f, static_cast<float>(static_cast<double>(Received_) / static_cast<double>(length)));
    }
    return false;
}

// Judges the ended transfer in order: curl's own result, then the status, then the file. Only when
// all of them pass is the request marked done without an error. The status is read first so that
// it is available after a failure too.
void HttpGet::Finish(int curlCode) {
    curl_easy_getinfo(Handles_->Easy, CURLINFO_RESPONSE_CODE, &Status_);
    const auto code = static_cast<CURLcode>(curlCode);
    // Curl refused the length by itself here, so the message is made to match the one from OnData.
    if (code == CURLE_FILESIZE_EXCEEDED) {
        Fail(TooLarge(MaxBodyBytes_));
    } else if (code != CURLE_OK) {
        // A write callback that refused the bytes has said why itself.
        if (code == CURLE_WRITE_ERROR && !Error_.empty()) {
            Fail(Error_);
        } else {
            Fail(Handles_->ErrorBuffer[0] != '\0' ? std::string(Handles_->ErrorBuffer) : curl_easy_strerror(code));
        }
    } else if (Status_ >= 400) {
        // Bytes of the error page that went to memory stay readable through Body(); a streamed
        // file is removed.
        Fail("HTTP " + std::to_string(Status_));
    } else if (BodyFd_ >= 0 && ::fsync(BodyFd_) != 0) {
        Fail(std::string(std::strerror(errno)) + " (flush): " + BodyFile_);
    } else {
        if (BodyFd_ >= 0) {
            const int closed = ::close(BodyFd_);
            // Cleared before the result is checked, because a descriptor must not be closed twice
            // even when close reports an error. Fail therefore skips its own cleanup, and the file
            // is unlinked here.
            BodyFd_ = -1;
            if (closed != 0) {
                // The unlink may overwrite errno, so the reason for the failed close is saved
                // first.
                const int err = errno;
                ::unlink(BodyFile_.c_str());
                Fail(std::string(std::strerror(err)) + " (close): " + BodyFile_);
                return;
            }
        }
        Done_ = true;
        Progress_ = 1.0f;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        // Finalised only on success, so a failed request never shows the digest of a partial body.
        if (Handles_->Md5 != nullptr && EVP_DigestFinal_ex(Handles_->Md5, digest, &length) == 1) Md5_ = Hex(digest, length);
    }
}

}  // namespace platform::http
