// A room-based real-time client over one WebSocket connection per room: join a named room
// (creating it when it does not exist) with options, receive the room's messages by type, send
// typed messages. The wire protocol is ours and documented in docs/rooms.md; every message is one
// JSON text frame. All callbacks arrive through the dispatcher given to the client.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/WebSocket.h"

namespace platform::net {

class Room {
public:
    using MessageHandler = std::function<void(const nlohmann::json& message)>;

    Room(Dispatcher dispatcher, WebSocketOptions options);

    // Set by the server's answer to the join.
    const std::string& Name() const { return Name_; }
    const std::string& Id() const { return Id_; }
    const std::string& SessionId() const { return SessionId_; }

    // The room's one handler for a message type. False, with the reason, when the type already
    // has a handler.
    bool OnMessage(const std::string& type, MessageHandler handler, std::string& error);
    // Sends a message of the type with a string payload; done("") once sent, done(reason) if not.
    void Send(const std::string& type, std::string payload, std::function<void(std::string error)> done);
    // Open: joined, and the connection neither closed nor lost.
    bool IsOpen() const;

    // The server closed the connection (close code); the connection failed or was lost (message,
    // possibly more than once over a room's life).
    std::function<void(int code)> OnLeave;
    std::function<void(std::string message)> OnError;

private:
    friend class RoomClient;
    void Deliver(const std::string& text);

    WebSocketClient Connection_;
    std::string Name_;
    std::string Id_;
    std::string SessionId_;
    bool Joined_ = false;
    std::map<std::string, MessageHandler, std::less<>> Handlers_;
};

class RoomClient {
public:
    using JoinDone = std::function<void(std::shared_ptr<Room> room, std::string error)>;

    // How long a join waits for the server's answer when the options' FirstMessageTimeout is 0.
    static constexpr std::chrono::milliseconds DefaultJoinTimeout{10000};

    RoomClient(std::string endpoint, Dispatcher dispatcher, WebSocketOptions options = {});
    const std::string& Endpoint() const { return Endpoint_; }

    // Opens a connection to the endpoint and asks to join or create the room. done gets the room,
    // or none and the reason (bad address, connection refused, certificate, the server's refusal,
    // the connection ending before the answer, no answer within the join timeout). done is called
    // exactly once unless the client's dispatcher stops running.
    void JoinOrCreate(const std::string& roomName, const nlohmann::json& options, JoinDone done);

private:
    std::string Endpoint_;
    Dispatcher Dispatch_;
    WebSocketOptions Options_;
};

}  // namespace platform::net
