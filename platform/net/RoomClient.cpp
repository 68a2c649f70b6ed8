/*
 * Joins a named room over a WebSocket and exchanges JSON objects with it, whose "op" says what
 * they are. JoinOrCreate connects, sends the join once the connection opens and takes the first
 * message as the answer; Joined_ then switches the same connection events from settling the join
 * to serving the room. Failures before that point go to the join callback, later ones to OnError
 * or OnLeave, and room messages pass through Deliver to the handler registered for their type.
 */
#include "platform/net/RoomClient.h"

#include <utility>

namespace platform::net {

using nlohmann::json;

namespace {

// A missing key and a value of another kind both give empty text, so callers need no check of
// their own before comparing.
std::string TextOf(const json& message, const char* key) {
    auto it = message.find(key);
    return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<json> ParseObject(const std::string& text) {
    json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return std::nullopt;
    return message;
}

}  // namespace

Room::Room(Dispatcher dispatcher, WebSocketOptions options) : Connection_(std::move(dispatcher), std::move(options)) {}

bool Room::OnMessage(const std::string& type, MessageHandler handler, std::string& error) {
    if (Handlers_.contains(type)) {
        error = "the room already has a handler for the message type \"" + type + "\"";
        return false;
    }
    Handlers_.emplace(type, std::move(handler));
    return true;
}

void Room::Send(const std::string& type, std::string payload, std::function<void(std::string error)> done) {
    // The payload travels as a JSON string inside "data", not as nested JSON: a payload of [1] is
    // sent as "[1]".
    Connection_.Send(json{{"op", "message"}, {"type", type}, {"data", std::move(payload)}}.dump(), std::move(done));
}

bool Room::IsOpen() const { return Joined_ && Connection_.IsOpen(); }

void Room::Deliver(const std::string& text) {
    std::optional<json> message = ParseObject(text);
    if (!message || TextOf(*message, "op") != "message" || !message->contains("type") ||
        !(*message)["type"].is_string()) {
        if (OnError) OnError("the room server sent a message that is not a room message");
        return;
    }
    auto it = Handlers_.find((*message)["type"].get<std::string>());
    // A message of a type without a handler is dropped without an error.
    if (it == Handlers_.end()) return;
    // A copy: the handler may register further handlers while it runs.
    MessageHandler handler = it->second;
    const auto data = message->find("data");
    handler(data != message->end() ? *data : json());
}

RoomClient::RoomClient(std::string endpoint, Dispatcher dispatcher, WebSocketOptions options)
    : Endpoint_(std::move(endpoint)), Dispatch_(std::move(dispatcher)), Options_(std::move(options)) {
    // The join is the first thing the server answers, so its deadline is the first message's.
    if (Options_.FirstMessageTimeout.count() <= 0) Options_.FirstMessageTimeout = DefaultJoinTimeout;
}

void RoomClient::JoinOrCreate(const std::string& roomName, const json& options, JoinDone done) {
    // The pending join keeps its room alive until the server answered or the connection ended.
    struct Pending {
        std::shared_ptr<Room> Held;
        JoinDone Done;
        // Both members are moved out before the callback runs, so the pending state no longer
        // keeps the room alive. An error text means failure and a null room; an empty one means
        // success.
        void Finish(std::string error) {
            std::shared_ptr<Room> room = std::move(Held);
            JoinDone call = std::move(Done);
            if (!call) return;
            if (!error.empty()) room.reset();
            call(std::move(room), std::move(error));
        }
    };
    auto room = std::make_shared<Room>(Dispatch_, Options_);
    auto pending = std::make_shared<Pending>(Pending{room, std::move(done)});
    // The events go to the connection the room itself owns; a strong reference there could keep
    // both alive for good.
    std::weak_ptr<Room> weak = room;

    WebSocketEvents events;
    events.OnOpen = [weak, request = json{{"op", "join"}, {"room", roomName}, {"options", options}}.dump()] {
        if (auto r = weak.lock()) r->Connection_.Send(request);
    };
    events.OnMessage = [weak, pending](std::string text) {
        // This strong reference keeps the room alive until the event returns, even when Finish
        // drops the one held by the pending join.
        std::shared_ptr<Room> r = weak.lock();
        if (!r) return;
        if (r->Joined_) return r->Deliver(text);
        std::optional<json> answer = ParseObject(text);
        const std::string op = answer ? TextOf(*answer, "op") : std::string();
        if (op == "joined") {
            // Set before Finish, so the callback already sees a joined room with its name and ids.
            r->Joined_ = true;
            r->Name_ = TextOf(*answer, "room");
            r->Id_ = TextOf(*answer, "roomId");
            r->SessionId_ = TextOf(*answer, "sessionId");
            pending->Finish("");
        } else if (op == "error") {
            std::string message = TextOf(*answer, "message");
            // Finish reads an empty text as success, so a refusal without a message gets a text
            // here.
            pending->Finish(message.empty() ? "the room server refused the join" : message);
        } else {
            pending->Finish("the room server did not answer the join as a room server");
        }
    };
    events.OnClose = [weak, pending](int code, std::string reason) {
        std::shared_ptr<Room> r = weak.lock();
        if (!r) return;
        if (!r->Joined_) {
            // Code 1006 without a reason ends in "(code 1006)"; a reason is added after a colon.
            std::string why = "the room server closed the connection before joining (code " + std::to_string(code) + ")";
            if (!reason.empty()) why += ": " + reason;
            return pending->Finish(why);
        }
        if (r->OnLeave) r->OnLeave(code);
    };
    events.OnError = [weak, pending](bool, std::string message) {
        std::shared_ptr<Room> r = weak.lock();
        if (!r) return;
        if (!r->Joined_) return pending->Finish(message);
        if (r->OnError) r->OnError(message);
    };
    std::string error;
    if (!room->Connection_.Connect(Endpoint_, std::move(events), error)) {
        // Answered like every other failure: later, through the dispatcher, never inside this call.
        Dispatch_([pending, error] { pending->Finish(error); });
    }
}

}  // namespace platform::net
