// The only file that sees the WebSocket library: it costs minutes and gigabytes to compile, so
// every other file reaches it through WebSocket.h. Each client and server owns one I/O context
// run by one thread; all stream work happens there, and events leave through the owner's
// dispatcher.
#include <coroutine>  // before Asio: its awaitable support builds on it
#include <utility>    // before Asio: its awaitable header needs std::exchange on g++ 12

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "platform/net/WebSocket.h"

namespace platform::net {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;
using beast::error_code;
using PlainStream = ws::stream<beast::tcp_stream>;
using SecureStream = ws::stream<beast::ssl_stream<beast::tcp_stream>>;

namespace {

constexpr auto ShutdownGrace = std::chrono::seconds(2);

// Makes a co_await store its failure in ec instead of throwing, so each step can be tested on the
// next line. The ec must live until the await completes.
auto Redirect(error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

// Lets the I/O thread finish what it is doing after `stop` was posted, but never waits forever:
// work that does not end by itself in the grace time is cut off.
void StopAndJoin(asio::io_context& io, std::thread& thread, std::future<void>& finished) {
    // No thread was ever started, so there is nothing to wait for.
    if (!thread.joinable()) return;
    // The future becomes ready when the context's run() returns. Stopping the context makes run()
    // return even with operations outstanding, so the join below can finish.
    if (finished.valid() && finished.wait_for(ShutdownGrace) != std::future_status::ready) io.stop();
    thread.join();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Client.

namespace {

// The owner's side: read and called only through the dispatcher.
struct EventSink {
    // Each queued callback shares ownership of the sink, so one that runs after the client is
    // destroyed can still read this flag and do nothing.
    std::atomic<bool> Alive{true};
    WebSocketEvents Events;
};

}  // namespace

// Coroutines and posted handlers use this object through plain pointers. That holds because the
// client's destructor joins the I/O thread before the object is released.
struct WebSocketClient::Impl {
    struct Outgoing {
        std::string Text;
        std::function<void(std::string)> Done;
    };

    Dispatcher Dispatch;
    WebSocketOptions Options;
    // Kept from construction and reported only when a secure address is used; plain connections
    // work without certificate authorities.
    std::string TlsError;
    // Declared before the I/O context, so it outlives the streams the context still holds.
    ssl::context Tls{ssl::context::tls_client};
    asio::io_context Io;
    // Keeps run() from returning while nothing is pending, so a Send after the connection has
    // ended still gets its answer.
    asio::executor_work_guard<asio::io_context::executor_type> Work{Io.get_executor()};
    // Serves as a wake-up signal, not a clock: it never expires by itself, and cancelling it
    // resumes the writer.
    asio::steady_timer Wake{Io, asio::steady_timer::time_point::max()};
    std::shared_ptr<EventSink> Sink = std::make_shared<EventSink>();
    // Written on the I/O thread and read by IsOpen from other threads, hence atomic.
    std::atomic<bool> Open{false};
    // Never reset, so a client makes one connection in its life.
    bool Started = false;  // owner's thread
    std::thread Thread;
    std::future<void> Finished;

    // I/O thread only.
    std::deque<Outgoing> Outbox;
    bool Closing = false;       // the writer stops
    bool CloseAsked = false;    // the owner asked for a close frame
    bool ShuttingDown = false;  // the owner is gone: no more events
    std::string SilenceError;   // set when the peer said nothing in FirstMessageTimeout
    // Closes the current stream's socket; empty until Run has created the stream.
    std::function<void()> Abort;

    template <typename F>
    void Deliver(F&& call) {
        // Checked on the I/O thread before queueing, while Alive is checked again when the
        // callback runs; the second test covers events already queued at destruction.
        if (ShuttingDown) return;
        std::shared_ptr<EventSink> sink = Sink;
        Dispatch([sink, call = std::forward<F>(call)]() mutable {
            if (sink->Alive.load()) call(sink->Events);
        });
    }
    // Reports the fate of one Send, under the same two checks as Deliver. An empty error means the
    // text was written.
    void Complete(std::function<void(std::string)> done, std::string error) {
        if (!done || ShuttingDown) return;
        std::shared_ptr<EventSink> sink = Sink;
        Dispatch([sink, done = std::move(done), error = std::move(error)] {
            if (sink->Alive.load()) done(error);
        });
    }
    void FailOutbox(const std::string& why) {
        while (!Outbox.empty()) {
            Outgoing out = std::move(Outbox.front());
            Outbox.pop_front();
            Complete(std::move(out.Done), why);
        }
    }
    // Closing is set first, so later sends are refused at once instead of waiting for a writer
    // that will never start. The false given to OnError says the connection never opened; Run
    // passes true once it has. When shutdown led here, ec may hold no error, but then nothing is
    // delivered.
    void FailConnect(const error_code& ec) {
        Open = false;
        Closing = true;
        FailOutbox("the connection could not be made: " + ec.message());
        Deliver([message = ec.message()](WebSocketEvents& e) {
            if (e.OnError) e.OnError(false, message);
        });
    }

    template <typename Stream>
    asio::awaitable<void> Run(WebSocketUrl url);
    template <typename Stream>
    asio::awaitable<void> WriteLoop(std::shared_ptr<Stream> stream);
};

// The whole life of the connection in one coroutine: resolve, connect, TLS if the stream has it,
// WebSocket handshake, then reading until an error. ShuttingDown is tested after each network step
// of the setup because it may have been set while the coroutine was suspended.
template <typename Stream>
asio::awaitable<void> WebSocketClient::Impl::Run(WebSocketUrl url) {
    std::shared_ptr<Stream> stream;
    if constexpr (std::is_same_v<Stream, SecureStream>) {
        stream = std::make_shared<Stream>(Io, Tls);
    } else {
        stream = std::make_shared<Stream>(Io);
    }
    // Holds the stream weakly so that this stored function does not keep it alive. Closing the
    // socket makes pending operations fail, which lets the coroutines run to their own end. It
    // cannot interrupt name resolution, which does not use the socket.
    Abort = [weak = std::weak_ptr<Stream>(stream)] {
        if (std::shared_ptr<Stream> s = weak.lock()) {
            error_code ignored;
            beast::get_lowest_layer(*s).socket().close(ignored);
        }
    };
    error_code ec;
    tcp::resolver resolver(Io);
    auto endpoints = co_await resolver.async_resolve(url.Host, url.Port, Redirect(ec));
    if (ec || ShuttingDown) co_return FailConnect(ec);
    auto& lowest = beast::get_lowest_layer(*stream);
    // Set once, so the TCP connect and the TLS handshake share a single ConnectTimeout; name
    // resolution is not covered by it.
    lowest.expires_after(Options.ConnectTimeout);
    co_await lowest.async_connect(endpoints, Redirect(ec));
    if (ec || ShuttingDown) co_return FailConnect(ec);
    if constexpr (std::is_same_v<Stream, SecureStream>) {
        // The chain alone proves nothing about whom we reached: the name is checked too.
        if (!SSL_set_tlsext_host_name(stream->next_layer().native_handle(), url.Host.c_str())) {
            // OpenSSL reports through its own error queue, so the code is fetched from there and
            // given the matching category.
            co_return FailConnect(error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
        }
        // Must be installed before the handshake, which is when the certificate is checked.
        stream->next_layer().set_verify_callback(ssl::host_name_verification(url.Host));
        co_await stream->next_layer().async_handshake(ssl::stream_base::client, Redirect(ec));
        if (ec || ShuttingDown) co_return FailConnect(ec);
    }
    // From here the WebSocket layer keeps its own deadlines (handshake, idle pings).
    lowest.expires_never();
    stream->set_option(ws::stream_base::timeout::suggested(beast::role_type::client));
    co_await stream->async_handshake(url.Host + ":" + url.Port, url.Target, Redirect(ec));
    if (ec || ShuttingDown) co_return FailConnect(ec);
    // Set before OnOpen is queued, so a handler that asks IsOpen gets true unless the connection
    // has ended meanwhile.
    Open = true;
    Deliver([](WebSocketEvents& e) {
        if (e.OnOpen) e.OnOpen();
    });
    // The writer starts only now. Texts sent while connecting have been waiting in the outbox and
    // go out first, in order.
    asio::co_spawn(Io, WriteLoop(stream), asio::detached);

    // A peer that keeps the connection alive (pings) but never answers would otherwise be waited
    // for forever.
    std::shared_ptr<asio::steady_timer> silence;
    if (Options.FirstMessageTimeout.count() > 0) {
        silence = std::make_shared<asio::steady_timer>(Io, Options.FirstMessageTimeout);
        silence->async_wait([this, ms = Options.FirstMessageTimeout.count()](error_code waited) {
            // An error here means the timer was cancelled because a read completed. If the
            // connection is already closing, its end is reported by other means.
            if (waited || Closing) return;
            // Recorded before the abort, so that when the read fails Run reports the silence and
            // not the closed socket.
            SilenceError = "the server sent nothing within " + std::to_string(ms) + " ms of opening the connection";
            if (Abort) Abort();
        });
    }
    beast::flat_buffer buffer;
    for (;;) {
        co_await stream->async_read(buffer, Redirect(ec));
        // The first read to complete, whether a message or a failure, disarms the timer for good;
        // only the first message has a deadline.
        if (silence) {
            silence->cancel();
            silence.reset();
        }
        if (ec) break;
        Deliver([text = beast::buffers_to_string(buffer.data())](WebSocketEvents& e) mutable {
            if (e.OnMessage) e.OnMessage(std::move(text));
        });
        // async_read appends to the buffer. Without this, "ab" followed by "cd" would be delivered
        // as "ab" and then "abcd".
        buffer.consume(buffer.size());
    }
    Open = false;
    // Set before the wake-up, because the writer tests it on resuming and would otherwise go back
    // to waiting.
    Closing = true;
    Wake.cancel();
    // One ending leads to at most one event. A close handshake gives OnClose with the peer's code
    // and reason; a recorded silence gives its own text; other errors are passed on. An aborted
    // read after the owner's own Close is expected and goes unreported.
    if (ec == ws::error::closed) {
        const ws::close_reason& reason = stream->reason();
        Deliver([code = static_cast<int>(reason.code), text = std::string(reason.reason.c_str())](WebSocketEvents& e) {
            if (e.OnClose) e.OnClose(code, text);
        });
    } else if (!SilenceError.empty()) {
        Deliver([message = SilenceError](WebSocketEvents& e) {
            if (e.OnError) e.OnError(true, message);
        });
    } else if (!(CloseAsked && ec == asio::error::operation_aborted)) {
        Deliver([message = ec.message()](WebSocketEvents& e) {
            if (e.OnError) e.OnError(true, message);
        });
    }
}

// The only place that writes messages, one at a time, because a Beast stream allows a single
// outstanding write. Each text lives in the coroutine's frame until its write is done.
template <typename Stream>
asio::awaitable<void> WebSocketClient::Impl::WriteLoop(std::shared_ptr<Stream> stream) {
    error_code ec;
    for (;;) {
        // Closing is not tested here, so texts queued before the owner's Close are still written
        // before the close frame.
        while (!Outbox.empty() && !ec) {
            Outgoing out = std::move(Outbox.front());
            Outbox.pop_front();
            stream->text(true);
            co_await stream->async_write(asio::buffer(out.Text), Redirect(ec));
            // With three texts queued and the second write failing, the first gets an empty error,
            // the second the failure, and the third the same reason from FailOutbox below.
            Complete(std::move(out.Done), ec ? ec.message() : std::string());
        }
        if (ec || Closing) break;
        error_code waited;
        // No wake-up can be lost between the tests above and this wait: senders change the outbox
        // on this same thread, and nothing suspends in between. The error is ignored because
        // cancellation is the signal.
        co_await Wake.async_wait(Redirect(waited));
    }
    FailOutbox(ec ? ec.message() : std::string("the connection is closed"));
    // A close frame makes sense only when the owner asked for it and the stream still works; after
    // a failed write it could not get through.
    if (CloseAsked && !ec && stream->is_open()) {
        error_code closed;
        co_await stream->async_close(ws::close_code::normal, Redirect(closed));
    }
}

// Only prepares the TLS settings; no thread runs until Connect. Peer verification is switched on
// explicitly because OpenSSL's default for a client is to accept any certificate.
WebSocketClient::WebSocketClient(Dispatcher dispatcher, WebSocketOptions options)
    : Impl_(std::make_shared<Impl>()) {
    Impl_->Dispatch = std::move(dispatcher);
    Impl_->Options = std::move(options);
    error_code ec;
    Impl_->Tls.set_verify_mode(ssl::verify_peer, ec);
    if (!ec) {
        // A given CaPem is used in place of the system's authorities, not in addition to them.
        if (Impl_->Options.CaPem.empty())
            Impl_->Tls.set_default_verify_paths(ec);
        else
            Impl_->Tls.add_certificate_authority(asio::buffer(Impl_->Options.CaPem), ec);
    }
    if (ec) Impl_->TlsError = "the certificate authorities could not be loaded: " + ec.message();
}

// The order matters: first mute callbacks already queued, then have the I/O thread end its work,
// then release the work guard so run() can return, and last join. Without the join, coroutines
// would use a freed Impl.
WebSocketClient::~WebSocketClient() {
    Impl* impl = Impl_.get();
    impl->Sink->Alive = false;
    if (!impl->Thread.joinable()) return;
    asio::post(impl->Io, [impl] {
        impl->ShuttingDown = true;
        impl->Closing = true;
        // Waiting texts are discarded and their done callbacks never called.
        impl->Outbox.clear();
        impl->Wake.cancel();
        if (impl->Abort) impl->Abort();
    });
    impl->Work.reset();
    StopAndJoin(impl->Io, impl->Thread, impl->Finished);
}

// False means that nothing was started. Failures on the network come later through OnError, so
// true says only that the attempt is under way.
bool WebSocketClient::Connect(std::string_view url, WebSocketEvents events, std::string& error) {
    if (Impl_->Started) {
        error = "this WebSocket client was already connected";
        return false;
    }
    std::optional<WebSocketUrl> parsed = WebSocketUrl::Parse(url, error);
    if (!parsed) return false;
    if (parsed->Secure && !Impl_->TlsError.empty()) {
        error = Impl_->TlsError;
        return false;
    }
    // Set only after the address has passed, so a call refused for a bad address can be repeated
    // with another one.
    Impl_->Started = true;
    // Stored before the I/O thread exists, so it needs no lock.
    Impl_->Sink->Events = std::move(events);
    Impl* impl = Impl_.get();
    if (parsed->Secure)
        asio::co_spawn(impl->Io, impl->Run<SecureStream>(std::move(*parsed)), asio::detached);
    else
        asio::co_spawn(impl->Io, impl->Run<PlainStream>(std::move(*parsed)), asio::detached);
    // The coroutine is queued before the thread starts. The packaged task supplies the future on
    // which the destructor bases its grace time.
    std::packaged_task<void()> task([impl] { impl->Io.run(); });
    impl->Finished = task.get_future();
    impl->Thread = std::thread(std::move(task));
    return true;
}

// Callable before the connection is open: the text then waits in the outbox. Apart from the case
// below, all outbox work is posted to the I/O thread, which keeps the order of calls and avoids a
// lock.
void WebSocketClient::Send(std::string text, std::function<void(std::string error)> done) {
    Impl* impl = Impl_.get();
    if (!impl->Started) {
        // No I/O thread runs before Connect, so a posted handler would sit unexecuted; the answer
        // goes straight to the dispatcher.
        if (done) impl->Dispatch([done = std::move(done)] { done("the WebSocket client is not connected"); });
        return;
    }
    asio::post(impl->Io, [impl, text = std::move(text), done = std::move(done)]() mutable {
        if (impl->Closing) {
            impl->Complete(std::move(done), "the connection is closed");
            return;
        }
        impl->Outbox.push_back({std::move(text), std::move(done)});
        impl->Wake.cancel();
    });
}

void WebSocketClient::Close() {
    Impl* impl = Impl_.get();
    if (!impl->Started) return;
    asio::post(impl->Io, [impl] {
        // Makes a second Close, or one after the connection has ended, do nothing.
        if (impl->Closing) return;
        impl->CloseAsked = true;
        impl->Closing = true;
        if (!impl->Open) {
            // Still connecting: nothing to close politely, and nobody waits for an answer.
            impl->ShuttingDown = true;
            if (impl->Abort) impl->Abort();
        }
        impl->Wake.cancel();
    });
}

// A snapshot: the connection may end right after the answer.
bool WebSocketClient::IsOpen() const { return Impl_->Open.load(); }

// ---------------------------------------------------------------------------------------------
// Server.

namespace {

// Hides the stream type, so plain and TLS connections share one map. The members run on the
// server's I/O thread.
struct ServerConnection {
    using Action = std::variant<std::string, int /* close code */, std::monostate /* drop */>;
    virtual ~ServerConnection() = default;
    virtual void Push(Action action) = 0;
    virtual void Cut() = 0;
};

}  // namespace

struct WebSocketServer::Impl {
    Handlers On;
    std::string ErrorText;
    std::optional<ssl::context> Tls;
    asio::io_context Io;
    tcp::acceptor Acceptor{Io};
    uint16_t PortNumber = 0;
    std::thread Thread;
    std::future<void> Finished;
    // I/O thread only.
    std::map<ConnectionId, std::shared_ptr<ServerConnection>> Connections;
    // Counts up and is not reused, so a late call for a finished connection cannot reach a newer
    // one.
    ConnectionId NextId = 1;
    bool Stopping = false;

    asio::awaitable<void> AcceptLoop();
    template <typename Stream>
    asio::awaitable<void> Serve(std::shared_ptr<Stream> stream, ConnectionId id);
};

namespace {

// Puts outgoing actions in a queue and starts the next when the current one completes, since a
// stream allows one write at a time. Busy marks an operation in flight; Ended means that nothing
// further will be started.
template <typename Stream>
struct StreamConnection final : ServerConnection, std::enable_shared_from_this<StreamConnection<Stream>> {
    std::shared_ptr<Stream> S;
    std::deque<Action> Pending;
    bool Busy = false;
    bool Ended = false;

    explicit StreamConnection(std::shared_ptr<Stream> s) : S(std::move(s)) {}

    void Push(Action action) override {
        if (Ended) return;
        Pending.push_back(std::move(action));
        Pump();
    }
    // Acts at once and discards what is queued, while a drop given to Push waits its turn behind
    // earlier texts. Closing the socket makes the pending read fail, and that ends Serve.
    void Cut() override {
        Ended = true;
        Pending.clear();
        error_code ignored;
        beast::get_lowest_layer(*S).socket().close(ignored);
    }
    void Pump() {
        if (Busy || Ended || Pending.empty()) return;
        Action next = std::move(Pending.front());
        Pending.pop_front();
        auto self = this->shared_from_this();
        if (std::string* text = std::get_if<std::string>(&next)) {
            Busy = true;
            // The buffer only refers to the text, so the handler keeps both text and connection
            // alive until the write completes, even if the map has dropped the connection.
            auto held = std::make_shared<std::string>(std::move(*text));
            S->text(true);
            S->async_write(asio::buffer(*held), [self, held](error_code ec, size_t) {
                self->Busy = false;
                if (ec) self->Cut();
                // After a Cut this returns immediately, because Ended is set.
                self->Pump();
            });
        } else if (int* code = std::get_if<int>(&next)) {
            Busy = true;
            // Nothing follows a close: after pushes of "a", 1000 and "b", "a" is written, the
            // close frame with code 1000 follows, and "b" is never sent.
            Ended = true;
            S->async_close(ws::close_reason(static_cast<uint16_t>(*code)), [self](error_code) { self->Busy = false; });
        } else {
            Cut();
        }
    }
};

}  // namespace

// Gives each connection its own coroutine, so a slow handshake does not hold up the next accept.
// Closing the acceptor makes the wait fail and ends the loop.
asio::awaitable<void> WebSocketServer::Impl::AcceptLoop() {
    for (;;) {
        error_code ec;
        tcp::socket socket = co_await Acceptor.async_accept(Redirect(ec));
        if (ec || Stopping) co_return;
        const ConnectionId id = NextId++;
        if (Tls) {
            auto stream = std::make_shared<SecureStream>(std::move(socket), *Tls);
            asio::co_spawn(Io, Serve(stream, id), asio::detached);
        } else {
            auto stream = std::make_shared<PlainStream>(std::move(socket));
            asio::co_spawn(Io, Serve(stream, id), asio::detached);
        }
    }
}

// Runs one connection from handshake to end. The handlers are called directly on the I/O thread,
// so one that blocks stalls every connection of the server.
template <typename Stream>
asio::awaitable<void> WebSocketServer::Impl::Serve(std::shared_ptr<Stream> stream, ConnectionId id) {
    error_code ec;
    // One ten-second limit for the TLS and WebSocket handshakes together; a connection that fails
    // in either is never announced to the handlers.
    beast::get_lowest_layer(*stream).expires_after(std::chrono::seconds(10));
    if constexpr (std::is_same_v<Stream, SecureStream>) {
        co_await stream->next_layer().async_handshake(ssl::stream_base::server, Redirect(ec));
        if (ec) co_return;
    }
    co_await stream->async_accept(Redirect(ec));
    if (ec || Stopping) co_return;
    // The TCP deadline must be lifted, or it would cut off a healthy connection after the ten
    // seconds.
    beast::get_lowest_layer(*stream).expires_never();
    stream->set_option(ws::stream_base::timeout::suggested(beast::role_type::server));
    auto connection = std::make_shared<StreamConnection<Stream>>(stream);
    Connections[id] = connection;
    if (On.OnAccept) On.OnAccept(id);
    beast::flat_buffer buffer;
    for (;;) {
        co_await stream->async_read(buffer, Redirect(ec));
        if (ec) break;
        if (On.OnMessage) On.OnMessage(id, beast::buffers_to_string(buffer.data()));
        buffer.consume(buffer.size());
    }
    // A write in flight may still hold the connection after it leaves the map; this flag keeps its
    // completion from starting another.
    connection->Ended = true;
    Connections.erase(id);
    if (On.OnGone && !Stopping) On.OnGone(id);
}

// Failures are kept as text, not thrown. The thread then never starts, and Port stays 0.
WebSocketServer::WebSocketServer(Handlers handlers, std::optional<Tls> tls) : Impl_(std::make_shared<Impl>()) {
    Impl* impl = Impl_.get();
    impl->On = std::move(handlers);
    error_code ec;
    if (tls) {
        impl->Tls.emplace(ssl::context::tls_server);
        impl->Tls->use_certificate_chain(asio::buffer(tls->CertificateChainPem), ec);
        if (!ec) impl->Tls->use_private_key(asio::buffer(tls->PrivateKeyPem), ssl::context::pem, ec);
        if (ec) {
            impl->ErrorText = "the server certificate could not be loaded: " + ec.message();
            return;
        }
    }
    // Port 0 lets the system pick a free one, and the loopback address keeps the server reachable
    // from this machine only.
    const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
    impl->Acceptor.open(loopback.protocol(), ec);
    if (!ec) impl->Acceptor.bind(loopback, ec);
    if (!ec) impl->Acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        impl->ErrorText = "cannot listen on 127.0.0.1: " + ec.message();
        return;
    }
    impl->PortNumber = impl->Acceptor.local_endpoint(ec).port();
    asio::co_spawn(impl->Io, impl->AcceptLoop(), asio::detached);
    std::packaged_task<void()> task([impl] { impl->Io.run(); });
    impl->Finished = task.get_future();
    impl->Thread = std::thread(std::move(task));
}

// Stopping is set before the sockets are closed, so the coroutines that wake up from it neither
// register connections nor call OnGone.
WebSocketServer::~WebSocketServer() {
    Impl* impl = Impl_.get();
    if (!impl->Thread.joinable()) return;
    asio::post(impl->Io, [impl] {
        impl->Stopping = true;
        error_code ignored;
        impl->Acceptor.close(ignored);
        // Cut does not touch the map, so the loop stays valid; each Serve removes its own entry
        // later.
        for (auto& [id, connection] : impl->Connections) connection->Cut();
    });
    StopAndJoin(impl->Io, impl->Thread, impl->Finished);
}

uint16_t WebSocketServer::Port() const { return Impl_->PortNumber; }
const std::string& WebSocketServer::Error() const { return Impl_->ErrorText; }

// The lookup happens on the I/O thread when the post runs, so an id that is unknown or already
// gone is ignored without notice.
void WebSocketServer::Send(ConnectionId id, std::string text) {
    Impl* impl = Impl_.get();
    asio::post(impl->Io, [impl, id, text = std::move(text)]() mutable {
        if (auto it = impl->Connections.find(id); it != impl->Connections.end()) it->second->Push(std::move(text));
    });
}

void WebSocketServer::Close(ConnectionId id, int code) {
    Impl* impl = Impl_.get();
    // The code joins the same queue as the texts, so those sent earlier go out before the close
    // frame.
    asio::post(impl->Io, [impl, id, code] {
        if (auto it = impl->Connections.find(id); it != impl->Connections.end()) it->second->Push(code);
    });
}

void WebSocketServer::Drop(ConnectionId id) {
    Impl* impl = Impl_.get();
    // Ends the connection without a close frame, so the client sees it as lost and not as closed.
    asio::post(impl->Io, [impl, id] {
        if (auto it = impl->Connections.find(id); it != impl->Connections.end()) it->second->Push(std::monostate{});
    });
}

}  // namespace platform::net
