// WebSocket connections, ws:// and wss://, over a library kept out of every header: the client
// the room client stands on, and a small loopback-only server for tests and local tools. Each
// connection runs its network work on a thread of its own and hands every event to a dispatcher
// that the owner gives, so the owner decides on which thread (the game: the main thread) events
// arrive. Nothing here throws; failures come back as texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

// Runs a piece of work later on the owner's thread. It must not run the work inside the call.
using Dispatcher = std::function<void(std::function<void()>)>;

struct WebSocketUrl {
    bool Secure = false;  // wss://
    std::string Host;
    std::string Port;     // the scheme's default (80 or 443) when the address names none
    std::string Target;   // "/" when the address names no path

    // "ws://host[:port][/path]" or "wss://..."; IPv6 hosts in brackets. None, with the reason in
    // error, for anything else.
    static std::optional<WebSocketUrl> Parse(std::string_view text, std::string& error);
};

struct WebSocketOptions {
    // Certificate authorities that may sign a wss:// server, as PEM text. Empty: the system's
    // trust store. The server's chain and its host name are always checked.
    std::string CaPem;
    std::chrono::milliseconds ConnectTimeout{10000};
    // For protocols where the client speaks first and waits for an answer: an open connection
    // over which nothing arrives within this time fails (OnError, opened true). 0: no limit. The
    // room client takes its join limit from here, with 0 meaning its default.
    std::chrono::milliseconds FirstMessageTimeout{0};
};

// Every field may be empty. They are called through the dispatcher, in the order things happened.
struct WebSocketEvents {
    std::function<void()> OnOpen;
    std::function<void(std::string text)> OnMessage;
    // The peer closed the connection with a close frame.
    std::function<void(int code, std::string reason)> OnClose;
    // opened false: the connection could not be made (address, refused, certificate, handshake).
    // opened true: an open connection was lost without a close frame, or failed.
    std::function<void(bool opened, std::string message)> OnError;
};

class WebSocketClient {
public:
    WebSocketClient(Dispatcher dispatcher, WebSocketOptions options = {});
    // Ends the connection without waiting for the peer; no event is delivered after this.
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Starts connecting; false (with the reason, and no event) when the address is not a
    // WebSocket address or Connect was already called.
    bool Connect(std::string_view url, WebSocketEvents events, std::string& error);
    // Queues a text message; done("") once written, done(reason) when it could not be.
    void Send(std::string text, std::function<void(std::string error)> done = {});
    // Sends a close frame (normal closure); the connection then ends without an OnClose.
    void Close();
    // Open: handshake done, no close or loss seen yet. Any thread.
    bool IsOpen() const;

    struct Impl;

private:
    std::shared_ptr<Impl> Impl_;
};

// Loopback-only WebSocket server. Its handlers run on the server's own thread, one at a time.
class WebSocketServer {
public:
    using ConnectionId = uint64_t;
    struct Tls {
        std::string CertificateChainPem;
        std::string PrivateKeyPem;
    };
    struct Handlers {
        std::function<void(ConnectionId)> OnAccept;
        std::function<void(ConnectionId, std::string text)> OnMessage;
        std::function<void(ConnectionId)> OnGone;
    };

    // Listens on 127.0.0.1 on a free port; Port() is 0 when that failed (Error() says why).
    explicit WebSocketServer(Handlers handlers, std::optional<Tls> tls = std::nullopt);
    ~WebSocketServer();
    WebSocketServer(const WebSocketServer&) = delete;
    WebSocketServer& operator=(const WebSocketServer&) = delete;

    uint16_t Port() const;
    const std::string& Error() const;
    // Any thread; an unknown or ended connection is ignored.
    void Send(ConnectionId id, std::string text);
    // A close frame with the code, then the connection ends.
    void Close(ConnectionId id, int code);
    // The socket is shut without a close frame, as a lost connection looks to the peer.
    void Drop(ConnectionId id);

    struct Impl;

private:
    std::shared_ptr<Impl> Impl_;
};

}  // namespace platform::net
