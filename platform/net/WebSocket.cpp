// The WebSocket client and server: everything but the stream work, which WebSocketPlain.cpp and
// WebSocketSecure.cpp compile once per kind of stream.
#include "platform/net/WebSocketImpl.h"

namespace platform::net {

WebSocketClient::WebSocketClient(Dispatcher dispatcher, WebSocketOptions options)
    : Impl_(std::make_shared<Impl>()) {
    Impl_->Dispatch = std::move(dispatcher);
    Impl_->Options = std::move(options);
    error_code ec;
    Impl_->Tls.set_verify_mode(ssl::verify_peer, ec);
    if (!ec) {
        if (Impl_->Options.CaPem.empty())
            Impl_->Tls.set_default_verify_paths(ec);
        else
            Impl_->Tls.add_certificate_authority(asio::buffer(Impl_->Options.CaPem), ec);
    }
    if (ec) Impl_->TlsError = "the certificate authorities could not be loaded: " + ec.message();
}

WebSocketClient::~WebSocketClient() {
    Impl* impl = Impl_.get();
    impl->Sink->Alive = false;
    if (!impl->Thread.joinable()) return;
    asio::post(impl->Io, [impl] {
        impl->ShuttingDown = true;
        impl->Closing = true;
        impl->Outbox.clear();
        impl->Wake.cancel();
        if (impl->Abort) impl->Abort();
    });
    impl->Work.reset();
    StopAndJoin(impl->Io, impl->Thread, impl->Finished);
}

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
    Impl_->Started = true;
    Impl_->Sink->Events = std::move(events);
    Impl* impl = Impl_.get();
    if (parsed->Secure)
        asio::co_spawn(impl->Io, impl->Run<SecureStream>(std::move(*parsed)), asio::detached);
    else
        asio::co_spawn(impl->Io, impl->Run<PlainStream>(std::move(*parsed)), asio::detached);
    std::packaged_task<void()> task([impl] { impl->Io.run(); });
    impl->Finished = task.get_future();
    impl->Thread = std::thread(std::move(task));
    return true;
}

void WebSocketClient::Send(std::string text, std::function<void(std::string error)> done) {
    Impl* impl = Impl_.get();
    if (!impl->Started) {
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

bool WebSocketClient::IsOpen() const { return Impl_->Open.load(); }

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

WebSocketServer::~WebSocketServer() {
    Impl* impl = Impl_.get();
    if (!impl->Thread.joinable()) return;
    asio::post(impl->Io, [impl] {
        impl->Stopping = true;
        error_code ignored;
        impl->Acceptor.close(ignored);
        for (auto& [id, connection] : impl->Connections) connection->Cut();
    });
    StopAndJoin(impl->Io, impl->Thread, impl->Finished);
}

uint16_t WebSocketServer::Port() const { return Impl_->PortNumber; }
const std::string& WebSocketServer::Error() const { return Impl_->ErrorText; }

void WebSocketServer::Send(ConnectionId id, std::string text) {
    Impl* impl = Impl_.get();
    asio::post(impl->Io, [impl, id, text = std::move(text)]() mutable {
        if (auto it = impl->Connections.find(id); it != impl->Connections.end()) it->second->Push(std::move(text));
    });
}

void WebSocketServer::Close(ConnectionId id, int code) {
    Impl* impl = Impl_.get();
    asio::post(impl->Io, [impl, id, code] {
        if (auto it = impl->Connections.find(id); it != impl->Connections.end()) it->second->Push(code);
    });
}

void WebSocketServer::Drop(ConnectionId id) {
    Impl* impl = Impl_.get();
    asio::post(impl->Io, [impl, id] {
        if (auto it = impl->Connections.find(id); it != impl->Connections.end()) it->second->Push(std::monostate{});
    });
}

}  // namespace platform::net
