/*
 * Turns a script's JSON object into typed parameters and writes them as one event to the analytics
 * log. The log is made on first use, under Lock_, by whichever thread asks first: the check that
 * Init starts or an event being sent. Without an "analytics" section the service stays null, and
 * events are dropped while LogEvent still reports no error. Reset waits for a running check before
 * it destroys the log, because the check works on a plain pointer to it.
 */
#include "app/Business/AnalyticsSdk.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/Business/ServiceSettings.h"
#include "app/Debug/Dbg.h"

namespace app {

using platform::services::AnalyticsLog;
using platform::services::AnalyticsParameter;

namespace {

constexpr uint64_t DefaultMaxBytes = 1 << 20;

// Names a rejected value for the error line in ReadParameters. An unsigned 9223372036854775807
// still reads as "Int64", one more as "UInt64", and null gives an empty name.
const char* TypeName(const nlohmann::ordered_json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "";
        case nlohmann::json::value_t::boolean: return "Boolean";
        case nlohmann::json::value_t::number_integer: return "Int64";
        case nlohmann::json::value_t::number_unsigned:
            return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? "Int64" : "UInt64";
        case nlohmann::json::value_t::object: return "Object";
        case nlohmann::json::value_t::array: return "Array";
        default: return "Unknown";
    }
}

}  // namespace

// Lock_ covers only the creation. The returned pointer is used after the lock is released and is
// valid until Reset.
AnalyticsLog* AnalyticsSdk::Service() {
    std::lock_guard lock(Lock_);
    if (!Loaded_) {
        // Set before the settings are read, so a missing section is remembered too and the file is
        // not read again for each event.
        Loaded_ = true;
        nlohmann::json settings = ServiceSettings::Section("analytics");
        if (settings.is_object()) {
            uint64_t cap = DefaultMaxBytes;
            // The parser gives the unsigned type only to non-negative whole numbers, so -5, 2.5,
            // "100" and 0 all keep the default of 1048576.
            if (auto m = settings.find("MaxBytes"); m != settings.end() && m->is_number_unsigned() && m->get<uint64_t>() > 0)
                cap = m->get<uint64_t>();
            Service_ = std::make_unique<AnalyticsLog>(ServiceSettings::PathOf("analytics/events.jsonl"), cap);
        }
    }
    return Service_.get();
}

void AnalyticsSdk::Reset() {
    // Must come before the lock: the check takes Lock_ inside Service(), so waiting while holding
    // it would deadlock.
    WaitForInit();
    std::lock_guard lock(Lock_);
    Loaded_ = false;
    Service_.reset();
}

void AnalyticsSdk::Init() {
    // The future stays valid until WaitForInit takes its result, so repeated calls start one
    // check; after that wait, Init can start another.
    if (Check_.valid()) return;
    // The future has to be kept, since a discarded one from std::async blocks in its destructor
    // until the task ends.
    Check_ = std::async(std::launch::async, [] {
        AnalyticsLog* service = Service();
        const char* result = service ? "Available" : "UnavailableOther";
        if (!service) {
            Dbg::LogError("AnalyticsSdk: could not resolve all analytics dependencies: {0}", result);
            return;
        }
        service->SetUncaughtExceptionsFatal(true);
    });
}

void AnalyticsSdk::WaitForInit() {
    // get() leaves Check_ invalid, so a second wait returns at once.
    if (Check_.valid()) Check_.get();
}

std::optional<std::vector<AnalyticsParameter>> AnalyticsSdk::ReadParameters(const std::string& jsonParams,
                                                                            std::string& error) {
    // The ordered variant keeps the members in document order; plain json would sort them by name.
    nlohmann::ordered_json members;
    try {
        members = nlohmann::ordered_json::parse(jsonParams);
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    if (!members.is_object()) {
        error = "AnalyticsSdk.LogEvent: the parameters are not a JSON object";
        return std::nullopt;
    }
    std::vector<AnalyticsParameter> params;
    for (const auto& [name, value] : members.items()) {
        // Whole numbers must fit 32 bits although they are stored as int64_t: -2147483648 passes,
        // while -2147483649 falls through to the error line. is_number_integer() is also true for
        // unsigned values, hence the exclusion.
        if (value.is_number_integer() && !value.is_number_unsigned() &&
            value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
            value.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
            params.push_back({name, value.get<int64_t>()});
        } else if (value.is_number_unsigned() && value.get<uint64_t>() <= std::numeric_limits<int32_t>::max()) {
            // Positive numbers arrive here: 2147483647 is kept, 2147483648 is left out and logged
            // as "Int64".
            params.push_back({name, static_cast<int64_t>(value.get<uint64_t>())});
        } else if (value.is_number_float()) {
            params.push_back({name, value.get<double>()});
        } else if (value.is_string()) {
            params.push_back({name, value.get<std::string>()});
        } else {
            Dbg::LogError(std::string("AnalyticsSdk.LogEvent 出现不认识的数据类型:") + TypeName(value));
        }
    }
    return params;
}

std::optional<std::string> AnalyticsSdk::LogEvent(const std::string& eventName, const std::string& jsonParams) {
    std::string error;
    std::optional<std::vector<AnalyticsParameter>> params = ReadParameters(jsonParams, error);
    if (!params) return error;
    Send(eventName, *params);
    return std::nullopt;
}

// A failed write is only logged, so LogEvent's caller does not learn of it.
void AnalyticsSdk::Send(const std::string& eventName, const std::vector<AnalyticsParameter>& params) {
    if (AnalyticsLog* service = Service(); service && !service->Write(eventName, params))
        Dbg::LogError("AnalyticsSdk: the event {0} could not be written to {1}", eventName, service->Path());
}

void AnalyticsSdk::TestLog() {
    Send("test_start", {});
    // Widening the float gives 0.4000000059604645, not the double 0.4.
    Send("test_start_parameter", {{"percent", static_cast<double>(0.4f)}});
    Send("test_start_int", {{"score", int64_t{42}}});
    Send("test_start_str", {{"strName", std::string("strValue")}});
    Send("test_start_array",
         {{"level", int64_t{5}}, {"character", int64_t{1}}, {"gold", int64_t{1000}}, {"money", int64_t{2141}}});
}

}  // namespace app
