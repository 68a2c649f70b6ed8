/*
 * Drives the developer channel over real loopback sockets, with the test playing the tool at the
 * other end. A ToolPeer listens first, the client gets its port as an argument and connects in the
 * background, and received text goes into a queue. From there a test either runs frames, so that
 * Update carries out the lines and RecordingPreview notes the resulting calls, or takes the lines
 * out unexecuted to inspect them. Because the socket work runs beside the test, results are
 * awaited by polling with a deadline.
 */
#include "app/EditorPreview/TcpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/engine/EngineLog.h"
#include "tests/support/ClosedPort.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using platform::net::IoStatus;
using platform::net::Ipv4Address;
using platform::net::TcpListener;
using platform::net::TcpSocket;

// Stands in for the real preview and records what the channel asks for. Its fields have no lock:
// the tests read them between calls to Update, on the same thread that runs the commands.
class RecordingPreview final : public IResourcePreview {
public:
    void TestGunSkill(const TestGunSkillRequest& request) override { Fights.push_back(request); }
    std::optional<std::string> ShowByPath(std::string_view contentPath) override {
        Shown.emplace_back(contentPath);
        return std::nullopt;
    }
    void ClearShown() override { ++Clears; }
    std::vector<TestGunSkillRequest> Fights;
    std::vector<std::string> Shown;
    int Clears = 0;
};

// Short waits, so that failed connects and retries finish within milliseconds. Fields not set
// here, such as MaxTries and MaxQueuedLines, keep their defaults until a test overrides them.
TcpClientTiming FastTiming() {
    TcpClientTiming timing;
    timing.ConnectTimeout = 500ms;
    timing.RetryPause = 10ms;
    timing.ReadPoll = 5ms;
    return timing;
}

// The developer tool's side: one loopback listener the channel connects to.
class ToolPeer {
public:
    // Port 0 lets the system pick a free port, so tests do not collide on a fixed number;
    // PortArgument later reads the real one. EXPECT is used because a gtest ASSERT returns from
    // the function, which a constructor does not allow.
    ToolPeer() {
        std::string error;
        EXPECT_TRUE(Listener.Listen(Ipv4Address::Loopback(), 0, error)) << error;
    }
    // Waits up to five seconds for the client. A later call replaces Peer with the new connection,
    // which is how the reconnect tests get the next one.
    bool Accept() {
        std::optional<TcpSocket> socket = Listener.Accept(5s);
        if (!socket) return false;
        Peer = std::move(*socket);
        return true;
    }
    // Sends the bare text with no terminator or length. TCP may join two quick sends into one
    // read, so the tests wait for the effect of one command before sending the next.
    void Say(std::string_view text) {
        std::string error;
        EXPECT_TRUE(Peer.SendAll(text, error)) << error;
    }
    // Returns what a single receive delivers, or an empty string on timeout, close or error. That
    // suits short replies; a long one could arrive in parts.
    std::string Hear() {
        std::vector<uint8_t> buffer(4096);
        size_t received = 0;
        std::string error;
        if (Peer.Receive(buffer, received, 5s, error) != IoStatus::Ok) return {};
        return std::string(buffer.begin(), buffer.begin() + static_cast<long>(received));
    }
    std::string PortArgument() const { return "-port:" + std::to_string(Listener.Port()); }
    TcpListener Listener;
    TcpSocket Peer;
};

// Runs frames until the condition holds; a deadline keeps a broken channel from hanging the test.
bool RunFramesUntil(TcpClient& client, const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        client.Update();
        if (done()) return true;
        // Gives the socket thread time to queue the next line between frames.
        std::this_thread::sleep_for(1ms);
    }
    // Asks once more after the deadline, so a condition met during the last sleep still counts.
    return done();
}

// Takes queued lines (without running them) until one equals the text.
bool TakeLinesUntil(TcpClient& client, std::string_view text, std::vector<std::string>* taken = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string line = client.RemoveLog();
        // An empty string means that nothing is queued at the moment, so wait and try again.
        if (line.empty()) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        // Compared before the line is moved into taken, because the move leaves its content
        // unspecified.
        const bool found = line == text;
        if (taken) taken->push_back(std::move(line));
        if (found) return true;
    }
    return false;
}

