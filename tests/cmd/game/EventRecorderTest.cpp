/*
 * Checks a recorder that steps in front of whatever sink the script event channel has, adds up the
 * numeric kill, experience and gold events and passes what it hears on to that sink. Each test
 * installs a host sink of its own, calls Ensure, dispatches events and compares the recorder's
 * totals with what the host received. The sink belongs to the whole process, so a scope guard puts
 * the earlier one back.
 */
#include "EventRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

using app::JSEventChannel;
using app::JSEventParam;

struct Seen {
    std::string Name;
    JSEventParam Param;
};

// Declare it before the recorder: locals are destroyed in reverse, so the recorder lets go of the
// channel before the earlier sink returns.
struct ChannelScope {
    JSEventChannel::Sink Before = JSEventChannel::SetSink({});
    ~ChannelScope() { JSEventChannel::SetSink(std::move(Before)); }
};

TEST(EventRecorder, SumsKillsExpAndGoldAndForwardsEveryEventUnchanged) {
    ChannelScope scope;
    std::vector<Seen> host;
    JSEventChannel::SetSink([&](const std::string& n, const JSEventParam& p) { host.push_back({n, p}); });
    EventRecorder recorder;
    recorder.Ensure();
    recorder.Ensure();  // once in front is enough
    const battle::UIEventData_ToTS record{};
    JSEventChannel::DispatchJSEvent("onAddExp", 5);
    JSEventChannel::DispatchJSEvent("onAddGold", 3);
    JSEventChannel::DispatchJSEvent("onAddKillCount", 2);
    JSEventChannel::DispatchJSEvent("onKillBoss", 1);
    JSEventChannel::DispatchJSEvent("onAddExp", 7);
    JSEventChannel::DispatchJSEvent("onDead");
    JSEventChannel::DispatchJSEvent("onAddGold", record);  // not a number: forwarded, not summed

    ASSERT_EQ(host.size(), 7u);
    EXPECT_EQ(host[0].Name, "onAddExp");
    EXPECT_EQ(std::get<int32_t>(host[0].Param), 5);
    EXPECT_EQ(host[3].Name, "onKillBoss");
    EXPECT_EQ(host[5].Name, "onDead");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(host[5].Param));
    EXPECT_TRUE(std::holds_alternative<battle::UIEventData_ToTS>(host[6].Param));
    // 5 + 7; the boss event adds nothing to Kills, and the record sent as gold counts only in
    // Events.
    EXPECT_EQ(recorder.Exp, 12);
    EXPECT_EQ(recorder.Gold, 3);
    EXPECT_EQ(recorder.Kills, 2);
    EXPECT_EQ(recorder.Events, 7);
}

TEST(EventRecorder, StepsInFrontOfANewHostAndHandsTheChannelBack) {
    ChannelScope scope;
    int first = 0, second = 0;
    JSEventChannel::SetSink([&](const std::string&, const JSEventParam&) { ++first; });
    {
        EventRecorder recorder;
        recorder.Ensure();
        JSEventChannel::DispatchJSEvent("onAddExp", 1);
        // A restarted host makes itself the sink again.
        JSEventChannel::SetSink([&](const std::string&, const JSEventParam&) { ++second; });
        EXPECT_FALSE(recorder.InFront());
        JSEventChannel::DispatchJSEvent("onAddExp", 1);  // not seen by the recorder
        recorder.Ensure();
        JSEventChannel::DispatchJSEvent("onAddExp", 1);
        // The second dispatch went past the recorder, so only two of the three count.
        EXPECT_EQ(recorder.Exp, 2);
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    JSEventChannel::DispatchJSEvent("onAddExp", 1);  // straight to the host now
    EXPECT_EQ(second, 3);
}

}  // namespace
}  // namespace game
