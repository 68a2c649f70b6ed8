/*
 * Checks IPv4 text parsing, then runs real TCP connections over the loopback address, with both
 * ends in one thread. Listeners ask for port 0, so the system picks a free port and Port() tells
 * the client where to connect. Bytes then travel both ways until one end closes. The waits carry
 * deadlines, so a broken socket fails the test rather than hanging it.
 */
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::net {
namespace {

using namespace std::chrono_literals;

TEST(Ipv4AddressTest, ParsesDottedQuadsOnly) {
    struct Case {
        const char* Text;
        bool Valid;
        uint32_t Value;
    };
    const Case cases[] = {
        {"127.0.0.1", true, 0x7F000001u}, {"10.1.2.3", true, 0x0A010203u}, {"255.255.255.255", true, 0xFFFFFFFFu},
        {"256.0.0.1", false, 0},          {"1.2.3", false, 0},             {"1.2.3.4.5", false, 0},
        {"localhost", false, 0},          {"", false, 0},                  {"1.2.3.4 ", false, 0},
        {"0001.2.3.4", false, 0},         {"-1.2.3.4", false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<Ipv4Address> parsed = Ipv4Address::Parse(c.Text);
        EXPECT_EQ(parsed.has_value(), c.Valid) << c.Text;
        // EXPECT_EQ lets the loop go on after a mismatch, so an empty result must not be
        // dereferenced here.
        if (parsed && c.Valid) {
            EXPECT_EQ(parsed->HostOrder, c.Value) << c.Text;
            EXPECT_EQ(parsed->ToString(), c.Text);
        }
    }
    EXPECT_TRUE(Ipv4Address::Loopback().IsLoopback());
    EXPECT_FALSE(Ipv4Address::Parse("10.0.0.1")->IsLoopback());
}

TEST(TcpSocketTest, ExchangesBytesWithALoopbackPeerAndSeesItsEnd) {
    TcpListener listener;
    std::string error;
    ASSERT_TRUE(listener.Listen(Ipv4Address::Loopback(), 0, error)) << error;
    TcpSocket client;
    // Connecting before Accept works in one thread because the system completes the handshake for
    // a listening socket and queues the connection.
    ASSERT_EQ(client.Connect(Ipv4Address::Loopback(), listener.Port(), 1000ms, error), ConnectResult::Connected) << error;
    std::optional<TcpSocket> server = listener.Accept(1000ms);
    ASSERT_TRUE(server.has_value());
    EXPECT_TRUE(server->IsConnected());
    TcpSocket moved(std::move(*server));  // a moved socket stays connected
    EXPECT_TRUE(moved.IsConnected());
    *server = std::move(moved);
    ASSERT_TRUE(server->SendAll(std::string_view("ok"), error)) << error;
    std::vector<uint8_t> reply(2);
    size_t got = 0;
    ASSERT_EQ(client.Receive(reply, got, 1000ms, error), IoStatus::Ok);

    ASSERT_TRUE(client.SendAll(std::string_view("hello"), error)) << error;
    std::vector<uint8_t> buffer(3);
    size_t received = 0;
    ASSERT_EQ(server->Receive(buffer, received, 1000ms, error), IoStatus::Ok);
    EXPECT_EQ(received, 3u);  // never more than the buffer holds
    // The first read took "hel", so two bytes remain. The buffer's third byte is then left over
    // from that read, which is why the string below is cut at received.
    EXPECT_EQ(server->Receive(buffer, received, 1000ms, error), IoStatus::Ok);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(received)), "lo");

    EXPECT_EQ(client.Receive(buffer, received, 20ms, error), IoStatus::TimedOut);
    // The timeout above shows that silence on an open connection is told apart from its end, which
    // the next read must report.
    server->Close();
    EXPECT_EQ(client.Receive(buffer, received, 1000ms, error), IoStatus::Closed);
}

TEST(TcpSocketTest, RefusedConnectFailsAndAClosedSocketNeitherReadsNorSends) {
    uint16_t port = 0;
    {
        // The listener ends with this block and just its port number survives, so the connect
        // below should find nobody listening.
        TcpListener listener;
        std::string error;
        ASSERT_TRUE(listener.Listen(Ipv4Address::Loopback(), 0, error));
        port = listener.Port();
    }
    TcpSocket socket;
    std::string error;
    EXPECT_EQ(socket.Connect(Ipv4Address::Loopback(), port, 1000ms, error), ConnectResult::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(socket.IsOpen());
    std::vector<uint8_t> buffer(8);
    size_t received = 0;
    EXPECT_EQ(socket.Receive(buffer, received, 10ms, error), IoStatus::Error);
    EXPECT_FALSE(socket.SendAll(std::string_view("x"), error));
}

TEST(TcpListenerTest, AcceptGivesUpAtItsDeadline) {
    TcpListener listener;
    std::string error;
    ASSERT_TRUE(listener.Listen(Ipv4Address::Loopback(), 0, error));
    EXPECT_FALSE(listener.Accept(20ms).has_value());
}

}  // namespace
}  // namespace platform::net