// One fight description, used for both testgun and testskill. The test reads gun 1, skills 607 and
// 608, quantity 200, speed 2.5, character 1 and monster 0 from it.
constexpr std::string_view kFightData = "{1,{607,608},200,2.5,500,0,0,0,1,0}";

// Sends each command over the socket and waits for its effect before the next. The data folder
// does not exist, so no settings file supplies another server address.
TEST(TcpClientTest, RunsEachCommandOnePerFrame) {
    LogCapture capture;
    ToolPeer tool;
    RecordingPreview preview;
    TcpClient client(preview, {"game", tool.PortArgument()}, "/nonexistent/Assets", FastTiming());
    client.Start();
    ASSERT_TRUE(tool.Accept());
    EXPECT_TRUE(RunFramesUntil(client, [&] { return client.Connected(); }));

    tool.Say("testgun#" + std::string(kFightData));
    ASSERT_TRUE(RunFramesUntil(client, [&] { return preview.Fights.size() == 1; }));
    EXPECT_EQ(preview.Fights[0].GunId, 1);
    // The data names two skills, but testgun leaves them out; the same text sent as testskill
    // below delivers 607 and 608.
    EXPECT_TRUE(preview.Fights[0].SkillIds.empty());
    EXPECT_EQ(preview.Fights[0].Quantity, 200);
    EXPECT_FLOAT_EQ(preview.Fights[0].Speed, 2.5f);
    EXPECT_EQ(preview.Fights[0].CharacterId, 1);
    EXPECT_EQ(preview.Fights[0].MonsterId, 0);
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "test gun exec:" + std::string(kFightData)));

    tool.Say("testskill#" + std::string(kFightData));
    ASSERT_TRUE(RunFramesUntil(client, [&] { return preview.Fights.size() == 2; }));
    EXPECT_EQ(preview.Fights[1].SkillIds, (std::vector<int32_t>{607, 608}));

    tool.Say("loadobj#/Entities/Effect/Prefab/EffectPrefab_Test1.prefab");
    ASSERT_TRUE(RunFramesUntil(client, [&] { return preview.Shown.size() == 1; }));
    // The one leading slash of the sent path is dropped, which leaves it relative to the content
    // folder.
    EXPECT_EQ(preview.Shown[0], "Entities/Effect/Prefab/EffectPrefab_Test1.prefab");
    // No unload was sent yet: loadobj itself clears what was shown. That is why the unloadobj
    // below brings the count to 2.
    EXPECT_EQ(preview.Clears, 1);

    tool.Say("unloadobj");
    ASSERT_TRUE(RunFramesUntil(client, [&] { return preview.Clears == 2; }));

    // The line end of a typed command must not spoil the number: "1\r\n" still switches debug on.
    tool.Say("debug#1\r\n");
    ASSERT_TRUE(RunFramesUntil(client, [&] { return client.DebugOn(); }));
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "debug switch:True"));
    tool.Say("debug#0");
    ASSERT_TRUE(RunFramesUntil(client, [&] { return !client.DebugOn(); }));
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "debug switch:False"));

    // The echo lines ("get message from port:...") ran too, and started nothing.
    EXPECT_TRUE(RunFramesUntil(client, [&] { return client.QueuedLines() == 0; }));
    // Counted after the queue has drained. Before that, a waiting echo line could still start
    // something unnoticed.
    EXPECT_EQ(preview.Fights.size(), 2u);
    EXPECT_EQ(preview.Shown.size(), 1u);

    tool.Say("ping");  // the channel answers on the same connection
    client.Send("pong");
    EXPECT_EQ(tool.Hear(), "pong");
}

