// Room addresses come from the scripts and the servers they talk to: parsing any text must never
// crash, and an accepted address must be one the connection can use as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/net/WebSocket.h"

namespace {

bool Blank(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto url = platform::net::WebSocketUrl::Parse(text, error);
    if (!url) {
        if (error.empty()) std::abort();  // every refusal says why
        return 0;
    }
    if (!error.empty()) std::abort();
    if (url->Secure != (text.substr(0, 6) == "wss://")) std::abort();
    if (url->Host.empty()) std::abort();
    for (char c : url->Host)
        if (Blank(c)) std::abort();
    if (url->Port.empty() || url->Port.size() > 5) std::abort();
    long port = 0;
    for (char c : url->Port) {
        if (c < '0' || c > '9') std::abort();
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) std::abort();
    if (url->Target.empty() || url->Target.front() != '/') std::abort();
    for (char c : url->Target)
        if (Blank(c) || c == '#') std::abort();
    // The parts come from the text: parsing what they make gives them again.
    std::string again = (url->Secure ? "wss://" : "ws://");
    again += url->Host.find(':') != std::string::npos ? "[" + url->Host + "]" : url->Host;  // IPv6 in brackets
    again += ":" + url->Port + url->Target;
    std::string againError;
    const auto reparsed = platform::net::WebSocketUrl::Parse(again, againError);
    if (!reparsed || reparsed->Host != url->Host || reparsed->Port != url->Port || reparsed->Target != url->Target ||
        reparsed->Secure != url->Secure)
        std::abort();
    return 0;
}
