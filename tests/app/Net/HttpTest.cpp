/*
 * Runs the Http calls against a loopback server and checks answers, errors, retries and log lines.
 * A test adds its routes, starts a request, pumps with RunUntil or RunQuietly until the callback
 * has filled a local variable, and then asserts. Time-outs count game time, which moves by the
 * step given to the pump, so a test decides when a request expires. The callbacks capture locals
 * by reference, so those must live until the pumping ends.
 */
#include "app/Net/Http.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Game/XPlatform.h"
#include "tests/app/Net/NetFixture.h"

namespace app {
namespace {

using platform::engine::LogLevel;
using Route = ::testing_support::LoopbackServer::Route;

class HttpTest : public testing_support::NetFixture {
protected:
    // Pumps until the first answer and then a while longer, so that a second callback would be
    // counted and fail the check. retryTimes counts the attempts after the first, timeout is in
    // seconds of game time, and a step of 0 keeps the clock still, so no time-out can occur.
    Http::DataPtr GetAndWait(const std::string& url, int32_t retryTimes, int32_t timeout, double step = 0.0) {
        Http::DataPtr got;
        int calls = 0;
        // The time is taken inside the callback because the quiet run afterwards can move the
        // clock further.
        Http::Get(url, [&](const Http::DataPtr& data) { got = data, ++calls, AnsweredAt = GameSeconds; }, retryTimes,
                  timeout);
        RunUntil([&] { return calls > 0; }, step);
        RunQuietly(step);
        EXPECT_EQ(calls, 1);
        return got;
    }
    // A route that never answers, so that a request to it can end only by its time-out.
    Route Silent() {
        Route route;
        route.Silent = true;
        return route;
    }
    // The game time at which the last GetAndWait answered.
    double AnsweredAt = -1.0;
};

TEST_F(HttpTest, GetFillsTheResultFromTheBody) {
    Server.Add("/ok", {200, "hello"});
    Http::DataPtr data = GetAndWait(Server.Url("/ok"), 3, 7);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text, "hello");
    EXPECT_EQ(std::string(data->bytes.begin(), data->bytes.end()), "hello");
    EXPECT_EQ(data->url, Server.Url("/ok"));
    EXPECT_FALSE(data->error.has_value());
    EXPECT_TRUE(data->Request);
    // Answers can hold tokens: without the developer switch the log gets the status and length.
    EXPECT_TRUE(Log.Contains(LogLevel::Info, Server.Url("/ok") + " GetURL Result: status 200, 5 bytes"));
    EXPECT_FALSE(Log.Contains(LogLevel::Info, Server.Url("/ok") + " GetURL Result:hello"));
}

// With the developer switch on, answers, form data and JSON bodies are logged whole.
TEST_F(HttpTest, TheDeveloperSwitchLogsAnswersAndBodiesWhole) {
    // The switch is static, so it is turned off again before the checks; left on, it would change
    // what later tests find in the log.
    XPlatform::isWindowsDebug = true;
    Server.Add("/ok", {200, "hello"});
    Server.Add("/form", {200, "taken"});
    Server.Add("/json", {200, "{\"ok\":1}"});
    GetAndWait(Server.Url("/ok"), 0, 7);
    Http::DataPtr got;
    Http::Post(Server.Url("/form"), {{"s", std::string("hello")}}, [&](const Http::DataPtr& data) { got = data; });
    // Starts at -1 because 0 is already the code of a failed post, so code >= 0 means that an
    // answer came.
    int32_t code = -1;
    Http::AsyncPostByJson(Server.Url("/json"), "{\"token\":2}", [&](int32_t c, const std::string&) { code = c; });
    RunUntil([&] { return got != nullptr && code >= 0; });
    XPlatform::isWindowsDebug = false;
    EXPECT_TRUE(Log.Contains(LogLevel::Info, Server.Url("/ok") + " GetURL Result:hello"));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "Post Data: s=hello"));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "{\"token\":2}"));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "SendWebRequest return 1 {\"ok\":1}"));
}

TEST_F(HttpTest, AFailingGetIsRetriedThenReportsTheError) {
    const std::string url = Server.Url("/missing");
    Http::DataPtr data = GetAndWait(url, 2, 7);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text, "");
    EXPECT_EQ(data->error, std::optional<std::string>("HTTP 404"));
    // Two retries after the first attempt make three requests. The log counts them down as left 1
    // and left 0, and the last failure has a line of its own without a count.
    EXPECT_EQ(Server.Requests().size(), 3u);
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "[Http.GetURL]retry request url " + url + "HTTP 404 failed. left 1"));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "[Http.GetURL]retry request url " + url + "HTTP 404 failed. left 0"));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "[Http.GetURL] request url " + url + "HTTP 404 failed. "));
}

