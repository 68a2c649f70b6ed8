// A stand-in analytics service: each event becomes one JSON object on its own line of a file,
// written and flushed at once. When the file would pass its size cap it is moved aside to
// "<file>.1" (replacing the older one) and a new file begun, so the two never hold more than
// twice the cap. Any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::services {

struct AnalyticsParameter {
    std::string Name;
    std::variant<int64_t, double, std::string> Value;
};

class AnalyticsLog {
public:
    explicit AnalyticsLog(std::string path, uint64_t maxBytes = 1 << 20);
    // {"time": <ms since 1970>, "event": name, "parameters": {name: value, ...}}; false when the
    // file cannot be written.
    bool Write(std::string_view eventName, const std::vector<AnalyticsParameter>& parameters);
    const std::string& Path() const { return Path_; }
    // Crash reports are "fatal" once the service asked for it; kept for the debug overlay.
    void SetUncaughtExceptionsFatal(bool fatal);
    bool UncaughtExceptionsFatal() const;

private:
    std::string Path_;
    uint64_t MaxBytes_;
    mutable std::mutex Lock_;
    bool Fatal_ = false;
};

}  // namespace platform::services
