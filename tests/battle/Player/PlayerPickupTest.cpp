// The hero's pickups in a real battle world: sums, events in their order, map items, boxes, items,
// heals, timed skills, a dead hero, and the saturating sums.
#include <gtest/gtest.h>

#include <limits>

#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Skill/SkillTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/RemoveSkillBuffer.h"
#include "battle/Player/PickupBuffer.h"
#include "battle/Player/PickupSkillTag.h"
#include "battle/Player/PlayerMapItemInfo.h"
#include "battle/Player/PlayerPickupSystem.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/DropItem/LootWorld.h"

namespace battle::test {
namespace {

using app::EDropItemAction;
using platform::ecs::Entity;

// Param1 and Param2 carry what the action needs: an amount for gold, experience and heals, or for
// CastSkill the skill id and how long it lasts. The id matters even with EDropItemAction::None,
// since map items are matched by it.
PickupBuffer Entry(EDropItemAction action, int32_t id, double p1 = 0, double p2 = 0,
                   app::ECreatureType from = app::ECreatureType::None) {
    PickupBuffer e;
    e.Action = action;
    e.DropItemId = id;
    e.FromCreatureType = from;
    e.Param1 = p1;
    e.Param2 = p2;
    return e;
}

// Queues the entries behind those already waiting and switches the hero's buffer on. The pickup
// pass switches the buffer off once it has handled the entries, so each batch has to enable it
// again.
void Pick(LootWorld& b, std::initializer_list<PickupBuffer> entries) {
    auto q = b.World().GetBuffer<PickupBuffer>(b.Hero);
    for (const PickupBuffer& e : entries) q.Add(e);
    b.World().SetBufferEnabled<PickupBuffer>(b.Hero, true);
}

TEST(PlayerPickup, EntriesOfOneFrameAreSummedAndReportedGoldBeforeExperience) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Heard is the complete list in the order the scripts get it, so an extra event fails a case
    // just as a missing one does.
    struct Case {
        const char* Name;
        std::vector<PickupBuffer> Entries;
        std::vector<std::string> Heard;
    };
    // The scripts hear the event sent last first: boxes and items come back in reverse queue
    // order, and gold, sent before experience, is heard after it. The second number of an item
    // event is 1 for a boss drop and 0 for an elite's. In the sums, 3 - 3 gold and -1 experience
    // stay silent, and 2e9 + 2e9 is held at 2147483647.
    const Case cases[] = {
        {"five orbs of 5, each truncated, one event",
         {Entry(EDropItemAction::AddExp, 21, 5.9), Entry(EDropItemAction::AddExp, 21, 5),
          Entry(EDropItemAction::AddExp, 21, 5), Entry(EDropItemAction::AddExp, 21, 5),
          Entry(EDropItemAction::AddExp, 21, 5)},
         {"onAddExp 25"}},
        {"gold queued before experience reaches the scripts after it",
         {Entry(EDropItemAction::AddGold, 22, 3), Entry(EDropItemAction::AddExp, 21, 5)},
         {"onAddExp 5", "onAddGold 3"}},
        {"sums of 0 or less send nothing",
         {Entry(EDropItemAction::AddGold, 22, 3), Entry(EDropItemAction::AddGold, 22, -3),
          Entry(EDropItemAction::AddExp, 21, -1)},
         {}},
        {"large sums saturate instead of wrapping",
         {Entry(EDropItemAction::AddGold, 22, 2e9), Entry(EDropItemAction::AddGold, 22, 2e9)},
         {"onAddGold " + std::to_string(kMax)}},
        {"boxes and items, each in its entry's turn",
         {Entry(EDropItemAction::GoldBox, 26), Entry(EDropItemAction::SkillBox, 25),
          Entry(EDropItemAction::AddItem, 28, 0, 0, app::ECreatureType::Boss),
          Entry(EDropItemAction::AddItem, 28, 0, 0, app::ECreatureType::Elite)},
         {"onPickupItem {28 0 0 0}", "onPickupItem {28 1 0 0}", "onSkillBox -", "onGoldBox -"}},
        {"nothing beyond the common steps", {Entry(EDropItemAction::None, 40), Entry(EDropItemAction::AddSkillUI, 41)},
         {}},
    };
    for (const Case& c : cases) {
        LootWorld b;
        b.Spawn();
        auto q = b.World().GetBuffer<PickupBuffer>(b.Hero);
        for (const PickupBuffer& e : c.Entries) q.Add(e);
        b.World().SetBufferEnabled<PickupBuffer>(b.Hero, true);
        b.Frames(1);
        EXPECT_EQ(b.Heard, c.Heard) << c.Name;
        // The entries must be gone and the buffer off even where nothing was sent, or the next
        // frame would count the same pickups again.
        EXPECT_TRUE(b.World().GetBuffer<PickupBuffer>(b.Hero).IsEmpty()) << c.Name;
        EXPECT_FALSE(b.World().IsBufferEnabled<PickupBuffer>(b.Hero)) << c.Name;
    }
}

// The match is by DropItemId alone: the entry's action is None, the two items of id 29 lie at
// different positions, and both go. The item of id 7 between them shows that removing from the
// list neither skips an entry nor takes a neighbour.
TEST(PlayerPickup, AnyPickupOfAMapItemsIdRemovesEveryEntryOfThatIdWithOneEventEach) {
    LootWorld b;
    b.Spawn();
    auto items = b.World().GetBuffer<PlayerMapItemInfo>(b.Hero);
    items.Add({{29, {1, 0, 0}, 0}});
    items.Add({{7, {2, 0, 0}, 0}});
    items.Add({{29, {3, 0, 0}, 0}});
    Pick(b, {Entry(EDropItemAction::None, 29)});
    b.Frames(1);
    EXPECT_EQ(b.Heard, (std::vector<std::string>{"onPickupMapItem {29 0 0 0}", "onPickupMapItem {29 0 0 0}"}));
    items = b.World().GetBuffer<PlayerMapItemInfo>(b.Hero);
    // Stops here if the count is wrong, since the next check indexes the first element.
    ASSERT_EQ(items.Length(), 1);
    EXPECT_EQ(items[0].Value.DropItemId, 7);
}

// The heal parameters add up as AddPercent, so 0.2 and 0.3 become a single Cure of 0.5 with no
// fixed AddValue.
TEST(PlayerPickup, HealsAreSummedIntoOneCure) {
    LootWorld b;
    b.Spawn();
    Pick(b, {Entry(EDropItemAction::AddHp, 23, 0.2), Entry(EDropItemAction::AddHp, 23, 0.3)});
    b.Frames(1);
    auto cures = b.World().GetBuffer<CreatureDataProcess>(b.Hero);
    ASSERT_TRUE(cures.IsCreated());
    ASSERT_EQ(cures.Length(), 1);
    EXPECT_EQ(cures[0].Type, ECreatureDataProcess::Cure);
    EXPECT_FLOAT_EQ(cures[0].AddPercent, 0.5f);
    EXPECT_EQ(cures[0].AddValue, 0);
}

// Param1 of 1 names the skill and Param2 of 0.1 is its time. The enabled PickupSkillTag holds both
// while the time runs; learning and removal each go out as a request in a global queue.
TEST(PlayerPickup, ATimedSkillIsLearnedAndTakenAwayWhenItsTimeIsUp) {
    LootWorld b;
    b.Spawn();
    Pick(b, {Entry(EDropItemAction::CastSkill, 27, 1, 0.1)});
    b.Frames(1);
    auto& w = b.World();
    ASSERT_TRUE(w.IsComponentEnabled<PickupSkillTag>(b.Hero));
    EXPECT_EQ(w.GetComponent<PickupSkillTag>(b.Hero).SkillId, 1);
    EXPECT_FLOAT_EQ(w.GetComponent<PickupSkillTag>(b.Hero).ContTime, 0.1f);
    auto asked = b.Global().CreateSkillBuffer;
    bool learned = false;
    for (int32_t i = 0; i < asked.Length(); ++i) learned |= asked[i].SkillId == 1 && asked[i].Master == b.Hero;
    EXPECT_TRUE(learned);
    bool removed = false;
    // Looks into the queue after every frame and stops at the first hit, because a request may be
    // taken away by a later frame. Ten frames without one count as a failure.
    for (int i = 0; i < 10 && !removed; ++i) {
        b.Frames(1);
        auto q = b.Global().RemoveSkillBuffer;
        for (int32_t k = 0; k < q.Length(); ++k) removed |= q[k].SkillId == 1 && q[k].Master == b.Hero;
    }
    EXPECT_TRUE(removed);
    EXPECT_FALSE(w.IsComponentEnabled<PickupSkillTag>(b.Hero));
}

// Death postpones pickups instead of dropping them: both entries wait in the buffer, and clearing
// InDeadTag is enough for the next frame to handle them. The unknown action 12 is logged without
// losing the gold queued with it.
TEST(PlayerPickup, ADeadHeroKeepsHisEntriesAndAnUnknownActionIsLogged) {
    LootWorld b;
    b.Spawn();
    auto& w = b.World();
    w.SetComponentEnabled<InDeadTag>(b.Hero, true);
    Pick(b, {Entry(EDropItemAction::AddGold, 22, 3), Entry(static_cast<EDropItemAction>(12), 32)});
    b.Frames(1);
    EXPECT_EQ(w.GetBuffer<PickupBuffer>(b.Hero).Length(), 2);
    EXPECT_TRUE(b.Heard.empty());

    // Capturing starts after the dead hero's frame, so the error has to come from the frame in
    // which he is alive.
    platform::engine::LogCapture log;
    w.SetComponentEnabled<InDeadTag>(b.Hero, false);
    b.Frames(1);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "PlayerPickupJob error, 不存在的action:12"));
    EXPECT_EQ(b.Heard, std::vector<std::string>{"onAddGold 3"});
}

