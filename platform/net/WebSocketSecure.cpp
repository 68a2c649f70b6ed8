// The stream work of the WebSocket client and server over wss:// connections.
#include "platform/net/WebSocketImpl.h"

namespace platform::net {

template asio::awaitable<void> WebSocketClient::Impl::Run<SecureStream>(WebSocketUrl url);
template asio::awaitable<void> WebSocketServer::Impl::Serve<SecureStream>(std::shared_ptr<SecureStream> stream,
                                                                          ConnectionId id);

}  // namespace platform::net