// Puts lines straight into the queue with AddLog. The client is never started, so no socket thread
// is involved and one Update handles exactly the line just added.
TEST(TcpClientTest, BadArgumentsAreReportedAndDropped) {
    LogCapture capture;
    RecordingPreview preview;
    TcpClient client(preview, {}, "/nonexistent/Assets", FastTiming());
    struct Case {
        const char* Line;
        // Whether the line must log an error. The other lines are dropped without one.
        bool Error;
    };
    // Unreadable values and refused paths are errors, while a missing argument or an unknown
    // command is ignored quietly. One leading slash is allowed and dropped, so "//etc/passwd"
    // still starts with a slash afterwards and is refused. Parent steps are refused in the middle
    // of a path too, as in "a/../../b".
    const Case cases[] = {
        {"debug#yes", true},           {"debug#1.5", true},         {"testgun#{1,{1.2.3}}", true},
        {"testgun", false},            {"testskill#", false},       {"loadobj", false},
        {"loadobj#   ", false},        {"loadobj#../../etc/passwd", true},
        {"loadobj#//etc/passwd", true}, {"loadobj#a\\b", true},     {"loadobj#C:/x", true},
        {"loadobj#a/../../b", true},   {"unknown#1", false},        {"", false},
        {"#", false},
    };
    for (const Case& c : cases) {
        // Forgets the errors of the previous line, so the count below belongs to this one.
        capture.Clear();
        client.AddLog(c.Line);
        client.Update();
        EXPECT_EQ(capture.Count(LogLevel::Error) > 0, c.Error) << c.Line;
        // A bad line leaves the queue as well; if it stayed, it would be tried again on the next
        // frame and block those behind it.
        EXPECT_EQ(client.QueuedLines(), 0u) << c.Line;
    }
    EXPECT_TRUE(preview.Fights.empty());
    EXPECT_TRUE(preview.Shown.empty());
    EXPECT_FALSE(client.DebugOn());

    // The path is one character over the limit even after its leading slash is dropped, so the
    // result does not depend on whether the slash is counted.
    client.LoadObj("/" + std::string(TcpClient::kMaxContentPath + 1, 'a'));
    EXPECT_TRUE(preview.Shown.empty());
}

// A message longer than one read is queued in several lines. Joined in order they must give the
// sent text again, with nothing lost or repeated.
TEST(TcpClientTest, LongMessagesArriveAsBoundedPieces) {
    LogCapture capture;
    ToolPeer tool;
    RecordingPreview preview;
    TcpClient client(preview, {tool.PortArgument()}, "/nonexistent/Assets", FastTiming());
    client.InitSocket();
    ASSERT_TRUE(tool.Accept());
    const std::string big(3000, 'x');
    tool.Say(big);
    std::string joined;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (joined.size() < big.size() && std::chrono::steady_clock::now() < deadline) {
        const std::string line = client.RemoveLog();
        // Empty is tested first because front() on an empty string is undefined. The first letter
        // then separates the payload, which consists of x alone, from the channel's own status and
        // echo lines.
        if (line.empty() || line.front() != 'x') continue;
        EXPECT_LE(line.size(), TcpClient::kReceiveBytes);
        joined += line;
    }
    EXPECT_EQ(joined, big);
}

TEST(TcpClientTest, AFloodingToolIsHeldBackByTheQueueBound) {
    LogCapture capture;
    ToolPeer tool;
    RecordingPreview preview;
    TcpClientTiming timing = FastTiming();
    timing.MaxQueuedLines = 4;
    TcpClient client(preview, {tool.PortArgument()}, "/nonexistent/Assets", timing);
    client.InitSocket();
    ASSERT_TRUE(tool.Accept());
    // No frame runs during this loop, so nothing takes lines out and the queue fills to its bound.
    for (int i = 0; i < 50; ++i) {
        tool.Say("debug#1");
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(100ms);
    // Each read adds the text and its echo; the thread waits for room before reading again.
    EXPECT_LE(client.QueuedLines(), timing.MaxQueuedLines + 2);
    // Once frames run again, the waiting lines are carried out, so being held back does not end
    // the channel.
    EXPECT_TRUE(RunFramesUntil(client, [&] { return client.DebugOn(); }));
}

TEST(TcpClientTest, RejectReconnectsAtOnceUntilTheTriesRunOut) {
    LogCapture capture;
    ToolPeer tool;
    RecordingPreview preview;
    TcpClientTiming timing = FastTiming();
    timing.MaxTries = 2;
    // Far longer than the 5 s limit checked below: if a reject waited for even one such pause, the
    // test would fail.
    timing.RetryPause = 10s;  // a reject must not wait for it
    TcpClient client(preview, {tool.PortArgument()}, "/nonexistent/Assets", timing);
    client.InitSocket();
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(tool.Accept());
        tool.Say("reject");
    }
    std::vector<std::string> lines;
    // The text says 30 whatever MaxTries is; here it follows two tries. The three escaped bytes
    // are a full-width comma in UTF-8. The literal is split after them because a hex escape takes
    // in all hex digits that follow, and the f of "faild" is one.
    EXPECT_TRUE(TakeLinesUntil(client, "!!!!!!!!!retry 30 finish\xEF\xBC\x8C" "faild connect !", &lines));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    EXPECT_TRUE(RunFramesUntil(client, [&] { return !client.Receiving(); }));
    // Compares complete lines, so the echo that also contains the word is not counted. Two tries
    // give two rejects.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "reject"), 2);
}

