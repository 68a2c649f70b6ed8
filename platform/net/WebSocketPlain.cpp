// The stream work of the WebSocket client and server over ws:// connections.
#include "platform/net/WebSocketImpl.h"

namespace platform::net {

template asio::awaitable<void> WebSocketClient::Impl::Run<PlainStream>(WebSocketUrl url);
template asio::awaitable<void> WebSocketServer::Impl::Serve<PlainStream>(std::shared_ptr<PlainStream> stream,
                                                                          ConnectionId id);

}  // namespace platform::net
