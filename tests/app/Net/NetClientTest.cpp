/*
 * Tests joining, messaging, closing and TLS of the room client against a RoomServer on real
 * loopback sockets. NetClient is a static front for one shared instance, while NetClientInstance
 * can also be used on its own. Network work goes on beside the engine, so a test starts an action
 * and runs frames until Record has filled Outcomes or Collect has filled Deliveries. In Outcomes,
 * 1 means joined, -2 a failed join and -1 a connection lost later. Loom has to be initialised with
 * the engine before a test connects.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/Net/NetClient.h"
#include "app/Utility/Loom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "tests/app/Net/RoomServer.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/TestCertificates.h"

namespace app {
namespace {

using platform::engine::LogLevel;
using testing_support::RoomServer;

struct Outcome {
    int Code;
    std::string Text;
};
// Flag is "object" for JSON objects and arrays, whose Data is their text, and "value" for the
// other kinds, whose Data is the value itself.
struct Delivery {
    std::string Flag;
    nlohmann::json Data;
};

class NetClientTest : public testing::Test {
protected:
    void SetUp() override {
        Loom::Initialize(Engine);
        Engine.RunFrame();
        // Options is static and applies to each instance, so a shortened time limit or a test
        // authority would otherwise carry over into the next test.
        NetClientInstance::Options = {};
    }
    void TearDown() override {
        // Runs while the fixture's members still exist, because the callbacks that the client was
        // given push into them through this.
        NetClient::Reset();
        NetClientInstance::Options = {};
    }

    // Runs frames until done holds, and returns false after 10 s of wall time instead of hanging.
    // The condition is tested before a frame is run, so one that already holds costs no frame. The
    // short sleep gives the network side time to work.
    bool RunUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A few more frames, for things that must not happen.
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) {
            Engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Appends instead of overwriting, so an unwanted second end call becomes visible as a second
    // entry.
    NetClientInstance::EndFunc Record() {
        return [this](int32_t code, const std::string& text) { Outcomes.push_back({code, text}); };
    }
    NetClientInstance::MessageHandler Collect() {
        // Returning nullopt reports success; a returned string would be logged as the handler's
        // error.
        return [this](const std::string& flag, const nlohmann::json& data) -> std::optional<std::string> {
            Deliveries.push_back({flag, data});
            return std::nullopt;
        };
    }
    // Leaves the join result in Outcomes[0], so a later end call is found at index 1. A failed
    // ASSERT in here returns from this helper only and does not stop the calling test.
    void Join(const std::string& url, const std::string& room = "lobby") {
        NetClient::Connect(url, room, "{}", Record());
        ASSERT_TRUE(RunUntil([&] { return !Outcomes.empty(); }));
        ASSERT_EQ(Outcomes[0].Code, 1) << Outcomes[0].Text;
    }

    static int ClosedPort() { return ::testing_support::ClosedLoopbackPort(); }

    // Declared before the engine, so it is built first and destroyed last and covers the engine's
    // whole life.
    platform::engine::LogCapture Log;
    platform::engine::Engine Engine;
    std::vector<Outcome> Outcomes;
    std::vector<Delivery> Deliveries;
};

TEST_F(NetClientTest, AJoinGivesOneOnceWithTheOptionsAndOpensTheConnection) {
    RoomServer server;
    EXPECT_FALSE(NetClient::IsConnectOpen());
    NetClient::Connect(server.Url(), "lobby", R"({"name":"p1","level":3})", Record());
    ASSERT_TRUE(RunUntil([&] { return !Outcomes.empty(); }));
    // The extra frames give a second end call the chance to arrive before the count is checked.
    RunFrames(5);
    ASSERT_EQ(Outcomes.size(), 1u);
    EXPECT_EQ(Outcomes[0].Code, 1);
    EXPECT_EQ(Outcomes[0].Text, "");
    EXPECT_TRUE(NetClient::IsConnectOpen());
    EXPECT_EQ(server.LastJoinOptions(), (nlohmann::json{{"name", "p1"}, {"level", 3}}));
    EXPECT_EQ(NetClient::Shared().clientRoom->Name(), "lobby");
}

TEST_F(NetClientTest, AServerCloseIsLoggedAndClosesWithoutAnEndCall) {
    RoomServer server;
    Join(server.Url());
    // The server answers this request by closing with code 4001. A proper close is only logged, so
    // Outcomes keeps its single entry from the join.
    NetClient::RpcCall("kick", "{}", Collect());
    ASSERT_TRUE(RunUntil([&] { return !NetClient::IsConnectOpen(); }));
    RunFrames(5);
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "NetClient: Websocket closed! Code:4001"));
    EXPECT_EQ(Outcomes.size(), 1u);
    EXPECT_NE(NetClient::Shared().clientRoom, nullptr);  // the room stays stored
}

TEST_F(NetClientTest, AConnectionDroppedWithoutACloseFrameGivesMinusOne) {
    RoomServer server;
    Join(server.Url());
    // The server cuts the connection here without a close frame, which, unlike the kick above,
    // does produce a second end call.
    NetClient::RpcCall("drop", "{}", Collect());
    ASSERT_TRUE(RunUntil([&] { return Outcomes.size() == 2; }));
    EXPECT_EQ(Outcomes[1].Code, -1);
    EXPECT_FALSE(Outcomes[1].Text.empty());
    EXPECT_FALSE(NetClient::IsConnectOpen());
}

TEST_F(NetClientTest, FailedJoinsGiveMinusTwoWithTheMessage) {
    RoomServer server;
    struct Case {
        std::string Url, Room, Options, Message;
    } cases[] = {
        {"ws://127.0.0.1:" + std::to_string(ClosedPort()) + "/rooms", "lobby", "{}", "refused"},
        {server.Url(), "refused", "{}", "room refused"},
        {server.Url(), "lobby", "[1]", "not a JSON object"},
        {"http://127.0.0.1/", "lobby", "{}", "not a WebSocket address"},
    };
    for (const Case& c : cases) {
        Outcomes.clear();
        // Emptied for each row, so that the error logged by an earlier row cannot satisfy the
        // check below.
        Log.Clear();
        NetClient::Connect(c.Url, c.Room, c.Options, Record());
        ASSERT_TRUE(RunUntil([&] { return !Outcomes.empty(); })) << c.Url;
        EXPECT_EQ(Outcomes[0].Code, -2) << c.Url;
        EXPECT_NE(Outcomes[0].Text.find(c.Message), std::string::npos) << Outcomes[0].Text;
        EXPECT_TRUE(Log.Contains(LogLevel::Error, "Connect exception.")) << c.Url;
        EXPECT_FALSE(NetClient::IsConnectOpen());
    }
}

// A server that takes the join but never answers it: the join fails within its time limit
// instead of waiting for ever, and the room server may answer later without any effect.
TEST_F(NetClientTest, AJoinWithoutAnAnswerFailsWithinItsTimeLimit) {
    RoomServer server;
    // Set before Connect so that this join runs under the short limit.
    NetClientInstance::Options.FirstMessageTimeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    NetClient::Connect(server.Url(), "silent", "{}", Record());
    ASSERT_TRUE(RunUntil([&] { return !Outcomes.empty(); }));
    // The lower bound shows that the limit ended the join and not an earlier refusal.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    RunFrames(5);
    ASSERT_EQ(Outcomes.size(), 1u);
    EXPECT_EQ(Outcomes[0].Code, -2);
    EXPECT_NE(Outcomes[0].Text.find("sent nothing within 300 ms"), std::string::npos) << Outcomes[0].Text;
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "Connect exception."));
    EXPECT_FALSE(NetClient::IsConnectOpen());
    // A failed join stores no room, whereas a room that was joined and then closed stays stored.
    EXPECT_EQ(NetClient::Shared().clientRoom, nullptr);
}

TEST_F(NetClientTest, MessagesReachTheHandlerAsObjectsOrValues) {
    RoomServer server;
    Join(server.Url());
    // An empty result means that the handler was registered. This has to come before the
    // broadcasts, since a message without a handler is dropped.
    ASSERT_FALSE(NetClient::OnMessage("state", Collect()).has_value());
    // The nested braces of the first entry make a JSON object, because nlohmann::json reads a list
    // of pairs with string keys that way.
    const nlohmann::json sent[] = {{{"a", 1}}, 5, "hi", nlohmann::json::array({1, 2}), 2.5, true};
    for (const auto& data : sent) server.Broadcast("state", data);
    server.Broadcast("other", 7);  // no handler: ignored
    ASSERT_TRUE(RunUntil([&] { return Deliveries.size() == std::size(sent); }));
    // Objects and arrays are expected as JSON strings holding their compact text, so {"a":1}
    // arrives as text and not as a parsed object, while 5 stays a number.
    const Delivery expected[] = {{"object", R"({"a":1})"}, {"value", 5},          {"value", "hi"},
                                 {"object", "[1,2]"},     {"value", 2.5}, {"value", true}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Deliveries[i].Flag, expected[i].Flag) << i;
        EXPECT_EQ(Deliveries[i].Data, expected[i].Data) << i;
    }
}

TEST_F(NetClientTest, ARequestGetsItsReplyByTypeAndASecondOfThatTypeIsNeverSent) {
    RoomServer server;
    Join(server.Url());
    NetClient::RpcCall("echo", R"({"x":2})", Collect());
    // The first call has already registered a handler for this type, so this one is logged as an
    // error at once and nothing goes out. The server's list below therefore holds only the request
    // with x = 2.
    NetClient::RpcCall("echo", R"({"x":3})", Collect());
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "already has a handler"));
    ASSERT_TRUE(RunUntil([&] { return !Deliveries.empty(); }));
    RunFrames(10);
    ASSERT_EQ(Deliveries.size(), 1u);
    EXPECT_EQ(Deliveries[0].Flag, "object");
    EXPECT_EQ(Deliveries[0].Data, R"({"x":2})");
    EXPECT_EQ(server.Received("echo"), (std::vector<std::string>{R"({"x":2})"}));
    // The handler stays registered after its reply, so the type remains taken for OnMessage too.
    EXPECT_TRUE(NetClient::OnMessage("echo", Collect()).has_value());
}

TEST_F(NetClientTest, AFailingHandlerIsLoggedAndTheNextDeliveryStillArrives) {
    RoomServer server;
    Join(server.Url());
    int calls = 0;
    ASSERT_FALSE(NetClient::OnMessage("tick", [&](const std::string&, const nlohmann::json& data) -> std::optional<std::string> {
        ++calls;
        // A returned string reports a failure. It is logged, but the handler stays registered, so
        // the second tick still raises calls to 2.
        if (data == 1) return "boom";
        return std::nullopt;
    }).has_value());
    server.Broadcast("tick", 1);
    server.Broadcast("tick", 2);
    ASSERT_TRUE(RunUntil([&] { return calls == 2; }));
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "message back handler error 1 errMsg:boom"));
}

TEST_F(NetClientTest, WithoutARoomOnMessageFailsAndRpcCallIsLogged) {
    // OnMessage hands its error back to the caller, while RpcCall returns none and can only log
    // it.
    EXPECT_TRUE(NetClient::OnMessage("state", Collect()).has_value());
    NetClient::RpcCall("echo", "{}", Collect());
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "NetClient.RpcCall echo"));
}

TEST_F(NetClientTest, TwoInstancesHoldTwoConnectionsAtOnce) {
    RoomServer server;
    auto a = std::make_shared<NetClientInstance>();
    auto b = std::make_shared<NetClientInstance>();
    a->Connect(server.Url(), "a", "{}", Record());
    b->Connect(server.Url(), "b", "{}", Record());
    ASSERT_TRUE(RunUntil([&] { return Outcomes.size() == 2; }));
    // The joins may finish in either order, so both entries are checked for the same code and not
    // matched to a or b.
    EXPECT_EQ(Outcomes[0].Code, 1);
    EXPECT_EQ(Outcomes[1].Code, 1);
    EXPECT_TRUE(a->IsConnectOpen());
    EXPECT_TRUE(b->IsConnectOpen());
    EXPECT_EQ(server.Joins(), 2);
    // Separate instances leave the shared one untouched, so the static front still has no
    // connection.
    EXPECT_FALSE(NetClient::IsConnectOpen());
    // The inner quotes belong to the JSON text, so the payload is a string and arrives as a plain
    // value.
    a->RpcCall("echo", R"("from a")", Collect());
    ASSERT_TRUE(RunUntil([&] { return !Deliveries.empty(); }));
    EXPECT_EQ(Deliveries[0].Data, "from a");
    EXPECT_TRUE(b->IsConnectOpen());
}

TEST_F(NetClientTest, SecureRoomsNeedATrustedCertificateForTheHostName) {
    const auto& certs = testsupport::TestCertificates::Get();
    // Makes the test authority the trusted root; it must be set before the connections are opened.
    NetClientInstance::Options.CaPem = certs.Authority.CertificatePem;
    struct Case {
        const testsupport::PemPair* Server;
        const char* Host;
        int Code;
    } cases[] = {
        {&certs.Localhost, "localhost", 1},
        {&certs.Localhost, "127.0.0.1", 1},
        {&certs.SelfSigned, "localhost", -2},
        {&certs.OtherHost, "localhost", -2},
    };
    for (const Case& c : cases) {
        // The certificate is fixed when the server is built, so each row needs a server of its
        // own.
        RoomServer server(platform::net::WebSocketServer::Tls{c.Server->CertificatePem, c.Server->PrivateKeyPem});
        ASSERT_NE(server.Port(), 0);
        Outcomes.clear();
        NetClient::Connect(server.Url(c.Host, true), "secure", "{}", Record());
        ASSERT_TRUE(RunUntil([&] { return !Outcomes.empty(); })) << c.Host;
        EXPECT_EQ(Outcomes[0].Code, c.Code) << c.Host << ": " << Outcomes[0].Text;
        if (c.Code == -2) {
            EXPECT_NE(Outcomes[0].Text.find("certificate verify failed"), std::string::npos) << Outcomes[0].Text;
            // The TLS handshake fails before any join is sent, so the server must not have counted
            // one.
            EXPECT_EQ(server.Joins(), 0);
        } else {
            EXPECT_TRUE(NetClient::IsConnectOpen());
        }
        // Drops the connection while this row's server still exists, so the next row starts
        // without an open one.
        NetClient::Reset();
    }
}

}  // namespace
}  // namespace app