TEST(TcpClientTest, AClosedConnectionIsReconnectedAndReadOn) {
    LogCapture capture;
    ToolPeer tool;
    RecordingPreview preview;
    TcpClient client(preview, {tool.PortArgument()}, "/nonexistent/Assets", FastTiming());
    client.InitSocket();
    ASSERT_TRUE(tool.Accept());
    // An orderly close by the tool. The client must notice the end, connect again and read from
    // the new connection.
    tool.Peer.Close();
    ASSERT_TRUE(tool.Accept());
    tool.Say("debug#1");
    EXPECT_TRUE(RunFramesUntil(client, [&] { return client.DebugOn(); }));
    EXPECT_TRUE(client.Receiving());
}

// With three tries, each must log one "ready" and one "failed" line before the final message,
// after which the receiving thread ends by itself.
TEST(TcpClientTest, NoToolListeningIsRetriedUntilTheTriesRunOut) {
    LogCapture capture;
    const int port = testing_support::ClosedLoopbackPort();
    RecordingPreview preview;
    TcpClientTiming timing = FastTiming();
    timing.MaxTries = 3;
    TcpClient client(preview, {"-port:" + std::to_string(port)}, "/nonexistent/Assets", timing);
    client.InitSocket();
    std::vector<std::string> lines;
    EXPECT_TRUE(TakeLinesUntil(client, "!!!!!!!!!retry 30 finish\xEF\xBC\x8C" "faild connect !", &lines));
    const std::string ready = "ready to connect ip:127.0.0.1, port:" + std::to_string(port);
    const std::string failed = "connect failed port:" + std::to_string(port);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ready), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), failed), 3);
    EXPECT_FALSE(client.Connected());
    EXPECT_TRUE(RunFramesUntil(client, [&] { return !client.Receiving(); }));
    client.Send("nobody hears this");  // must neither block nor fail loudly
    // A headless run shows the refusal in the log.
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "developer channel: " + failed));
}

