/*
 * Joins a multiplayer room, hands its messages to script handlers and sends requests that are
 * answered by message type. Connect makes a new room client and, once the join answers, stores the
 * room in clientRoom, which OnMessage, RpcCall and IsConnectOpen all work on. Handlers can
 * therefore be registered only after endFunc has reported code 1. The room client is given
 * MainThread as its dispatcher, which queues work through Loom.
 */
#include "app/Net/NetClient.h"

#include <any>

#include "app/Debug/Dbg.h"
#include "app/Utility/Loom.h"

namespace app {

using nlohmann::json;

// Made on first use and owned by a shared_ptr, because Connect calls weak_from_this. After a Reset
// the next call builds a new instance, so a reference kept from before must not be used.
NetClientInstance& NetClient::Shared() {
    if (!Shared_) Shared_ = std::make_shared<NetClientInstance>();
    return *Shared_;
}

void NetClient::Reset() { Shared_.reset(); }

platform::net::Dispatcher NetClientInstance::MainThread() {
    return [](std::function<void()> work) {
        Loom::QueueOnMainThread([work = std::move(work)](const std::any&) { work(); }, {});
    };
}

namespace {

void ConnectFailed(const NetClientInstance::EndFunc& endFunc, const std::string& message) {
    Dbg::LogError("Connect exception.{} " + message);
    if (endFunc) endFunc(-2, message);
}

// A map or list is passed on as a JSON string holding its text, a plain value as it is: {"a":1}
// arrives as "object" with the string {"a":1}, while 5 arrives as "value" with the number 5.
// Invalid UTF-8 is replaced during the dump, which would otherwise throw.
platform::net::Room::MessageHandler Deliverer(NetClientInstance::MessageHandler handler) {
    return [handler = std::move(handler)](const json& message) {
        const bool structured = message.is_object() || message.is_array();
        const std::string typeFlag = structured ? "object" : "value";
        const std::string text =
            message.is_string() ? message.get<std::string>() : message.dump(-1, ' ', false, json::error_handler_t::replace);
        std::optional<std::string> failure = handler(typeFlag, structured ? json(text) : message);
        if (failure) Dbg::LogError("message back handler error " + text + " errMsg:" + *failure);
    };
}

}  // namespace

void NetClientInstance::Connect(const std::string& endpoint, const std::string& roomName, const std::string& sOptions,
                                EndFunc endFunc) {
    auto made = std::make_shared<platform::net::RoomClient>(endpoint, MainThread(), Options);
    client = made;
    // Parsing without exceptions yields a discarded value on bad text. Empty options become {},
    // while "[1]" parses but is refused because it is not an object.
    json options = sOptions.empty() ? json::object() : json::parse(sOptions, nullptr, false);
    if (options.is_discarded() || !options.is_object()) {
        ConnectFailed(endFunc, "the join options are not a JSON object: " + sOptions);
        return;
    }
    // A pending join must not keep the instance alive. If the instance is gone when the room
    // arrives, the room is not stored and code 1 is not sent, but a failed join is still reported.
    std::weak_ptr<NetClientInstance> self = weak_from_this();
    made->JoinOrCreate(roomName, options, [self, endFunc](std::shared_ptr<platform::net::Room> room, std::string error) {
        if (!room) return ConnectFailed(endFunc, error);
        std::shared_ptr<NetClientInstance> owner = self.lock();
        if (!owner) return;
        room->OnLeave = [](int code) { Dbg::Log("NetClient: Websocket closed! Code:{0}", code); };
        room->OnError = [endFunc](const std::string& message) {
            Dbg::LogError("NetClient: Websocket error! " + message);
            if (endFunc) endFunc(-1, message);
        };
        owner->clientRoom = room;
        Dbg::Log("NetClient: joined room {0} (id {1}, session {2}) at {3}", room->Name(), room->Id(), room->SessionId(),
                 owner->client ? owner->client->Endpoint() : std::string());
        if (endFunc) endFunc(1, "");
    });
}

std::optional<std::string> NetClientInstance::OnMessage(const std::string& message, MessageHandler msgHandler) {
    if (!clientRoom) return "NetClient.OnMessage: no room is joined";
    std::string error;
    if (!clientRoom->OnMessage(message, Deliverer(std::move(msgHandler)), error)) return error;
    return std::nullopt;
}

void NetClientInstance::RpcCall(const std::string& message, const std::string& jsonParams,
                                MessageHandler rpcBackHandler) {
    // The handler is registered before the request goes out, so a quick reply cannot arrive
    // without one.
    if (std::optional<std::string> failure = OnMessage(message, std::move(rpcBackHandler))) {
        Dbg::LogError("NetClient.RpcCall " + message + ": " + *failure);
        return;
    }
    clientRoom->Send(message, jsonParams, [message](const std::string& error) {
        if (!error.empty()) Dbg::LogError("NetClient.RpcCall " + message + " send error: " + error);
    });
}

// A room that closes stays in clientRoom, so the pointer alone does not prove an open connection.
bool NetClientInstance::IsConnectOpen() const { return clientRoom && clientRoom->IsOpen(); }

}  // namespace app
