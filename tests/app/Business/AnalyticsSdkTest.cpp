/*
 * Checks how AnalyticsSdk turns a JSON text into typed parameters and writes each event as one
 * JSON line to a file. The SDK keeps static state, so the fixture resets it around each test, and
 * a test that needs the service writes its settings before the first Init or LogEvent. Results are
 * read back from the event file, while skipped members and a failed start-up are checked through
 * the captured log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Business/AnalyticsSdk.h"
#include "app/Business/ServiceSettings.h"
#include "platform/engine/EngineLog.h"
#include "tests/app/Resource/StoreFolder.h"

namespace app {
namespace {

using platform::engine::LogLevel;
using platform::services::AnalyticsParameter;
using Value = std::variant<int64_t, double, std::string>;

// A missing file gives an empty list, because the first getline already fails.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class AnalyticsSdkTest : public testing::Test {
protected:
    void SetUp() override { AnalyticsSdk::Reset(); }
    void TearDown() override { AnalyticsSdk::Reset(); }
    // Wraps the argument as the "analytics" member, so {"MaxBytes": 300} is stored as
    // {"analytics":{"MaxBytes": 300}}. The temporary stream closes at the end of the statement, so
    // the file is complete before the SDK reads it.
    void Configure(const std::string& analytics) {
        std::ofstream(ServiceSettings::PathOf(ServiceSettings::FileName)) << R"({"analytics":)" + analytics + "}";
    }
    std::string EventsPath() const { return ServiceSettings::PathOf("analytics/events.jsonl"); }

    testing_support::StoreFolder Folder{"analytics"};
    platform::engine::LogCapture Log;
};

// Whole numbers are accepted within the 32-bit range, whose two limits are in the second case, and
// are held as int64_t. 5000000000 lies outside and is left out with an error. An unsupported
// member does not fail the call: in the null, object and array case "k" is still returned, and the
// errors follow the order of the members. A null has no type name, so its message ends after the
// colon.
TEST_F(AnalyticsSdkTest, MembersBecomeTypedParametersInOrderAndOthersAreLoggedAndLeftOut) {
    struct Case {
        const char* Json;
        std::vector<std::pair<std::string, Value>> Params;
        std::vector<std::string> Errors;
    } cases[] = {
        {R"({"a": 1, "b": 2.5, "c": "x"})", {{"a", int64_t{1}}, {"b", 2.5}, {"c", std::string("x")}}, {}},
        {R"({"z": -7, "a": 2147483647, "m": -2147483648})",
         {{"z", int64_t{-7}}, {"a", int64_t{2147483647}}, {"m", int64_t{-2147483648LL}}}, {}},
        {R"({"n": 5000000000})", {}, {"AnalyticsSdk.LogEvent 出现不认识的数据类型:Int64"}},
        {R"({"flag": true})", {}, {"AnalyticsSdk.LogEvent 出现不认识的数据类型:Boolean"}},
        {R"({"none": null, "o": {}, "l": [1], "k": 3})",
         {{"k", int64_t{3}}},
         {"AnalyticsSdk.LogEvent 出现不认识的数据类型:", "AnalyticsSdk.LogEvent 出现不认识的数据类型:Object",
          "AnalyticsSdk.LogEvent 出现不认识的数据类型:Array"}},
        {"{}", {}, {}},
    };
    for (const Case& c : cases) {
        Log.Clear();
        std::string error;
        auto params = AnalyticsSdk::ReadParameters(c.Json, error);
        ASSERT_TRUE(params.has_value()) << c.Json << ": " << error;
        // The sizes must match before the loop below indexes the result.
        ASSERT_EQ(params->size(), c.Params.size()) << c.Json;
        for (size_t i = 0; i < c.Params.size(); ++i) {
            EXPECT_EQ((*params)[i].Name, c.Params[i].first) << c.Json;
            // Comparing variants also compares the type they hold, so an integer 1 returned as the
            // double 1.0 would fail.
            EXPECT_EQ((*params)[i].Value, c.Params[i].second) << c.Json;
        }
        EXPECT_EQ(Log.Texts(LogLevel::Error), c.Errors) << c.Json;
    }
}

// LogEvent returns an optional error, so a false result means success. "[1, 2]" is valid JSON but
// not an object and is refused like broken text. Neither refusal writes a line, which leaves two
// lines for four calls.
TEST_F(AnalyticsSdkTest, EventsAreWrittenAsJsonLinesAndInvalidTextLogsNothing) {
    Configure("{}");
    EXPECT_FALSE(AnalyticsSdk::LogEvent("mission_end", R"({"mission": 1, "time": 12.5, "result": "win", "x": true})"));
    EXPECT_FALSE(AnalyticsSdk::LogEvent("empty", "{}"));
    EXPECT_TRUE(AnalyticsSdk::LogEvent("bad", "{not json").has_value());
    EXPECT_TRUE(AnalyticsSdk::LogEvent("bad", "[1, 2]").has_value());
    const auto lines = Lines(EventsPath());
    ASSERT_EQ(lines.size(), 2u);
    // The ordered JSON type keeps the members as written, so the dump below also checks their
    // order. The boolean "x" is missing from it.
    const auto first = nlohmann::ordered_json::parse(lines[0]);
    EXPECT_EQ(first["event"], "mission_end");
    EXPECT_EQ(first["parameters"].dump(), R"({"mission":1,"time":12.5,"result":"win"})");
    EXPECT_TRUE(first["time"].is_number_integer());
    EXPECT_EQ(nlohmann::json::parse(lines[1])["parameters"], nlohmann::json::object());
}

TEST_F(AnalyticsSdkTest, TheDeveloperTestLogsItsFiveEvents) {
    Configure("{}");
    AnalyticsSdk::TestLog();
    const auto lines = Lines(EventsPath());
    ASSERT_EQ(lines.size(), 5u);
    std::vector<std::string> events;
    for (const auto& l : lines) events.push_back(nlohmann::json::parse(l)["event"]);
    EXPECT_EQ(events, (std::vector<std::string>{"test_start", "test_start_parameter", "test_start_int", "test_start_str",
                                                "test_start_array"}));
    const auto percent = nlohmann::json::parse(lines[1])["parameters"]["percent"];
    // The value starts as a float, and 0.4f widened to double is about 0.400000006, so comparing
    // with the double 0.4 would fail.
    EXPECT_EQ(percent.get<double>(), static_cast<double>(0.4f));
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[4])["parameters"].dump(),
              R"({"level":5,"character":1,"gold":1000,"money":2141})");
}

// Ten events do not fit into 300 bytes, so the file is moved to the ".1" name along the way. The
// newest event must be the last line of the current file, which shows that writing goes on after a
// move.
TEST_F(AnalyticsSdkTest, TheFileIsMovedAsideWhenItWouldPassItsCap) {
    Configure(R"({"MaxBytes": 300})");
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(AnalyticsSdk::LogEvent("e" + std::to_string(i), R"({"i": 1})"));
    const auto current = Lines(EventsPath());
    const auto previous = Lines(EventsPath() + ".1");
    EXPECT_FALSE(previous.empty());
    EXPECT_LE(std::filesystem::file_size(EventsPath()), 300u);
    EXPECT_EQ(nlohmann::json::parse(current.back())["event"], "e9");
}

// Init does its check on another thread, so WaitForInit must come before the log is read. Without
// settings the check logs an error, while LogEvent still reports success and creates no file.
TEST_F(AnalyticsSdkTest, InitChecksOnAPoolThreadAndAnUnconfiguredServiceIsNotAvailable) {
    AnalyticsSdk::Init();
    AnalyticsSdk::WaitForInit();
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "could not resolve all analytics dependencies"));
    EXPECT_FALSE(AnalyticsSdk::LogEvent("later", R"({"a": 1})"));  // the game goes on
    EXPECT_FALSE(std::filesystem::exists(EventsPath()));

    // Reset drops the failed state, so the second Init reads the settings written just below.
    AnalyticsSdk::Reset();
    Log.Clear();
    Configure("{}");
    AnalyticsSdk::Init();
    AnalyticsSdk::WaitForInit();
    EXPECT_FALSE(Log.Contains(LogLevel::Error, "analytics"));
    ASSERT_NE(AnalyticsSdk::Service(), nullptr);
    EXPECT_TRUE(AnalyticsSdk::Service()->UncaughtExceptionsFatal());
}

}  // namespace
}  // namespace app
