// The process's one room connection for the scripts; NetClientInstance offers the same on
// objects of its own.
#pragma once

#include <memory>

#include "app/Net/NetClientInstance.h"

namespace app {

class NetClient {
public:
    static NetClientInstance& Shared();
    // A fresh shared connection; the old one's room goes with it (tests).
    static void Reset();

    static void Connect(const std::string& endpoint, const std::string& roomName, const std::string& sOptions,
                        NetClientInstance::EndFunc endFunc) {
        Shared().Connect(endpoint, roomName, sOptions, std::move(endFunc));
    }
    static std::optional<std::string> OnMessage(const std::string& message, NetClientInstance::MessageHandler handler) {
        return Shared().OnMessage(message, std::move(handler));
    }
    static void RpcCall(const std::string& message, const std::string& jsonParams,
                        NetClientInstance::MessageHandler handler) {
        Shared().RpcCall(message, jsonParams, std::move(handler));
    }
    static bool IsConnectOpen() { return Shared().IsConnectOpen(); }

private:
    static inline std::shared_ptr<NetClientInstance> Shared_;
};

}  // namespace app
