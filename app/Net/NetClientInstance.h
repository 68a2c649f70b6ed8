// A connection of the scripts to a multiplayer room server: join or create a named room, receive
// its messages by type, send requests whose reply comes back as a message of the same type. The
// room client's events arrive on the main thread (through Loom), where the scripts run. An
// instance must be owned by a shared_ptr: the answers of a pending join look for it there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/RoomClient.h"

namespace app {

class NetClientInstance : public std::enable_shared_from_this<NetClientInstance> {
public:
    // code 1 joined (text ""), -1 a later connection error (its message; may come again), -2 the
    // client could not be made or the join failed (the failure's message).
    using EndFunc = std::function<void(int32_t code, const std::string& text)>;
    // typeFlag "object": data is a string holding the JSON text of a map or list; "value": data
    // is the value itself. The handler's failure (its message) is logged and delivery goes on.
    using MessageHandler = std::function<std::optional<std::string>(const std::string& typeFlag, const nlohmann::json& data)>;

    // The room client made for the last endpoint, and the joined room.
    std::shared_ptr<platform::net::RoomClient> client;
    std::shared_ptr<platform::net::Room> clientRoom;

    // Certificate authorities for wss:// (empty: the system's); every connection checks the
    // server's chain and host name.
    static inline platform::net::WebSocketOptions Options;

    void Connect(const std::string& endpoint, const std::string& roomName, const std::string& sOptions,
                 EndFunc endFunc);
    // The failure, for the calling script: no room joined yet, or the type already has a handler.
    std::optional<std::string> OnMessage(const std::string& message, MessageHandler msgHandler);
    // Registers the reply handler as OnMessage does, then sends jsonParams under the type; every
    // failure is logged and nothing is sent after one.
    void RpcCall(const std::string& message, const std::string& jsonParams, MessageHandler rpcBackHandler);
    bool IsConnectOpen() const;

    // Runs work on the main thread, at Loom's next drain.
    static platform::net::Dispatcher MainThread();
};

}  // namespace app
