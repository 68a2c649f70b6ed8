/*
 * Splits a WebSocket address into scheme, host, port and target in one pass from left to right,
 * working on views into the caller's text and copying only what goes into the result. The
 * authority is cut off first, then divided into host and port, and the pieces are checked after
 * the split, so some malformed hosts are let through early and caught by the later character loop.
 * The first failed check writes the reason to error and ends the parse; on success error is left
 * untouched.
 */
#include "platform/net/WebSocket.h"

#include <cctype>

namespace platform::net {

namespace {

// The five-digit limit keeps std::stoi in Parse from overflowing and throwing: the largest value
// that gets there is 99999, which the range test then rejects.
bool IsDigits(std::string_view s) {
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::optional<WebSocketUrl> WebSocketUrl::Parse(std::string_view text, std::string& error) {
    WebSocketUrl url;
    std::string_view rest;
    if (text.substr(0, 5) == "ws://") {
        rest = text.substr(5);
    } else if (text.substr(0, 6) == "wss://") {
        url.Secure = true;
        rest = text.substr(6);
    } else {
        error = "not a WebSocket address (ws:// or wss://): " + std::string(text);
        return std::nullopt;
    }
    const size_t pathAt = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathAt);
    if (pathAt != std::string_view::npos) {
        std::string_view target = rest.substr(pathAt);
        target = target.substr(0, target.find('#'));
        // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "/" + std::string.
        url.Target.clear();
        if (target.front() != '/') url.Target.push_back('/');
        url.Target.append(target);
    } else {
        url.Target = "/";
    }
    // Tested on the authority alone, so an @ in the path is accepted.
    if (authority.find('@') != std::string_view::npos) {
        error = "a WebSocket address with user information is not supported: " + std::string(text);
        return std::nullopt;
    }
    std::string_view port;
    const bool bracketed = !authority.empty() && authority.front() == '[';
    if (bracketed) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            error = "unclosed [ in the host of " + std::string(text);
            return std::nullopt;
        }
        url.Host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "unexpected text after the host of " + std::string(text);
                return std::nullopt;
            }
            port = after.substr(1);
            if (port.empty()) port = "-";
        }
    } else {
        // The last colon splits, so "a:b:80" gives the host "a:b", which the loop below refuses.
        const size_t colon = authority.rfind(':');
        url.Host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            if (port.empty()) port = "-";
        }
    }
    if (url.Host.empty()) {
        error = "no host in " + std::string(text);
        return std::nullopt;
    }
    for (char c : url.Host) {
        if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) {
            error = "a blank or control character in the host of " + std::string(text);
            return std::nullopt;
        }
        // Brackets belong around an IPv6 address only, and a colon inside one: "a:b:80" or
        // "[[x]" name no host.
        if (c == '[' || c == ']' || (c == ':' && !bracketed)) {
            error = "a bracket or colon out of place in the host of " + std::string(text);
            return std::nullopt;
        }
    }
    if (port.empty()) {
        url.Port = url.Secure ? "443" : "80";
    } else if (IsDigits(port) && std::stoi(std::string(port)) >= 1 && std::stoi(std::string(port)) <= 65535) {
        url.Port = std::string(port);
    } else {
        error = "bad port in " + std::string(text);
        return std::nullopt;
    }
    for (char c : url.Target) {
        if (std::iscntrl(static_cast<unsigned char>(c)) || c == ' ') {
            error = "a blank or control character in the path of " + std::string(text);
            return std::nullopt;
        }
    }
    return url;
}

}  // namespace platform::net
