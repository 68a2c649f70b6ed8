// One HTTP(S) GET into memory (or streamed into a file) that the caller advances once per frame
// without ever blocking. Server certificates and host names are always checked; only http and
// https are spoken, also on redirects. A server cannot hold a request for ever or fill the memory:
// a dead or crawling server ends it with an error after the named limits, and so does a body
// larger than the size cap. The body's MD5 is worked out as the bytes arrive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::http {

// Giving up on a server that does not take the connection.
inline constexpr long kConnectTimeoutMs = 15000;
// Giving up on a transfer slower than the minimum rate for this long (whole seconds).
inline constexpr long kStallTimeoutMs = 30000;
inline constexpr long kMinBytesPerSecond = 1024;
inline constexpr uint64_t kMaxBodyBytes = uint64_t{256} * 1024 * 1024;
inline constexpr long kMaxRedirects = 10;

struct HttpTimeouts {
    long ConnectMs = kConnectTimeoutMs;
    long StallMs = kStallTimeoutMs;            // the window over which the minimum rate holds
    long MinBytesPerSecond = kMinBytesPerSecond;
    long TotalMs = 0;                          // the whole request, wall clock; 0: no deadline
    uint64_t MaxBodyBytes = kMaxBodyBytes;     // announced or received; more is an error
};

// One field of a multipart form: text, or binary bytes sent as a file part.
struct HttpFormField {
    std::string Name;
    std::vector<uint8_t> Value;
    bool Binary = false;
};

// What a request sends besides its address; the default is a plain GET.
struct HttpSend {
    std::string Method = "GET";
    std::vector<uint8_t> Body;          // raw body (with Method "POST")
    std::vector<std::string> Headers;   // "Name: value"
    std::vector<HttpFormField> Form;    // a multipart form POST when not empty
    bool FormPost = false;              // POST the form even when it has no field
};

// Sets the transfer library up for the process; call once before any thread is started.
// Later calls do nothing.
void HttpGlobalInit();

class HttpGet {
public:
    explicit HttpGet(const std::string& url, HttpTimeouts timeouts = {});
    HttpGet(const std::string& url, HttpSend send, HttpTimeouts timeouts = {});
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    // Writes the body into the file at `path` (created or truncated) instead of memory; call before
    // the first Poll. On failure the partial file is removed. False (the request then fails) when
    // the file cannot be made.
    bool StreamBodyTo(const std::string& path);

    // Moves the transfer on by what is ready now; true once it is done (also on every later call).
    bool Poll();
    bool IsDone() const { return Done_; }
    // Received bytes over the announced length, 0 while the length is unknown, 1 when done.
    float Progress() const { return Progress_; }
    // The response status, 0 before one arrived.
    long Status() const { return Status_; }
    // Empty when the request succeeded; a status of 400 or more reads "HTTP <status>".
    const std::string& Error() const { return Error_; }
    // The body in memory; empty when it was streamed to a file.
    const std::vector<uint8_t>& Body() const { return Body_; }
    std::vector<uint8_t> TakeBody() { return std::move(Body_); }
    // Bytes of body received so far.
    uint64_t Received() const { return Received_; }
    // The MD5 of the whole body as 32 lower-case hex digits, once the request succeeded.
    const std::string& BodyMd5() const { return Md5_; }

private:
    struct Handles;
    void Start(const std::string& url, HttpTimeouts timeouts);
    void Finish(int curlCode);
    void Fail(std::string error);
    static size_t OnData(char* data, size_t size, size_t count, void* self);

    std::unique_ptr<Handles> Handles_;
    HttpSend Send_;
    std::vector<uint8_t> Body_;
    std::string Error_;
    std::string Md5_;
    std::string BodyFile_;
    int BodyFd_ = -1;
    uint64_t Received_ = 0;
    uint64_t MaxBodyBytes_ = kMaxBodyBytes;
    long Status_ = 0;
    float Progress_ = 0.0f;
    bool Done_ = false;
};

}  // namespace platform::http