TEST(PlayerPickup, TheSkillsHearEveryPickupAndTheHitPointRatioBeforeTheHealOrZeroWithoutAMaximum) {
    struct Case {
        int32_t CurHp, MaxHp;
        float Ratio;
    };
    // 30 of 40 hit points give 0.75, taken before the heal of 0.2 counts. A maximum of 0 or -10
    // gives 0, so neither a division by zero nor a negative ratio reaches the skills.
    for (const Case& c : {Case{30, 40, 0.75f}, Case{30, 0, 0.0f}, Case{5, -10, 0.0f}}) {
        LootWorld b;
        b.Spawn();
        auto& w = b.World();
        const Entity skill = w.CreateEntity(SkillTag{1});
        w.AddBuffer<SkillTriggerData>(skill);
        w.GetBuffer<SkillEntities>(b.Hero).Add({skill});
        auto& creature = w.GetComponent<CreatureProperties>(b.Hero);
        creature.CurHp = c.CurHp;
        creature.MaxHp = c.MaxHp;
        Pick(b, {Entry(EDropItemAction::AddHp, 23, 0.2), Entry(EDropItemAction::AddGold, 22, 1)});
        // Updates the pickup system alone instead of running a frame, so no other system can take
        // the triggers or change the hit points before the checks.
        b.W.Frame->Find("PlayerPickupSystem")->Update();
        auto heard = w.GetBuffer<SkillTriggerData>(skill);
        // Each entry raises two triggers in queue order, first OnPickupItem with the drop item's
        // id and then the one for its kind, so two entries make four.
        ASSERT_EQ(heard.Length(), 4);
        EXPECT_EQ(heard[0].Type, app::ESkillTrigger::OnPickupItem);
        EXPECT_EQ(heard[0].IntValue1, 23);
        EXPECT_EQ(heard[1].Type, app::ESkillTrigger::OnPickupHp);
        EXPECT_FLOAT_EQ(heard[1].FloatValue1, c.Ratio);
        EXPECT_EQ(heard[2].Type, app::ESkillTrigger::OnPickupItem);
        EXPECT_EQ(heard[2].IntValue1, 22);
        EXPECT_EQ(heard[3].Type, app::ESkillTrigger::OnPickupGold);
    }
}

// Scaled multiplies by one plus the factor and clamps the result from 0 to the int32_t maximum: 25
// * 1.2 = 30, 10 * (1 - 2) = -10 becomes 0, and 2000000000 * 2 is held at 2147483647. AddSaturated
// stops at either end of int32_t instead.
TEST(PlayerPickup, ScaledSumsSaturate) {
    EXPECT_EQ(PlayerPickupSystem::AddSaturated(std::numeric_limits<int32_t>::max(), 1),
              std::numeric_limits<int32_t>::max());
    EXPECT_EQ(PlayerPickupSystem::AddSaturated(std::numeric_limits<int32_t>::min(), -1),
              std::numeric_limits<int32_t>::min());
    EXPECT_EQ(PlayerPickupSystem::Scaled(25, 0.2f), 30);
    EXPECT_EQ(PlayerPickupSystem::Scaled(10, -2), 0);
    EXPECT_EQ(PlayerPickupSystem::Scaled(2000000000, 1), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace battle::test
