/*
 * Drives the static AdSdk calls against a LocalAdNetwork whose outcomes are scripted in JSON, and
 * checks what the script side would receive. Events come in through a sink on JSEventChannel,
 * which copies AdSdk's shared result record and showing flag at the moment of dispatch. The
 * network answers on its own thread, but its events are dispatched only while engine frames run,
 * so a test chooses whether to run frames while it waits. A test that expects an ad to be shown
 * first calls InitSDK and then runs more than five seconds of game time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Business/AdSdk.h"
#include "app/Game/XPlatform.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "app/TS/JSEventChannel.h"
#include "app/Utility/Loom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::LogLevel;
using platform::services::LocalAdNetwork;

// The order of the placements matters: the tests expect index 0 to be "revive" and index 1 to be
// "bonus". The start-up test searches the log for the AppKey text, so the two have to change
// together.
constexpr const char* Config = R"({"AppId": "app-42", "AppKey": "very-secret-key", "Channel": "", "SubChannel": "",
  "Placements": {"revive": {"rewarded": "scene-r"}, "bonus": {"rewarded": "scene-b", "banner": "scene-bb"}}})";

// One event as the sink saw it. The record and the flag are copied because both are static in
// AdSdk and later callbacks change them.
struct Seen {
    std::string Event;
    AdBackInfo Record;
    bool Showing;
};

class AdSdkTest : public testing::Test {
protected:
    // The configuration is placed in the zip text cache, where InitSDK finds it without a real
    // resource file. The replaced sink is kept so that TearDown can put it back.
    void SetUp() override {
        Loom::Initialize(Engine);
        XResource::ZipTextCache.clear();
        PutConfig(Config);
        Previous = JSEventChannel::SetSink([this](const std::string& name, const JSEventParam&) {
            Events.push_back({name, AdSdk::m_BackInfo, AdSdk::IsAdShowing()});
        });
    }
    // The sink captures this fixture and must be gone before the fixture is destroyed. The network
    // and the text cache are static too and would otherwise carry over into the next test.
    void TearDown() override {
        AdSdk::UseNetwork(nullptr);
        JSEventChannel::SetSink(Previous);
        XResource::ZipTextCache.clear();
    }
    static void PutConfig(const std::string& text) {
        XResource::ZipTextCache[XPath::GetUniqueNameByFullpath(AdSdk::AndroidConfigPath)] =
            XResource::Bytes(text.begin(), text.end());
    }
    // With outcomes ["reward"] and the default delay the text becomes {"DelayMs": 1, "Placements":
    // {"revive": {"Outcomes": ["reward"]}}}. Only "revive" is known to the network, although the
    // configuration also names "bonus".
    void UseNetwork(const std::string& outcomes, int delayMs = 1) {
        AdSdk::UseNetwork(std::make_unique<LocalAdNetwork>(nlohmann::json::parse(
            R"({"DelayMs": )" + std::to_string(delayMs) + R"(, "Placements": {"revive": {"Outcomes": )" + outcomes +
            "}}}")));
    }
    // Frames of the engine's 0.02 s step.
    void RunSeconds(double seconds) {
        // Adding 0.5 rounds to the nearest frame, as the division may land just below a whole
        // number: 5.1 s gives 255 frames and 0.2 s gives 10.
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) Engine.RunFrame();
    }
    // Runs frames while it waits, so queued events are dispatched. The limit is ten seconds of
    // real time, not game time, and a timeout returns false, which fails the caller's ASSERT
    // instead of hanging the run.
    bool RunUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Waits like RunUntil but runs no frame, so events queued by the network's thread stay
    // undispatched and a test can look at the state in between.
    bool WaitFor(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
            if (std::chrono::steady_clock::now() > until) return false;
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const Seen& s : Events) n += s.Event == event;
        return n;
    }

    // Declared before Engine, so it is built first and destroyed last.
    platform::engine::LogCapture Log;
    platform::engine::Engine Engine;
    JSEventChannel::Sink Previous;
    std::vector<Seen> Events;
};

TEST_F(AdSdkTest, StartUpReadsTheConfigurationWithoutLoggingTheKey) {
    UseNetwork(R"(["reward"])");
    AdSdk::InitSDK();
    EXPECT_TRUE(AdSdk::Inited);
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "InitSDK finished!"));
    EXPECT_EQ(AdSdk::m_adParams.GetAdPlacement(0), "revive");
    EXPECT_EQ(AdSdk::m_adParams.GetAdPlacement(1), "bonus");
    // Two placements are configured, so 2 is one past the end; it and the negative index give
    // nullopt instead of failing.
    EXPECT_EQ(AdSdk::m_adParams.GetAdPlacement(2), std::nullopt);
    EXPECT_EQ(AdSdk::m_adParams.GetAdPlacement(-1), std::nullopt);
    EXPECT_EQ(AdSdk::m_adParams.GetSceneId("bonus", "banner"), "scene-bb");
    EXPECT_EQ(AdSdk::m_adParams.GetSceneId("bonus", "video"), "");
    EXPECT_EQ(AdSdk::m_adParams.GetSceneId("none", "rewarded"), "");
    EXPECT_EQ(AdSdk::Network().Channel(), "");  // empty channels are not set
    EXPECT_TRUE(AdSdk::Network().DeviceInfoDenied("gaid"));
    for (const auto& e : Log.Entries()) EXPECT_EQ(e.Text.find("very-secret-key"), std::string::npos) << e.Text;
}

// Covers an empty text, malformed JSON, and valid JSON whose AppId is a number instead of a
// string. The log is cleared on each round so that an earlier round's error cannot satisfy the
// check.
TEST_F(AdSdkTest, AMissingOrBrokenConfigurationEndsStartUpInTheGuard) {
    for (const char* text : {"", "{broken", R"({"AppId": 5})"}) {
        UseNetwork(R"(["reward"])");
        Log.Clear();
        PutConfig(text);
        AdSdk::InitSDK();
        EXPECT_FALSE(AdSdk::Inited) << text;
        EXPECT_TRUE(Log.Contains(LogLevel::Error, "AdSdk init failed with:")) << text;
    }
}

// The "silent" outcome never calls back, so the showing flag stays set after the first accepted
// request. Two seconds later the five-second interval refuses with -1. Four seconds after that the
// interval has passed, and the flag refuses with -2. The refused request did not restart the
// interval, or the last call would still return -1. The show count of 1 proves that neither
// refusal reached the network.
TEST_F(AdSdkTest, RequestsWithinFiveSecondsAreRefusedAndAnUnansweredShowBlocksTheNext) {
    UseNetwork(R"(["silent", "reward"])");
    AdSdk::InitSDK();
    Engine.RunFrame();
    EXPECT_EQ(AdSdk::showAutoAd("revive"), -1);  // the first 5 s of game time
    RunSeconds(5.1);
    EXPECT_EQ(AdSdk::showAutoAd("revive"), 1);
    EXPECT_TRUE(AdSdk::IsAdShowing());
    RunSeconds(2);
    EXPECT_EQ(AdSdk::showAutoAd("revive"), -1);
    RunSeconds(4);
    Log.Clear();
    EXPECT_EQ(AdSdk::showAutoAdByScene("revive", "scene-r"), -2);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "Advertisements cannot be played overlapping!"));
    EXPECT_EQ(AdSdk::Network().ShowCount(), 1);
}

TEST_F(AdSdkTest, EachEventReadsItsOwnRecordAndTheFlagIsClearFromTheVideoStart) {
    UseNetwork(R"(["reward"])", 0);  // every callback before the next frame
    AdSdk::InitSDK();
    RunSeconds(5.1);
    ASSERT_EQ(AdSdk::showAutoAd("revive"), 1);
    // No frame runs here, so the flag must have been cleared by the network's callback and not by
    // the dispatch of an event.
    ASSERT_TRUE(WaitFor([] { return AdSdk::Network().ShowCount() == 1 && !AdSdk::IsAdShowing(); }));
    // Gives the network's thread time to make its remaining callbacks before a frame dispatches
    // anything. If events read whatever record was latest, the first one would then show Close
    // instead of Start.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(RunUntil([&] { return Events.size() == 4; }));
    const std::pair<const char*, AdCode> expected[] = {{"AdSdk_onAd_VideoStart", AdCode::Start},
                                                       {"AdSdk_onAd_Reward", AdCode::CanReward},
                                                       {"AdSdk_onAd_VideoEnd", AdCode::CanReward},
                                                       {"AdSdk_onAd_VideoClosedEvent", AdCode::Close}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Events[i].Event, expected[i].first);
        EXPECT_EQ(Events[i].Record.adCode, expected[i].second) << Events[i].Event;
        EXPECT_EQ(Events[i].Record.adPlacementId, "revive");
        EXPECT_FALSE(Events[i].Showing);
    }
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "AdSdk_onAd_VideoStart set adShow false"));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "onAdVideoClosedEvent set adShow false"));
}

// WaitFor runs no frames, so the empty event list after it shows that the failure is only queued.
// A single frame then delivers it with the network's code and message.
TEST_F(AdSdkTest, ALoadFailureIsRecordedAndDispatchedOnTheNextFrame) {
    UseNetwork(R"(["loadfail"])");
    AdSdk::InitSDK();
    RunSeconds(5.1);
    ASSERT_EQ(AdSdk::showAutoAd("revive"), 1);
    ASSERT_TRUE(WaitFor([] { return !AdSdk::IsAdShowing(); }));
    // The network's thread clears the flag just before it queues the event: give it that moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Events.empty());
    Engine.RunFrame();
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].Event, "AdSdk_onAd_LoadFail");
    EXPECT_EQ(Events[0].Record.adCode, AdCode::Failed);
    EXPECT_EQ(Events[0].Record.adErrCode, "2001");
    EXPECT_EQ(Events[0].Record.adErrMsg, "no fill");
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "onAdLoadFail set adShow false"));
}

TEST_F(AdSdkTest, AfterTwoStartUpsACompletedViewRewardsOnce) {
    UseNetwork(R"(["reward"])");
    AdSdk::InitSDK();
    AdSdk::InitSDK();
    EXPECT_EQ(AdSdk::Network().ListenerCount(), 1u);
    RunSeconds(5.1);
    ASSERT_EQ(AdSdk::showAutoAd("revive"), 1);
    ASSERT_TRUE(RunUntil([&] { return Count("AdSdk_onAd_VideoClosedEvent") == 1; }));
    RunSeconds(0.2);
    EXPECT_EQ(Count("AdSdk_onAd_Reward"), 1);
}

TEST_F(AdSdkTest, APlayFailureAndAnUnconfiguredNetworkReachTheScriptsAsFailures) {
    UseNetwork(R"(["playfail"])");
    AdSdk::InitSDK();
    RunSeconds(5.1);
    ASSERT_EQ(AdSdk::showAutoAd("revive"), 1);
    ASSERT_TRUE(RunUntil([&] { return !Events.empty(); }));
    EXPECT_EQ(Events[0].Event, "AdSdk_onAd_VideoPlayFail");
    EXPECT_EQ(Events[0].Record.adCode, AdCode::Failed);

    // A null configuration makes a network that is not available. The request is still accepted
    // with 1, and the failure arrives later as a load failure event.
    AdSdk::UseNetwork(std::make_unique<LocalAdNetwork>(nullptr));
    Events.clear();
    AdSdk::InitSDK();
    EXPECT_FALSE(AdSdk::IsAdReady("revive"));
    // The earlier request in this test counts towards the five-second interval, so game time has
    // to move on again before the next one.
    RunSeconds(5.1);
    ASSERT_EQ(AdSdk::showAutoAd("revive"), 1);
    ASSERT_TRUE(RunUntil([&] { return !Events.empty(); }));
    EXPECT_EQ(Events[0].Event, "AdSdk_onAd_LoadFail");
    EXPECT_NE(Events[0].Record.adErrMsg.find("not available"), std::string::npos);
}

// "bonus" gets its user data although the network has no outcomes for it, because the placements
// come from the configuration. For the same reason it is never ready here while "revive" is.
TEST_F(AdSdkTest, UserDataGoesToEveryPlacementInOrder) {
    UseNetwork(R"(["reward"])");
    AdSdk::InitSDK();
    AdSdk::setAutoLoadExtra("user-1", "vip");
    EXPECT_EQ(AdSdk::Network().LocalExtra("bonus"),
              (std::map<std::string, std::string>{{"UserExtraData", "vip"}, {"UserId", "user-1"}}));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "call setAutoLoadExtra placementId:revive userKey:user-1 extraData:vip"));
    EXPECT_TRUE(AdSdk::IsAdReady("revive"));
    EXPECT_FALSE(AdSdk::IsAdReady("bonus"));
}

}  // namespace
}  // namespace app
