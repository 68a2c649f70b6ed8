/*
 * Feeds WebSocketUrl::Parse addresses it must split and addresses it must refuse, the latter with
 * a message. No connection is made.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/net/WebSocket.h"

namespace platform::net {
namespace {

TEST(WebSocketUrlTest, AddressesSplitIntoSchemeHostPortAndTarget) {
    // Port stays text and defaults to 80 for ws and 443 for wss. Host loses its IPv6 brackets, and
    // Target keeps the query, drops the fragment and gains a leading slash, so "?q" becomes "/?q".
    struct Case {
        const char* Text;
        bool Secure;
        const char* Host;
        const char* Port;
        const char* Target;
    } cases[] = {
        {"ws://127.0.0.1:2567/rooms", false, "127.0.0.1", "2567", "/rooms"},
        {"ws://example.org", false, "example.org", "80", "/"},
        {"wss://example.org", true, "example.org", "443", "/"},
        {"wss://example.org:8443/a/b?x=1#frag", true, "example.org", "8443", "/a/b?x=1"},
        {"ws://[::1]:9000/", false, "::1", "9000", "/"},
        {"ws://host?q", false, "host", "80", "/?q"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto url = WebSocketUrl::Parse(c.Text, error);
        // ASSERT ends the test here, before an empty url is dereferenced below.
        ASSERT_TRUE(url.has_value()) << c.Text << ": " << error;
        EXPECT_EQ(url->Secure, c.Secure) << c.Text;
        EXPECT_EQ(url->Host, c.Host) << c.Text;
        EXPECT_EQ(url->Port, c.Port) << c.Text;
        EXPECT_EQ(url->Target, c.Target) << c.Text;
    }
}

TEST(WebSocketUrlTest, AnythingElseIsRefusedWithAReason) {
    for (const char* text : {"", "http://host/", "ws://", "ws://:80/", "ws://host:/", "ws://host:0/", "ws://host:70000/",
                             "ws://host:8x/", "ws://user@host/", "ws://[::1/", "ws://ho st/", "ws://host/a b",
                             "ws://a:b:80/", "ws://[[::1]/", "ws://a]b/", "ws://::1/"}) {
        // Made afresh for each text, so a message from an earlier refusal cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(WebSocketUrl::Parse(text, error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace platform::net
