/*
 * Checks that the static senders of UIDataTransfer reach the script event channel with the right
 * name and payload, before the sender returns. The fixture installs a sink that turns each event
 * into one line of text, and the tests compare those lines with the expected ones. The sink is
 * process-wide state, so it is set before each test and removed after it. Two further tests
 * replace the sink themselves, to cover a missing sink, a wrapped one and one that removes itself.
 */
#include "battle/UI/UIDataTransfer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/TS/JSEventChannel.h"

namespace battle {
namespace {

using app::JSEventChannel;
using app::JSEventParam;

struct Sent {
    std::string Name;
    JSEventParam Param;
};

// Turns a payload into comparable text: "none" for no payload, the bare number for an integer,
// braces for the record. The final std::get throws if the variant ever holds a fourth kind.
// std::to_string prints six decimals, so 40 shows as "40.000000" in the expected lines.
std::string Describe(const JSEventParam& p) {
    if (std::holds_alternative<std::monostate>(p)) return "none";
    if (const int32_t* v = std::get_if<int32_t>(&p)) return std::to_string(*v);
    const UIEventData_ToTS& r = std::get<UIEventData_ToTS>(p);
    return "{" + std::to_string(static_cast<int32_t>(r.Type)) + " " + std::to_string(r.Param1) + " " +
           std::to_string(r.Param2) + " " + std::to_string(r.Param3) + " " + std::to_string(r.Param4) + "}";
}

class UIDataTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        JSEventChannel::SetSink([this](const std::string& name, const JSEventParam& param) {
            Lines.push_back(name + " " + Describe(param));
        });
    }
    // The sink captures this fixture, so it has to go before the fixture is destroyed.
    void TearDown() override { JSEventChannel::SetSink({}); }
    std::vector<std::string> Lines;
};

// KillMonster sends the boss event first, and only when its second argument is not zero.
// PickupItem reduces its second argument to a flag: 3 gives 1 and 2 gives 0.
TEST_F(UIDataTransferTest, EachSenderDispatchesItsNameAndPayloadAtOnce) {
    struct Case {
        std::function<void()> Send;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {[] { UIDataTransfer::UpdateGold(25); }, {"onAddGold 25"}},
        {[] { UIDataTransfer::UpdateExp(-3); }, {"onAddExp -3"}},
        {[] { UIDataTransfer::KillMonster(7, 0); }, {"onAddKillCount 7"}},
        {[] { UIDataTransfer::KillMonster(7, 2); }, {"onKillBoss 2", "onAddKillCount 7"}},
        {[] { UIDataTransfer::Dead(); }, {"onDead none"}},
        {[] { UIDataTransfer::OpenGoldBox(); }, {"onGoldBox none"}},
        {[] { UIDataTransfer::OpenSkillBox(); }, {"onSkillBox none"}},
        {[] { UIDataTransfer::PickupItem(40, 3); }, {"onPickupItem {0 40.000000 1.000000 0.000000 0.000000}"}},
        {[] { UIDataTransfer::PickupItem(40, 2); }, {"onPickupItem {0 40.000000 0.000000 0.000000 0.000000}"}},
        {[] { UIDataTransfer::OnBattleNotice(1); }, {"onNotice 1"}},
        {[] { UIDataTransfer::OnPickupMapItem(9, 0); }, {"onPickupMapItem {0 9.000000 0.000000 0.000000 0.000000}"}},
        {[] { UIDataTransfer::OnBossBorn(501); }, {"OnBossBorn 501"}},
        {[] { UIDataTransfer::OnBossDead(501); }, {"OnBossDead 501"}},
        {[] { UIDataTransfer::SyncGlobalTime(12.5f); }, {"onSyncGlobalTime {0 12.500000 0.000000 0.000000 0.000000}"}},
        {[] { UIDataTransfer::SyncBossStatus(true, 501, 0.5f); },
         {"onSyncBossStatus {0 1.000000 501.000000 0.500000 0.000000}"}},
        {[] { UIDataTransfer::AddTotalReselectCount(2); }, {"addTotalReselectCount {0 2.000000 0.000000 0.000000 0.000000}"}},
        {[] { UIDataTransfer::AddUpgradeReselectCount(3); },
         {"addUpgradeReselectCount {0 3.000000 0.000000 0.000000 0.000000}"}},
        {[] { UIDataTransfer::AddMaxSkillTypeCount(4); }, {"addMaxSkillTypeCount {0 4.000000 0.000000 0.000000 0.000000}"}},
        {[] { UIDataTransfer::AddUpgradeLearnCountAdd(5); },
         {"addUpgradeLearnCountAdd {0 5.000000 0.000000 0.000000 0.000000}"}},
    };
    for (const Case& c : cases) {
        Lines.clear();
        // Lines is compared right after the call with nothing run in between, so a sender that
        // queued its event would fail here.
        c.Send();
        EXPECT_EQ(Lines, c.Expected);
    }
}

TEST_F(UIDataTransferTest, WithoutASinkEventsAreDroppedAndASinkMayBeWrapped) {
    // SetSink hands back the sink it replaces, here the fixture's, which is kept for the wrapper
    // below.
    JSEventChannel::Sink host = JSEventChannel::SetSink({});
    UIDataTransfer::Dead();
    EXPECT_TRUE(Lines.empty());
    // A recorder in front of the host forwards every event unchanged.
    std::vector<std::string> recorded;
    // host is captured by value and recorded by reference, so no event may be sent once this test
    // body has ended.
    JSEventChannel::SetSink([&recorded, host](const std::string& name, const JSEventParam& param) {
        recorded.push_back(name);
        host(name, param);
    });
    UIDataTransfer::UpdateGold(1);
    EXPECT_EQ(recorded, std::vector<std::string>{"onAddGold"});
    EXPECT_EQ(Lines, std::vector<std::string>{"onAddGold 1"});
}

// The sink goes on using its captured this after it has replaced itself, so the channel must keep
// the running callable alive until it returns. The second Dead then finds no sink, which leaves
// one line.
TEST_F(UIDataTransferTest, ASinkMayReplaceItselfWhileItRuns) {
    JSEventChannel::SetSink([this](const std::string& name, const JSEventParam&) {
        JSEventChannel::SetSink({});
        Lines.push_back("last " + name);
    });
    UIDataTransfer::Dead();
    UIDataTransfer::Dead();
    EXPECT_EQ(Lines, std::vector<std::string>{"last onDead"});
}

}  // namespace
}  // namespace battle
