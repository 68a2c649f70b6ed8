// Requests against the in-process loopback server, polled the way the frame loop polls them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/HttpGet.h"
#include "tests/platform/http/LoopbackServer.h"

namespace platform::http {
namespace {

using testing_support::LoopbackServer;

// Polls like a frame loop (one poll per 2 ms "frame") until done or the deadline passes.
std::vector<float> RunFrames(HttpGet& request, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    std::vector<float> progress;
    auto until = std::chrono::steady_clock::now() + deadline;
    // Poll comes first, so a finished request ends the loop without another sleep and its final
    // progress is not in the list. Passing the deadline only ends the loop and not the request, so
    // callers check IsDone afterwards.
    while (!request.Poll() && std::chrono::steady_clock::now() < until) {
        progress.push_back(request.Progress());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return progress;
}

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(HttpGet, DeliversTheBodyWithProgressOnTheWay) {
    LoopbackServer server;
    std::string body(4000, 'x');
    // The route gives status, body, bytes per piece and the pause between pieces in milliseconds.
    // 4000 bytes go out in four pieces 60 ms apart, which leaves many 2 ms polls in between to see
    // partial progress.
    server.Add("/file.bin", {200, body, 1000, 60});
    HttpGet request(server.Url("/file.bin"));
    std::vector<float> progress = RunFrames(request);
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(request.Error(), "");
    EXPECT_EQ(request.Status(), 200);
    EXPECT_EQ(Text(request.Body()), body);
    EXPECT_EQ(request.Progress(), 1.0f);
    bool partial = false;
    for (size_t i = 0; i < progress.size(); ++i) {
        if (i > 0) {
            // Progress may stand still between two polls but must not fall back.
            EXPECT_GE(progress[i], progress[i - 1]);
        }
        partial = partial || (progress[i] > 0.0f && progress[i] < 1.0f);
    }
    // Without this, a request that jumped straight from 0 to 1 would pass the checks above.
    EXPECT_TRUE(partial);
}

TEST(HttpGet, ProgressStaysZeroWhileTheLengthIsUnknown) {
    LoopbackServer server;
    LoopbackServer::Route route{200, std::string(3000, 'y'), 1000, 40};
    // With no announced length there is no total to divide by, so progress stays at 0 even as
    // pieces come in.
    route.SendLength = false;
    server.Add("/open", route);
    HttpGet request(server.Url("/open"));
    for (float p : RunFrames(request)) EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(request.Error(), "");
    EXPECT_EQ(request.Body().size(), 3000u);
}

TEST(HttpGet, ErrorStatusesAreErrors) {
    LoopbackServer server;
    server.Add("/gone", {410, "gone"});
    // "/missing" was never added to the server, which answers such paths with 404. "/gone" shows
    // that a status with a body of its own is an error as well.
    const std::vector<std::pair<std::string, std::string>> cases = {{"/missing", "HTTP 404"}, {"/gone", "HTTP 410"}};
    for (const auto& [path, error] : cases) {
        HttpGet request(server.Url(path));
        RunFrames(request);
        ASSERT_TRUE(request.IsDone());
        EXPECT_EQ(request.Error(), error);
    }
}

TEST(HttpGet, OnlyHttpAndHttpsAreSpoken) {
    // The refusal must come through the normal end of a request, with IsDone true and an error
    // text. The empty body shows that nothing was read from the local file.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "no url at all"}) {
        HttpGet request(url);
        RunFrames(request);
        ASSERT_TRUE(request.IsDone()) << url;
        EXPECT_NE(request.Error(), "") << url;
        EXPECT_TRUE(request.Body().empty()) << url;
    }
}

TEST(HttpGet, AClosedPortIsAnError) {
    int port = 0;
    {
        LoopbackServer server;  // take a free port, then let it go
        // With an empty path the URL is just the base address, so cutting off the fixed prefix
        // leaves only the port digits.
        port = std::stoi(server.Url("").substr(std::string("http://127.0.0.1:").size()));
    }
    // The server was destroyed at the end of the block above, so nothing listens on this port any
    // more.
    HttpGet request("http://127.0.0.1:" + std::to_string(port) + "/x");
    RunFrames(request);
    ASSERT_TRUE(request.IsDone());
    EXPECT_NE(request.Error(), "");
}

TEST(HttpGet, ASilentServerEndsInAnErrorAfterTheStallTimeout) {
    LoopbackServer server;
    LoopbackServer::Route route;
    route.Silent = true;
    server.Add("/silent", route);
    HttpGet request(server.Url("/silent"), HttpTimeouts{1000, 1000});
    // Eight seconds leave ample room beyond the one-second limits, so a request that is done by
    // then was ended by its own timeout and not by this loop.
    RunFrames(request, std::chrono::seconds(8));
    ASSERT_TRUE(request.IsDone());
    EXPECT_NE(request.Error(), "");
}

// The digest belongs to exactly this sentence, so the two constants have to change together.
constexpr const char* kFox = "The quick brown fox jumps over the lazy dog";
constexpr const char* kFoxMd5 = "9e107d9d372bb6826bd81d3542a419d6";

TEST(HttpGet, TheBodysMd5IsWorkedOutAsItArrives) {
    LoopbackServer server;
    // The 43 characters are sent as six pieces of 7 and one of 1, so the digest has to be carried
    // on from piece to piece.
    server.Add("/fox", {200, kFox, 7, 5});
    HttpGet request(server.Url("/fox"));
    RunFrames(request);
    ASSERT_EQ(request.Error(), "");
    EXPECT_EQ(request.BodyMd5(), kFoxMd5);
    EXPECT_EQ(request.Received(), std::string(kFox).size());
}

// A body over the cap fails the request, announced or not, and never more than the cap is kept.
TEST(HttpGet, ABodyLargerThanTheCapFailsTheRequest) {
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with Content-Length" : "without Content-Length");
        LoopbackServer server;
        // 1 << 20 is 1048576 bytes, sixteen times the cap set below.
        LoopbackServer::Route route{200, std::string(1 << 20, 'z'), 16384, 0};
        // With a length header the excess is known before the body arrives; without one it shows
        // only while bytes are being counted.
        route.SendLength = announced;
        server.Add("/big", route);
        HttpTimeouts limits;
        limits.MaxBodyBytes = 64 * 1024;
        HttpGet request(server.Url("/big"), limits);
        RunFrames(request);
        ASSERT_TRUE(request.IsDone());
        EXPECT_EQ(request.Error(), "the body is larger than the limit of 65536 bytes");
        EXPECT_LE(request.Received(), limits.MaxBodyBytes);
        EXPECT_LE(request.Body().size(), limits.MaxBodyBytes);
        // A failed request gives no digest, so that of a cut-off body cannot be taken for the real
        // one.
        EXPECT_EQ(request.BodyMd5(), "");
    }
}

// A server that trickles (2 bytes a second) or one that sends fast enough but never
// ends cannot hold a request: the minimum rate and the total deadline end it.
TEST(HttpGet, ACrawlingOrEndlessServerIsCutOff) {
    struct Case {
        const char* Name;
        LoopbackServer::Route Route;
        HttpTimeouts Limits;
    };
    // Each case sets just one limit and keeps the defaults for the others.
    HttpTimeouts rate;
    rate.StallMs = 1000;
    HttpTimeouts deadline;
    deadline.TotalMs = 800;
    // Left alone, the first body would need 400 / 2 = 200 seconds. The second has 4194304 bytes in
    // 512 pieces 20 ms apart, about 10 seconds, and never pauses long enough to look stalled.
    const Case cases[] = {
        {"trickle", {200, std::string(400, 't'), 2, 1000}, rate},
        {"endless", {200, std::string(1 << 22, 'e'), 8192, 20}, deadline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LoopbackServer server;
        server.Add("/slow", c.Route);
        const auto t0 = std::chrono::steady_clock::now();
        HttpGet request(server.Url("/slow"), c.Limits);
        RunFrames(request, std::chrono::seconds(8));
        ASSERT_TRUE(request.IsDone());
        EXPECT_NE(request.Error(), "");
        // Less than the 8 seconds that RunFrames waits, so passing means the request ended itself.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(6));
        EXPECT_LT(request.Received(), c.Route.Body.size());
    }
}

TEST(HttpGet, ABodyStreamedToAFileStaysOutOfMemory) {
    const std::string path = ::testing::TempDir() + "/http_stream_body";
    LoopbackServer server;
    server.Add("/fox", {200, kFox, 5, 2});
    {
        HttpGet request(server.Url("/fox"));
        // Has to be called before the first poll, so that the body goes to the file from its first
        // byte.
        ASSERT_TRUE(request.StreamBodyTo(path));
        RunFrames(request);
        ASSERT_EQ(request.Error(), "");
        // The body goes to the file instead of the buffer, while the digest is still worked out on
        // the way.
        EXPECT_TRUE(request.Body().empty());
        EXPECT_EQ(request.BodyMd5(), kFoxMd5);
        // Read while the request still exists, so the file must be complete as soon as the request
        // is done and not only once it is destroyed.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), kFox);
    }
    // A failed request leaves no partial file behind.
    server.Add("/big", {200, std::string(100000, 'b'), 0, 0});
    HttpTimeouts limits;
    limits.MaxBodyBytes = 1000;
    HttpGet request(server.Url("/big"), limits);
    // Uses the same path as the download above, now with a body of 100000 bytes against a cap of
    // 1000.
    ASSERT_TRUE(request.StreamBodyTo(path));
    RunFrames(request);
    EXPECT_NE(request.Error(), "");
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace platform::http
