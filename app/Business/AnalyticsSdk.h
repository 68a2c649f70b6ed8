// Analytics for the scripts: typed events with parameters from a JSON object, sent to the
// analytics service (here the local JSON-lines stand-in in the persistent folder,
// "analytics/events.jsonl", when the "analytics" service settings name it).
#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/AnalyticsLog.h"

namespace app {

class AnalyticsSdk {
public:
    // Starts the service's dependency check and returns; the check finishes on a pool thread.
    static void Init();
    // Waits for a started check (start-up does not; tests and shutdown do).
    static void WaitForInit();
    // The event with the parameters that jsonParams' members give, in document order. An invalid
    // JSON text (or one that is not an object) logs nothing and gives the reader's error.
    static std::optional<std::string> LogEvent(const std::string& eventName, const std::string& jsonParams);
    static void TestLog();

    // The members as typed parameters; other values are left out with an error line each.
    static std::optional<std::vector<platform::services::AnalyticsParameter>> ReadParameters(
        const std::string& jsonParams, std::string& error);
    // The service once its settings were read (none when it is not configured).
    static platform::services::AnalyticsLog* Service();
    // Forgets the service and its settings, so the next use reads them again (tests).
    static void Reset();

private:
    static void Send(const std::string& eventName, const std::vector<platform::services::AnalyticsParameter>& params);

    static inline std::mutex Lock_;
    static inline bool Loaded_ = false;
    static inline std::unique_ptr<platform::services::AnalyticsLog> Service_;
    static inline std::future<void> Check_;
};

}  // namespace app