TEST_F(HttpTest, TheFinalFailureIsLoggedEvenWithoutShowLog) {
    Http::ShowLog = false;
    const std::string url = Server.Url("/missing");
    Http::DataPtr data = GetAndWait(url, 1, 7);
    // Put back before the ASSERT, which would leave the test early and keep the logging off for
    // the tests that follow.
    Http::ShowLog = true;
    ASSERT_TRUE(data);
    // Compares the whole list, so a retry line that slipped through would fail the test too.
    EXPECT_EQ(Log.Texts(LogLevel::Info), std::vector<std::string>{"[Http.GetURL] request url " + url + "HTTP 404 failed. "});
}

TEST_F(HttpTest, ASilentServerTimesOutOnGameTimeWithGrowingLimits) {
    Server.Add("/silent", Silent());
    Http::DataPtr data = GetAndWait(Server.Url("/silent"), 1, 2, 0.5);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text, "");
    EXPECT_EQ(data->error, std::optional<std::string>(""));
    // Two attempts of more than 2 s and 4 s of game time.
    EXPECT_GT(AnsweredAt, 6.0);
    // The clock moves in steps of half a second, so each limit is noticed a little late. The upper
    // bound leaves room for that, yet a further attempt would exceed it.
    EXPECT_LT(AnsweredAt, 8.0);
}

// The time-out is measured on the game clock, which only the test moves: twice the time-out of
// wall time passes without an answer, then the clock moves past it and the request fails.
TEST_F(HttpTest, WhileGameTimeStandsStillNoRequestTimesOut) {
    Http::TransferTimeouts.StallMs = 60000;  // the transfer layer's own wall-clock limit stays out of reach
    Server.Add("/silent", Silent());
    Http::DataPtr got;
    int calls = 0;
    Http::Get(Server.Url("/silent"), [&](const Http::DataPtr& data) { got = data, ++calls; }, 0, 1);
    RunQuietly(0.0, std::chrono::milliseconds(2000));
    EXPECT_EQ(calls, 0);
    // 0.9 s is still below the limit of 1 s; the 0.2 s added later makes 1.1 s and passes it.
    GameSeconds += 0.9;
    RunQuietly(0.0, std::chrono::milliseconds(50), 5);
    EXPECT_EQ(calls, 0);
    GameSeconds += 0.2;
    RunUntil([&] { return calls > 0; });
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(got->error, std::optional<std::string>(""));
}

TEST_F(HttpTest, GetAnyOneDeliversTheFirstGoodAnswerOnce) {
    Route slow{200, "slow"};
    // The delay keeps this answer behind the good one, and the quiet run of 1000 ms below outlasts
    // it, so a second delivery would show up in texts.
    slow.PieceDelayMs = 600;
    Server.Add("/good", {200, "good"});
    Server.Add("/slow", slow);
    std::vector<std::string> texts;
    Http::GetAnyOne({Server.Url("/missing"), Server.Url("/good"), Server.Url("/slow")},
                    [&](const Http::DataPtr& data) { texts.push_back(data->text); }, 0, 7);
    // Waiting for all three requests makes sure that the slow one is really under way when the
    // good answer has been delivered.
    RunUntil([&] { return Server.Requests().size() == 3 && !texts.empty(); });
    RunQuietly(0.0, std::chrono::milliseconds(1000));
    EXPECT_EQ(texts, std::vector<std::string>{"good"});
}

TEST_F(HttpTest, GetAnyOneDeliversTheLastFailureWhenAllFailAndNothingForNoAddress) {
    std::vector<Http::DataPtr> got;
    Http::GetAnyOne({Server.Url("/a"), Server.Url("/b")}, [&](const Http::DataPtr& data) { got.push_back(data); }, 0, 7);
    // An empty list makes no callback at all, so the single entry expected below comes from the
    // two failing addresses.
    Http::GetAnyOne({}, [&](const Http::DataPtr& data) { got.push_back(data); });
    RunUntil([&] { return !got.empty(); });
    RunQuietly();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->error, std::optional<std::string>("HTTP 404"));
}

TEST_F(HttpTest, GetMultiUrlFillsEveryResultInTurn) {
    Server.Add("/1", {200, "one"});
    Server.Add("/2", {200, "two"});
    // The caller creates the results, one for each address in the same order, and keeps shared
    // pointers to read them afterwards.
    std::vector<Http::DataPtr> datas = {std::make_shared<HttpData>(), std::make_shared<HttpData>()};
    bool ended = false;
    // The lambda captures nothing on purpose. A coroutine copies its parameters into its frame,
    // while captures stay in the lambda object, a temporary that is gone after this statement. The
    // flag is passed by reference, so ended must outlive the routine.
    GlobalCoroutine::StartCoroutine([](std::vector<std::string> urls, std::vector<Http::DataPtr> results,
                                       bool& done) -> platform::engine::Routine {
        co_await GlobalCoroutine::StartCoroutine(Http::GetMultiURL(urls, results, 7, 0));
        done = true;
    }({Server.Url("/1"), Server.Url("/2")}, datas, ended));
    RunUntil([&] { return ended; });
    EXPECT_EQ(datas[0]->text, "one");
    EXPECT_EQ(datas[1]->text, "two");
}