TEST(TcpClientTest, AToolStartedAfterTheGameIsFoundWithinTwoSeconds) {
    LogCapture capture;
    const int port = testing_support::ClosedLoopbackPort();
    RecordingPreview preview;
    TcpClient client(preview, {"-port:" + std::to_string(port)}, "/nonexistent/Assets");  // the real 1 s pause
    client.InitSocket();
    // After the refusal the client pauses for 1 s. Listening starts about 0.3 s into that pause,
    // so the next attempt is due some 0.7 s later, well within the 2 s allowed.
    std::this_thread::sleep_for(300ms);  // the first attempt is refused
    TcpListener late;
    std::string error;
    // Opens the same port number that was closed until now, since the client keeps trying the one
    // from its argument.
    ASSERT_TRUE(late.Listen(Ipv4Address::Loopback(), static_cast<uint16_t>(port), error)) << error;
    const auto begin = std::chrono::steady_clock::now();
    std::optional<TcpSocket> peer = late.Accept(2s);
    ASSERT_TRUE(peer.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
    ASSERT_TRUE(peer->SendAll("debug#1", error)) << error;
    EXPECT_TRUE(RunFramesUntil(client, [&] { return client.DebugOn(); }));
    EXPECT_TRUE(client.Connected());
}

TEST(TcpClientTest, AResetConnectionIsReconnected) {
    LogCapture capture;
    ToolPeer tool;
    RecordingPreview preview;
    TcpClient client(preview, {tool.PortArgument()}, "/nonexistent/Assets", FastTiming());
    client.InitSocket();
    ASSERT_TRUE(tool.Accept());
    // Send has no effect without a connection, so wait for it; otherwise no unread bytes would
    // reach the tool.
    ASSERT_TRUE(RunFramesUntil(client, [&] { return client.Connected(); }));
    // Closing with unread bytes makes the kernel answer with a reset, not an orderly end.
    client.Send("unread");
    // Lets the bytes arrive before the close. Closing too early would test an orderly end instead
    // of a reset.
    std::this_thread::sleep_for(50ms);
    tool.Peer.Close();
    ASSERT_TRUE(tool.Accept());
    tool.Say("debug#1");
    EXPECT_TRUE(RunFramesUntil(client, [&] { return client.DebugOn(); }));
    EXPECT_TRUE(client.Receiving());
}

TEST(TcpClientTest, QuitStopsASilentConnectionPromptly) {
    LogCapture capture;
    ToolPeer tool;
    RecordingPreview preview;
    TcpClient client(preview, {tool.PortArgument()}, "/nonexistent/Assets", FastTiming());
    client.InitSocket();
    ASSERT_TRUE(tool.Accept());
    ASSERT_TRUE(RunFramesUntil(client, [&] { return client.Connected(); }));
    const auto begin = std::chrono::steady_clock::now();
    // The tool stays silent, so the thread is waiting for data. It must look up at short intervals
    // to see the request to stop. Receiving is tested right afterwards without polling, so OnQuit
    // may return only when the thread has ended.
    client.OnQuit();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
    EXPECT_FALSE(client.Receiving());
    // The queue outlives the connection: lines can still be taken after the quit.
    EXPECT_TRUE(TakeLinesUntil(client, "disConnect port:" + std::to_string(tool.Listener.Port())));
    // InitSocket after a quit starts one fresh thread.
    client.InitSocket();
    EXPECT_TRUE(tool.Accept());
}

TEST(TcpClientTest, ThePortComesFromTheLastGoodPortArgument) {
    LogCapture capture;
    RecordingPreview preview;
    struct Case {
        std::vector<std::string> Args;
        int32_t Port;
    };
    // The last usable argument wins and a bad one is skipped, not reset to the default: 99999 is
    // above 65535, so 7001 stays. The prefix must be exactly "-port:", which rules out "-portal:"
    // and "port:". With nothing usable the port is 5566.
    const Case cases[] = {
        {{}, 5566},
        {{"game", "-port:7001", "-port:7002"}, 7002},
        {{"-port"}, 5566},
        {{"-port:abc"}, 5566},
        {{"-port:7001", "-port:99999"}, 7001},
        {{"-portal:7003", "port:7004"}, 5566},
    };
    for (const Case& c : cases) {
        TcpClientTiming timing = FastTiming();
        // One try is enough, because the test looks at the chosen port and not at a connection.
        timing.MaxTries = 1;
        TcpClient client(preview, c.Args, "/nonexistent/Assets", timing);
        client.InitSocket();
        EXPECT_EQ(client.Port(), c.Port);
        EXPECT_EQ(client.ServerIp(), "127.0.0.1");
        client.OnQuit();
    }
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "uiNetinfo.text:"));
}

TEST(TcpClientTest, TheServerAddressComesFromSettingsBesideTheDataFolder) {
    LogCapture capture;
    // The settings file lies in this folder, beside Assets, while the client is given the path of
    // Assets itself.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "tcp_client_settings";
    std::filesystem::create_directories(root / "Assets");
    RecordingPreview preview;
    struct Case {
        const char* Settings;
        const char* Ip;
    };
    // The address is taken only from serverip in the [preview] section. A blank value, another
    // section or a line without "=" leaves the default 127.0.0.1.
    const Case cases[] = {
        {"[preview]\nserverip=127.0.0.2\n", "127.0.0.2"},
        {"[preview]\nserverip=  \n", "127.0.0.1"},
        {"[other]\nserverip=127.0.0.3\n", "127.0.0.1"},
        {"[preview]\nserverip\n", "127.0.0.1"},
        {"[preview]\nserverip=not an address\n", "not an address"},  // kept, but the loopback is used
    };
    for (const Case& c : cases) {
        {
            // The inner block ends the stream's life, which writes and closes the file before the
            // client reads it. The file is truncated on opening, so nothing of the previous case
            // remains.
            std::ofstream out(root / "settings.ini", std::ios::binary);
            out << c.Settings;
        }
        TcpClientTiming timing = FastTiming();
        timing.MaxTries = 1;
        TcpClient client(preview, {"-port:1"}, (root / "Assets").string(), timing);
        client.InitSocket();
        EXPECT_EQ(client.ServerIp(), c.Ip) << c.Settings;
        client.OnQuit();
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace app
