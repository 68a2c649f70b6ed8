// A room server of our own protocol on 127.0.0.1 for the room client's tests. It answers a join
// (refusing rooms named "refused", never answering for rooms named "silent"), and the messages a client sends by type:
//   "echo"  -> a message "echo" whose data is the request's payload parsed as JSON
//   "push"  -> the payload {"type": T, "data": V} comes back as a message T with data V
//   "kick"  -> a close frame with code 4001
//   "drop"  -> the socket is shut without a close frame
//   anything else is only recorded.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/WebSocket.h"

namespace app::testing_support {

class RoomServer {
public:
    using Id = platform::net::WebSocketServer::ConnectionId;

    explicit RoomServer(std::optional<platform::net::WebSocketServer::Tls> tls = std::nullopt)
        : Server_(Handlers(), std::move(tls)) {}

    uint16_t Port() const { return Server_.Port(); }
    std::string Url(const std::string& host = "127.0.0.1", bool secure = false) const {
        return std::string(secure ? "wss://" : "ws://") + host + ":" + std::to_string(Port()) + "/rooms";
    }
    // Messages of this type the server received (their payloads), in order.
    std::vector<std::string> Received(const std::string& type) const {
        std::lock_guard lock(Lock_);
        std::vector<std::string> payloads;
        for (const auto& [t, p] : Received_)
            if (t == type) payloads.push_back(p);
        return payloads;
    }
    nlohmann::json LastJoinOptions() const {
        std::lock_guard lock(Lock_);
        return JoinOptions_;
    }
    int Joins() const { return Joins_.load(); }
    // Sends a room message to every joined connection.
    void Broadcast(const std::string& type, const nlohmann::json& data) {
        std::vector<Id> ids;
        {
            std::lock_guard lock(Lock_);
            ids = Joined_;
        }
        for (Id id : ids) Server_.Send(id, Message(type, data));
    }

private:
    static std::string Message(const std::string& type, const nlohmann::json& data) {
        return nlohmann::json{{"op", "message"}, {"type", type}, {"data", data}}.dump();
    }

    platform::net::WebSocketServer::Handlers Handlers() {
        platform::net::WebSocketServer::Handlers h;
        h.OnMessage = [this](Id id, std::string text) { Handle(id, text); };
        h.OnGone = [this](Id id) {
            std::lock_guard lock(Lock_);
            std::erase(Joined_, id);
        };
        return h;
    }

    void Handle(Id id, const std::string& text) {
        nlohmann::json m = nlohmann::json::parse(text, nullptr, false);
        if (!m.is_object()) return;
        const std::string op = m.value("op", "");
        if (op == "join") {
            const std::string room = m.value("room", "");
            if (room == "refused") {
                Server_.Send(id, nlohmann::json{{"op", "error"}, {"message", "room refused"}}.dump());
                Server_.Close(id, 4000);
                return;
            }
            if (room == "silent") return;
            {
                std::lock_guard lock(Lock_);
                JoinOptions_ = m.value("options", nlohmann::json());
                Joined_.push_back(id);
            }
            ++Joins_;
            Server_.Send(id, nlohmann::json{{"op", "joined"}, {"room", room}, {"roomId", "r-" + room},
                                            {"sessionId", "s" + std::to_string(id)}}
                                 .dump());
            return;
        }
        if (op != "message") return;
        const std::string type = m.value("type", "");
        const std::string payload = m.value("data", "");
        {
            std::lock_guard lock(Lock_);
            Received_.emplace_back(type, payload);
        }
        if (type == "echo") {
            Server_.Send(id, Message("echo", nlohmann::json::parse(payload, nullptr, false)));
        } else if (type == "push") {
            nlohmann::json p = nlohmann::json::parse(payload, nullptr, false);
            if (p.is_object()) Server_.Send(id, Message(p.value("type", ""), p.value("data", nlohmann::json())));
        } else if (type == "kick") {
            Server_.Close(id, 4001);
        } else if (type == "drop") {
            Server_.Drop(id);
        }
    }

    mutable std::mutex Lock_;
    std::vector<std::pair<std::string, std::string>> Received_;
    std::vector<Id> Joined_;
    nlohmann::json JoinOptions_;
    std::atomic<int> Joins_{0};
    platform::net::WebSocketServer Server_;  // last: its thread stops before the state above goes
};

}  // namespace app::testing_support