TEST_F(HttpTest, AFormPostSendsIntegersAsFourLittleEndianBytes) {
    Server.Add("/form", {200, "taken"});
    // 258 is 0x0102, so the low byte 0x02 comes first, then 0x01 and two zero bytes.
    EXPECT_EQ(Http::BuildForm({{"n", int32_t{258}}})[0].Value, (std::vector<uint8_t>{0x02, 0x01, 0x00, 0x00}));
    Http::DataPtr got;
    Http::Post(Server.Url("/form"), {{"n", int32_t{258}}, {"s", std::string("hello")}},
               [&](const Http::DataPtr& data) { got = data; });
    RunUntil([&] { return got != nullptr; });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text, "taken");
    EXPECT_FALSE(got->error.has_value());
    ASSERT_EQ(Server.Requests().size(), 1u);
    const std::string request = Server.Requests()[0];
    EXPECT_EQ(request.rfind("POST /form ", 0), 0u);
    EXPECT_NE(request.find(std::string("name=\"n\"")), std::string::npos);
    // The explicit length of 4 is needed: without it the string would end at the first zero byte
    // and the search would cover two bytes only.
    EXPECT_NE(request.find(std::string("\x02\x01\x00\x00", 4)), std::string::npos);
    EXPECT_NE(request.find("hello"), std::string::npos);
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "Post Data: 2 fields to " + Server.Url("/form")));
}

TEST_F(HttpTest, AFormPostThatTimesOutIsAnError) {
    Server.Add("/silent", Silent());
    Http::DataPtr got;
    Http::Post(Server.Url("/silent"), {}, [&](const Http::DataPtr& data) { got = data; }, 2);
    RunUntil([&] { return got != nullptr; }, 0.5);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text, "");
    // A form post reports its time-out with a text of its own, unlike Get.
    EXPECT_EQ(got->error, std::optional<std::string>("Request timed out"));
}

TEST_F(HttpTest, AJsonPostSendsTheBodyAndAnswersWithACode) {
    Server.Add("/json", {200, "{\"ok\":1}"});
    std::vector<std::pair<int32_t, std::string>> answers;
    auto record = [&](int32_t code, const std::string& text) { answers.emplace_back(code, text); };
    Http::AsyncPostByJson(Server.Url("/json"), "{\"a\":2}", record);
    // Nothing listens on this port, so the connection fails and the callback gets code 0 with a
    // message.
    Http::AsyncPostByJson("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/json", "{}", record);
    RunUntil([&] { return answers.size() == 2; });
    ASSERT_EQ(answers.size(), 2u);
    // The two posts may finish in either order; sorting by code puts the failure, 0, before the
    // success, 1.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers[0].first, 0);
    EXPECT_NE(answers[0].second, "");
    EXPECT_EQ(answers[1], (std::pair<int32_t, std::string>{1, "{\"ok\":1}"}));
    const std::string request = Server.Requests().at(0);
    EXPECT_NE(request.find("Content-Type: application/json"), std::string::npos);
    EXPECT_NE(request.find("Accept: application/json"), std::string::npos);
    // The body is 7 bytes long and ends the request, which is also the length that the log reports
    // in place of the text.
    EXPECT_EQ(request.substr(request.size() - 7), "{\"a\":2}");
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "SendWebRequest return 1 status 200, 8 bytes"));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "7 bytes of JSON"));
    EXPECT_FALSE(Log.Contains(LogLevel::Info, "{\"a\":2}"));
    // The number in the log is not the callback's code: the failed post logs 2 but answers with 0.
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "SendWebRequest return 2"));
}

TEST_F(HttpTest, WithoutARoutineRunnerEveryCallbackStillComesWithAnError) {
    // Without a runner no routine can start, so the callbacks must come from within the calls
    // themselves. That is why the failures are checked without any pumping.
    GlobalCoroutine::StartCoroutine = nullptr;
    int failures = 0;
    Http::Get(Server.Url("/x"), [&](const Http::DataPtr& data) { failures += data->error.has_value(); });
    Http::Post(Server.Url("/x"), {}, [&](const Http::DataPtr& data) { failures += data->error.has_value(); });
    Http::AsyncPostByJson(Server.Url("/x"), "{}", [&](int32_t code, const std::string&) { failures += code == 0; });
    EXPECT_EQ(failures, 3);
}

}  // namespace
}  // namespace app
