/*
 * Appends events to a file as lines of JSON and keeps the fatal flag. Write builds its line first,
 * then under the lock makes the folder, moves a full file aside and appends. The file is opened
 * anew for each event, so no handle stays open between calls.
 */
#include "platform/services/AnalyticsLog.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace platform::services {

namespace fs = std::filesystem;

AnalyticsLog::AnalyticsLog(std::string path, uint64_t maxBytes) : Path_(std::move(path)), MaxBytes_(maxBytes) {}

bool AnalyticsLog::Write(std::string_view eventName, const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // When a name occurs twice, the later value replaces the earlier.
    for (const AnalyticsParameter& p : parameters)
        std::visit([&](const auto& v) { params[p.Name] = v; }, p.Value);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // Names and texts come from scripts: invalid UTF-8 is replaced, never a reason to lose the line.
    const std::string line =
        nlohmann::ordered_json{{"time", now.count()}, {"event", eventName}, {"parameters", params}}.dump(
            -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
        "\n";
    // The time was taken before the lock, so lines from two threads may land slightly out of time
    // order.
    std::lock_guard lock(Lock_);
    std::error_code ec;
    fs::create_directories(fs::path(Path_).parent_path(), ec);
    const uintmax_t size = fs::exists(Path_, ec) ? fs::file_size(Path_, ec) : 0;
    // With a cap of 1000, a file of 950 and a line of 60 bytes, 1010 passes the cap and the file
    // is moved. An empty file is not moved, whatever the line's length.
    if (!ec && size > 0 && size + line.size() > MaxBytes_) {
        fs::rename(Path_, Path_ + ".1", ec);
    }
    std::ofstream out(Path_, std::ios::binary | std::ios::app);
    if (!out) return false;
    out << line;
    out.flush();
    return static_cast<bool>(out);
}

void AnalyticsLog::SetUncaughtExceptionsFatal(bool fatal) {
    std::lock_guard lock(Lock_);
    Fatal_ = fatal;
}

bool AnalyticsLog::UncaughtExceptionsFatal() const {
    std::lock_guard lock(Lock_);
    return Fatal_;
}

}  // namespace platform::services
