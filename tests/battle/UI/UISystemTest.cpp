// The bridge in a real battle world: events out (every kind, last queued first), commands in
// (every command, one table), the polled state, and the two events of every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/Game/ESkillTrigger.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/EnterReviveTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Monster/MonsterDelayDestroy.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Global/DropItemCreateBuffer.h"
#include "battle/Global/RemoveSkillBuffer.h"
#include "battle/Player/LearnSkillBuffer.h"
#include "battle/Player/LocalPlayerDpsBuffer.h"
#include "battle/Player/PlayerMapItemInfo.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTag.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/DropItem/LootWorld.h"

namespace battle::test {
namespace {

using platform::ecs::Entity;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

// Appends an event to the hero's outgoing buffer, with the last two parameters left at 0. It goes
// out when UISystem next runs.
void Queue(LootWorld& b, UIEventToTS type, double p1 = 0, double p2 = 0) {
    b.World().GetBuffer<UIUpdateBuffer>(b.Hero).Add({type, p1, p2, 0, 0});
}

// Feeds the event kinds through one world, a frame apiece, and compares what the scripts heard.
// The buffer is read from its end, which is why the pair queued at the bottom arrives in reverse.
TEST(UISystem, EveryEventKindReachesTheScriptsLastQueuedFirst) {
    LootWorld b;
    b.Spawn();
    struct Case {
        UIEventToTS Type;
        double P1, P2;
        std::vector<std::string> Heard;
    };
    // Integer events cut the fraction off, so 12.9 arrives as 12. In the heard text "-" stands for
    // no payload, and a record shows its four parameters without its type. The last two kinds act
    // inside the battle and send nothing to the scripts.
    const Case cases[] = {
        {UIEventToTS::Gold, 12.9, 0, {"onAddGold 12"}},
        {UIEventToTS::Exp, 7, 0, {"onAddExp 7"}},
        {UIEventToTS::OnKillMonster, 3, 0, {"onAddKillCount 3"}},
        {UIEventToTS::OnKillMonster, 0, 1, {"onKillBoss 1", "onAddKillCount 0"}},
        {UIEventToTS::Dead, 0, 0, {"onDead -"}},
        {UIEventToTS::SkillGox, 0, 0, {"onSkillBox -"}},
        {UIEventToTS::GoldBox, 0, 0, {"onGoldBox -"}},
        {UIEventToTS::AddItem, 28, 3, {"onPickupItem {28 1 0 0}"}},
        {UIEventToTS::AddItem, 28, 2, {"onPickupItem {28 0 0 0}"}},
        {UIEventToTS::OnPickupMapItem, 29, 0, {"onPickupMapItem {29 0 0 0}"}},
        {UIEventToTS::OnBattleNotice, 1, 0, {"onNotice 1"}},
        {UIEventToTS::OnBossBorn, 1001, 0, {"OnBossBorn 1001"}},
        {UIEventToTS::OnBossDead, 1001, 0, {"OnBossDead 1001"}},
        {UIEventToTS::TS_MaxSkillTypeCount, 2, 0, {"addMaxSkillTypeCount {2 0 0 0}"}},
        {UIEventToTS::TS_UpgradeReselect, 3, 0, {"addUpgradeReselectCount {3 0 0 0}"}},
        {UIEventToTS::TS_TotalReselect, 4, 0, {"addTotalReselectCount {4 0 0 0}"}},
        {UIEventToTS::TS_UpgradeLearnSkillCount, 5, 0, {"addUpgradeLearnCountAdd {5 0 0 0}"}},
        {UIEventToTS::TS_MissionTimeRate, 0.5, 0, {}},
        {UIEventToTS::SmallMonsterToElite, 0, 0, {}},
    };
    for (const Case& c : cases) {
        b.Heard.clear();
        Queue(b, c.Type, c.P1, c.P2);
        b.Frames(1);
        EXPECT_EQ(b.Heard, c.Heard) << static_cast<int32_t>(c.Type);
    }
    // Set by the mission time rate row: 1 + 0.5 = 1.5.
    EXPECT_FLOAT_EQ(b.Global().TimeFactor(), 1.5f);

    // Two in one frame: the later first.
    b.Heard.clear();
    Queue(b, UIEventToTS::Gold, 4);
    Queue(b, UIEventToTS::Exp, 9);
    b.Frames(1);
    EXPECT_EQ(b.Heard, (std::vector<std::string>{"onAddExp 9", "onAddGold 4"}));
    EXPECT_TRUE(b.World().GetBuffer<UIUpdateBuffer>(b.Hero).IsEmpty());
}

// The rate is added to 1, so -1 would give a factor of 0 and stop the mission clock; 0.1 is used
// in its place. A kind with a name is logged by that name, one without by its number. Neither kind
// stops the remaining events from being handled.
TEST(UISystem, UnknownKindsAreLoggedAndATimeRateOfMinusOneOrLessGivesATenth) {
    LootWorld b;
    b.Spawn();
    LogCapture log;
    Queue(b, UIEventToTS::None);
    Queue(b, static_cast<UIEventToTS>(18));
    Queue(b, UIEventToTS::TS_MissionTimeRate, -1);
    b.Frames(1);
    EXPECT_TRUE(b.Heard.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "位置的UIEventToTs:18"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "位置的UIEventToTs:None"));
    EXPECT_FLOAT_EQ(b.Global().TimeFactor(), 0.1f);
}

TEST(UISystem, TimeAndBossStatusGoOutEveryFramePausedToo) {
    LootWorld b;
    b.Spawn();
    // The other tests expect Heard without the two events of every frame, so they have to be asked
    // for here.
    b.HearSyncEvents = true;
    // A boss count of 0 gives the leading 0 in the status event; the id and hit points are sent
    // even so.
    b.Global().GlobalData->CurrBossCount = 0;
    b.Global().GlobalBossInfo->MonsterId = 1001;
    b.Global().GlobalBossInfo->HpPercent = 0.25f;
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::Pause, 0, 0, 0, 0});
    // This frame applies the pause. Heard is cleared after it, so the two frames compared are both
    // paused ones.
    b.Frames(1);
    b.Heard.clear();
    b.Frames(2);
    ASSERT_EQ(b.Heard.size(), 4u);
    EXPECT_EQ(b.Heard[0], b.Heard[2]) << "the mission clock stands while paused";
    // rfind with position 0 looks only at the start of the text, so this checks the prefix and
    // leaves the clock's value open.
    EXPECT_EQ(b.Heard[0].rfind("onSyncGlobalTime {", 0), 0u);
    EXPECT_EQ(b.Heard[1], "onSyncBossStatus {0 1001 0.25 0}");
    EXPECT_TRUE(UIDataTransfer::InPause);
}

// Runs the commands one after another in a single world, so state left by one is still there for
// the next. Where that would disturb later steps, the test undoes it.
TEST(UISystem, EveryCommandActsAsItsRowSays) {
    LootWorld b;
    app::FightData::ServantProps = {{12, 2001}};
    b.Spawn();
    auto& w = b.World();
    const Entity hero = b.Hero;
    // A known face and position make the drop point below exact: (2, 3, 0) + 2 * (0, 1, 0) = (2,
    // 5, 0).
    w.GetComponent<CreatureForward>(hero).FaceForward = {0, 1, 0};
    w.GetComponent<platform::ecs::EntityTransform>(hero).Position = {2, 3, 0};
    // Sends one command through a whole frame and checks that the queue was emptied, whether or
    // not the command did anything.
    auto run = [&](UIEventData_ToCSharp c) {
        UIDataTransfer::UIEvents.push_back(c);
        b.Frames(1);
        EXPECT_TRUE(UIDataTransfer::UIEvents.empty());
    };
    // Searches the whole buffer, since other requests may share it. A match needs the same x and
    // y, a count of 1 and a scatter range of exactly 0.2f; z is not compared.
    auto hasDrop = [&](int32_t id, platform::engine::float3 pos) {
        auto q = b.Global().DropItemCreateBuffer;
        for (int32_t i = 0; i < q.Length(); ++i)
            if (q[i].DropItemId == id && q[i].Pos.x == pos.x && q[i].Pos.y == pos.y && q[i].Count == 1 &&
                q[i].RandomRange == 0.2f)
                return true;
        return false;
    };

    run({UIEventToCSharp::AddSkill, 9, 0, 0, 0});
    auto learn = w.GetBuffer<LearnSkillBuffer>(hero);
    // The entry is still there after a whole frame, so the learn queue takes it up in a later one.
    ASSERT_EQ(learn.Length(), 1);
    EXPECT_EQ(learn[0].SkillId, 9);

    // Two units along the hero's face; the request waits on the queue for the next frame's factory.
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::AddDropItem, ExpOrb, 2, 0, 0});
    b.Frames(1);
    EXPECT_TRUE(hasDrop(ExpOrb, {2, 5, 0}));

    run({UIEventToCSharp::Revive, 0, 0, 0, 0});
    EXPECT_TRUE(w.IsComponentEnabled<EnterReviveTag>(hero));
    // Switched off by hand, so the frames still to come do not act on the revive.
    w.SetComponentEnabled<EnterReviveTag>(hero, false);

    run({UIEventToCSharp::Pause, 0, 0, 0, 0});
    EXPECT_TRUE(b.Global().InPause());
    // The pause shows in two places: the battle's own state and the copy that the UI polls.
    EXPECT_TRUE(UIDataTransfer::InPause);
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::UnPause, 0, 0, 0, 0});
    b.Frames(1);
    EXPECT_FALSE(b.Global().InPause());

    // The parameters are current, maximum and extra hit points. Current 500 above maximum 300 is
    // kept as given, so this command does not clamp.
    run({UIEventToCSharp::ResumeFightHp, 500, 300, 7, 0});
    const CreatureProperties c = w.GetComponent<CreatureProperties>(hero);
    EXPECT_EQ(c.CurHp, 500);
    EXPECT_EQ(c.MaxHp, 300);
    EXPECT_EQ(c.ExtraHp, 7);
    // The polled copy has to follow within the same frame as the component.
    EXPECT_EQ(UIDataTransfer::HpInfo.Current, 500);
    EXPECT_EQ(UIDataTransfer::HpInfo.Max, 300);
    EXPECT_EQ(UIDataTransfer::HpInfo.Extra, 7);

    auto dps = w.GetBuffer<LocalPlayerDpsBuffer>(hero);
    ASSERT_GE(dps.Length(), 1);
    // Gives the first row some damage, so that the zero after the command is the command's doing.
    dps[0].DpsTotalDamage = 90;
    run({UIEventToCSharp::ClearPlayerDps, 0, 0, 0, 0});
    // The buffer is fetched again after the frame. Its first row is still there for summon 0, with
    // its damage back at zero.
    dps = w.GetBuffer<LocalPlayerDpsBuffer>(hero);
    EXPECT_EQ(dps[0].SummonId, 0);
    EXPECT_EQ(dps[0].DpsTotalDamage, 0);

    run({UIEventToCSharp::CollectionSaveData, 0, 0, 0, 0});
    EXPECT_EQ(UIDataTransfer::TotalDropExp, b.Global().TotalDropExp());
    EXPECT_EQ(UIDataTransfer::TotalDropGold, b.Global().TotalDropGold());

    run({UIEventToCSharp::RequestSkillList, 0, 0, 0, 0});
    EXPECT_TRUE(UIDataTransfer::SkillList.empty());

    // Ignored ones are consumed all the same.
    run({UIEventToCSharp::CloseSkillPanel, 0, 0, 0, 0});
    run({UIEventToCSharp::GemEffect, 0, 0, 0, 0});
    // A number without a named command is taken off the queue like the two ignored ones above.
    run({static_cast<UIEventToCSharp>(40), 0, 0, 0, 0});
}

// The commands do not heal or remove anything themselves; they queue requests for other systems,
// and those requests are what the checks read.
TEST(UISystem, HealAndRemovalCommandsQueueTheirRequests) {
    struct Case {
        UIEventData_ToCSharp Command;
        std::function<bool(LootWorld&)> Check;
    };
    const Case cases[] = {
        {{UIEventToCSharp::AddHp, 25, 0, 0, 0},
         [](LootWorld& b) {
             auto q = b.World().GetBuffer<CreatureDataProcess>(b.Hero);
             // 25 percent becomes the fraction 0.25. The last entry is read because the buffer may
             // already hold others.
             return q.IsCreated() && q.Length() >= 1 && q[q.Length() - 1].AddPercent == 0.25f &&
                    q[q.Length() - 1].Type == ECreatureDataProcess::Cure;
         }},
        {{UIEventToCSharp::RemoveSkill, 9, 0, 0, 0},
         [](LootWorld& b) {
             auto q = b.Global().RemoveSkillBuffer;
             return q.Length() == 1 && q[0].SkillId == 9 && q[0].Master == b.Hero;
         }},
    };
    for (const Case& c : cases) {
        // A new world for each case, since the removal check counts the whole buffer and expects
        // exactly one request.
        LootWorld b;
        b.Spawn();
        // Run the late phase only, so the requests are read before anyone consumes them.
        UIDataTransfer::UIEvents.push_back(c.Command);
        b.W.Frame->Find("UISystem")->Update();
        EXPECT_TRUE(c.Check(b)) << static_cast<int32_t>(c.Command.Command);
    }
}

// The hero's skill list for the panel: each skill of its own as many times as its layer; bound
// skills, sub-skills and skills of no layer stay out. Clearing every skill asks to remove each
// skill entity by its id.
TEST(UISystem, TheSkillListCountsLayersAndClearingRemovesEverySkill) {
    LootWorld b;
    b.Spawn();
    auto& w = b.World();
    // Makes a skill entity whose fields decide whether it is listed. The tag is optional and
    // carries the id a second time, which lets the test tell a reader of the tag from a reader of
    // the properties.
    auto skill = [&](int32_t id, int32_t layer, int32_t root, bool bound, bool tagged) {
        SkillProperties p;
        p.Id = id;
        p.CurrLayer = layer;
        p.RootSkillId = root;
        p.StartInfo.IsBindSkill = bound;
        const Entity e = w.CreateEntity(p);
        if (tagged) w.AddComponent(e, SkillTag{id});
        return SkillEntities{e};
    };
    // 31 is listed three times for its three layers, 35 once and 36 twice. 32 is bound, 33 has
    // root skill 31 and 34 has no layer, so these stay out. 36 has no tag: it is listed from its
    // properties, yet clearing passes over it.
    std::vector<SkillEntities> skills = {skill(31, 3, 0, false, true), skill(32, 1, 0, true, true),
                                         skill(33, 2, 31, false, true), skill(34, 0, 0, false, true),
                                         skill(35, 1, 0, false, true), skill(36, 2, 0, false, false)};
    auto list = w.GetBuffer<SkillEntities>(b.Hero);
    // Drops whatever skills the hero was spawned with, so the exact lists below hold.
    list.Clear();
    for (const SkillEntities& s : skills) list.Add(s);

    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::RequestSkillList, 0, 0, 0, 0});
    b.W.Frame->Find("UISystem")->Update();
    EXPECT_EQ(UIDataTransfer::SkillList, (std::vector<int32_t>{31, 31, 31, 35, 36, 36}));

    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::ClearAllSkill, 0, 0, 0, 0});
    b.W.Frame->Find("UISystem")->Update();
    std::vector<int32_t> removed;
    for (const RemoveSkillBuffer& r : b.Global().RemoveSkillBuffer) {
        EXPECT_EQ(r.Master, b.Hero);
        removed.push_back(r.SkillId);
    }
    // Sorted first, so the test does not depend on the order in which the removals are asked for.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<int32_t>{31, 32, 33, 34, 35}));
}

// A servant's new skill shows on every summon of that servant at once; other summons stay dark.
TEST(UISystem, AServantsLearnEffectPlaysOnEverySummonOfIt) {
    LootWorld b;
    b.Spawn();
    auto& w = b.World();
    // The effect search needs only the monster id and a place in the hero's summon buffer; the
    // transform gives the entity a position.
    auto summon = [&](int32_t id) {
        MonsterProperties m;
        m.Id = id;
        return w.CreateEntity(m, platform::ecs::EntityTransform{});
    };
    // The other servant stands between the two matching ones, so a search that stopped at the
    // first mismatch or the first match would be caught.
    const Entity first = summon(2001), other = summon(2002), second = summon(2001);
    if (!w.HasBuffer<SummonEntities>(b.Hero)) w.AddBuffer<SummonEntities>(b.Hero);
    for (const Entity e : {first, other, second}) w.GetBuffer<SummonEntities>(b.Hero).Add({e});
    // Effects may be queued already from the spawn, so only those added from this index on are
    // examined.
    const int32_t before = b.Global().EffectCreateBuffer.Length();
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::AddSkill, 9, 2001, 0, 0});
    b.W.Frame->Find("UISystem")->Update();
    std::vector<Entity> parents;
    auto q = b.Global().EffectCreateBuffer;
    for (int32_t i = before; i < q.Length(); ++i) {
        EXPECT_EQ(q[i].ResourceId, 91);
        parents.push_back(q[i].Parent);
    }
    // The effects come in the order of the summon buffer, each one parented to its own summon.
    EXPECT_EQ(parents, (std::vector<Entity>{first, second}));
    auto learn = w.GetBuffer<LearnSkillBuffer>(b.Hero);
    ASSERT_EQ(learn.Length(), 1);
    EXPECT_EQ(learn[0].ServantId, 2001);

    // A servant not summoned yet shows nothing.
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::AddSkill, 9, 2003, 0, 0});
    const int32_t now = b.Global().EffectCreateBuffer.Length();
    b.W.Frame->Find("UISystem")->Update();
    EXPECT_EQ(b.Global().EffectCreateBuffer.Length(), now);
}

// Both commands are handled in one update, in the order they were pushed. Level and needed
// experience are overwritten, so 4 and 60 remain, while the effect is queued once per command.
TEST(UISystem, UpgradeLevelTwiceInOneFrameLeavesTheSecondLevel) {
    LootWorld b;
    b.Spawn();
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::UpgradeLevel, 3, 40, 0, 0});
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::UpgradeLevel, 4, 60, 0, 0});
    b.W.Frame->Find("UISystem")->Update();
    EXPECT_EQ(b.World().GetComponent<LocalPlayerTag>(b.Hero).Level, 4);
    EXPECT_EQ(b.World().GetComponent<LocalPlayerTag>(b.Hero).NeedExp, 60);
    int32_t effects = 0;
    auto q = b.Global().EffectCreateBuffer;
    // Adds 0 or 1 for each queued effect; the buffer may hold effects with other resource ids.
    for (int32_t i = 0; i < q.Length(); ++i) effects += q[i].ResourceId == 77;
    EXPECT_EQ(effects, 2);
}

// The arrows are compared with the map items by content. Comparing only the number of items would
// miss one being replaced by another, and the arrow would go on pointing at the old place.
TEST(UISystem, ArrowsAreRebuiltWheneverTheMapItemsDifferAndKeptWhenEqual) {
    LootWorld b;
    b.Spawn();
    auto& w = b.World();
    auto items = w.GetBuffer<PlayerMapItemInfo>(b.Hero);
    items.Add({{29, {1, 1, 0}, 0}});
    b.Frames(1);
    ASSERT_EQ(UIDataTransfer::DropItemArrows.size(), 1u);
    // One collected, another appeared: same count, other place.
    items = w.GetBuffer<PlayerMapItemInfo>(b.Hero);
    // The same item id and count as before; only the position tells the two apart.
    items[0] = {{29, {5, -2, 0}, 0}};
    b.Frames(1);
    ASSERT_EQ(UIDataTransfer::DropItemArrows.size(), 1u);
    EXPECT_EQ(UIDataTransfer::DropItemArrows[0].Position, (platform::engine::float3{5, -2, 0}));
    const UIDropItemArrow* kept = &UIDataTransfer::DropItemArrows[0];
    b.Frames(1);
    // The pointer was taken before a frame in which nothing changed, so the element must still sit
    // at the same address.
    EXPECT_EQ(kept, &UIDataTransfer::DropItemArrows[0]) << "equal contents leave the list alone";
}

// Works on the static fields alone, without a battle world. Each field gets a value other than its
// default, so that a field which was reset can be told from one that was kept.
TEST(UISystem, ClearKeepsTheQueueTheBossCountTheFightFlagTheFovAndTheExtraHitPoints) {
    UIDataTransfer::UIEvents = {{UIEventToCSharp::Pause, 0, 0, 0, 0}};
    UIDataTransfer::SkillList = {1};
    UIDataTransfer::HpInfo = {5, 6, 7};
    UIDataTransfer::DropItemArrows = {{1, {}}};
    UIDataTransfer::Dps = {{0, 1, 2}};
    UIDataTransfer::PlayerPos = {1, 2, 3};
    UIDataTransfer::PlayerFace = {0, 1, 0};
    UIDataTransfer::CurBossCount = 2;
    UIDataTransfer::InPause = true;
    UIDataTransfer::InFight = true;
    UIDataTransfer::MonsterInfos = {{1, 2, app::ECreatureType::Small}};
    UIDataTransfer::TotalDropGold = 3;
    UIDataTransfer::TotalDropExp = 4;
    UIDataTransfer::CameraFov = 10;
    // GetHpInfo returns a reference to the shared object itself, so a holder of it sees the reset
    // values after Clear.
    UIHpInfo* shared = &UIDataTransfer::GetHpInfo();
    UIDataTransfer::Clear();
    EXPECT_EQ(UIDataTransfer::UIEvents.size(), 1u);
    EXPECT_TRUE(UIDataTransfer::SkillList.empty());
    EXPECT_EQ(shared, &UIDataTransfer::HpInfo);
    EXPECT_EQ(UIDataTransfer::HpInfo.Current, 0);
    EXPECT_EQ(UIDataTransfer::HpInfo.Max, 0);
    // Only the current and maximum values go to 0; the extra hit points stay at 7.
    EXPECT_EQ(UIDataTransfer::HpInfo.Extra, 7);
    EXPECT_TRUE(UIDataTransfer::DropItemArrows.empty());
    EXPECT_TRUE(UIDataTransfer::Dps.empty());
    EXPECT_EQ(UIDataTransfer::PlayerPos, (platform::engine::float3{}));
    EXPECT_EQ(UIDataTransfer::CurBossCount, 2);
    EXPECT_FALSE(UIDataTransfer::InPause);
    EXPECT_TRUE(UIDataTransfer::InFight);
    EXPECT_TRUE(UIDataTransfer::MonsterInfos.empty());
    EXPECT_EQ(UIDataTransfer::TotalDropGold, 0);
    EXPECT_EQ(UIDataTransfer::CameraFov, 10);
    // These are the fields Clear leaves alone. They are static and outlive the test, so they are
    // put back by hand; otherwise the queued Pause could reach the next battle world.
    UIDataTransfer::UIEvents.clear();
    UIDataTransfer::CurBossCount = 0;
    UIDataTransfer::InFight = false;
    UIDataTransfer::CameraFov = 0;
    UIDataTransfer::HpInfo = {};
}

// The rate is the damage divided by the time since the row's start, with 0 given when no time has
// passed, which avoids a division by zero.
TEST(UISystem, DpsIsZeroOverNoTimeAndKeepsItsObjectsInPlace) {
    LootWorld b;
    b.Spawn();
    auto& w = b.World();
    auto rows = w.GetBuffer<LocalPlayerDpsBuffer>(b.Hero);
    ASSERT_GE(rows.Length(), 1);
    const float now = b.Global().Time();
    // A row holds the summon id, the damage and the start time. This one starts now, so 40 / 0
    // must give 0; the next started 2 s ago, so 6 / 2 = 3.
    rows[0] = {0, 40, now};
    rows.Add({2001, 6, now - 2});
    b.W.Frame->Find("UISystem")->Update();
    ASSERT_EQ(UIDataTransfer::Dps.size(), 2u);
    EXPECT_EQ(UIDataTransfer::Dps[0].Dps, 0) << "no time has passed";
    EXPECT_EQ(UIDataTransfer::Dps[0].Damage, 40);
    EXPECT_FLOAT_EQ(UIDataTransfer::Dps[1].Dps, 3);
    const DpsInfo* first = &UIDataTransfer::Dps[0];
    // Four seconds later the first row gives 40 / 4 = 10. The pointer taken before still has to
    // match, as the entries are updated in place.
    b.Global().SetTime(now + 4);
    b.W.Frame->Find("UISystem")->Update();
    EXPECT_EQ(first, &UIDataTransfer::Dps[0]);
    EXPECT_FLOAT_EQ(UIDataTransfer::Dps[0].Dps, 10);
}

}  // namespace
}  // namespace battle::test

namespace battle::test {
namespace {

using platform::ecs::Entity;

// A bare monster for the bridge's walks.
Entity Monster(LootWorld& b, int32_t id, app::ECreatureType type, platform::engine::float3 pos, bool dead = false,
               ETeamId team = ETeamId::Monster) {
    auto& w = b.World();
    CreatureProperties c;
    c.Type = type;
    c.AtkValue.Team = team;
    // An attack that the elite test can recognise when it is carried over to the replacement.
    c.Props.Atk = 9;
    const Entity e = w.CreateEntity(c, MonsterProperties{}, platform::ecs::EntityTransform{pos, {}, 1});
    w.GetComponent<MonsterProperties>(e).Id = id;
    // Both tags are added to the entity and then set on or off, because the systems tell a dead or
    // expiring monster by the enabled state and not by the presence of the component.
    w.AddComponent(e, InDeadTag{});
    w.SetComponentEnabled<InDeadTag>(e, dead);
    w.AddComponent(e, MonsterDelayDestroy{});
    w.SetComponentEnabled<MonsterDelayDestroy>(e, false);
    return e;
}

// Of the four monsters with id 1001 one is dead, which leaves 3. Both of id 1002 are alive, which
// gives 2. The servant is left out, being on the player's team. 1001 was met first and so comes
// first.
TEST(UISystem, SaveDataCountsTheLivingEnemiesByIdInTheOrderTheIdsWereFirstMet) {
    LootWorld b;
    b.Spawn();
    Monster(b, 1001, app::ECreatureType::Small, {});
    Monster(b, 1002, app::ECreatureType::Elite, {});
    Monster(b, 1001, app::ECreatureType::Small, {});
    Monster(b, 1001, app::ECreatureType::Small, {}, true);
    Monster(b, 2001, app::ECreatureType::Servant, {}, false, ETeamId::Player);
    Monster(b, 1002, app::ECreatureType::Elite, {});
    Monster(b, 1001, app::ECreatureType::Small, {});
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::CollectionSaveData, 0, 0, 0, 0});
    b.W.Frame->Find("UISystem")->Update();
    const auto& infos = UIDataTransfer::MonsterInfos;
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].MonsterId, 1001);
    EXPECT_EQ(infos[0].Count, 3);
    EXPECT_EQ(infos[0].Type, app::ECreatureType::Small);
    EXPECT_EQ(infos[1].MonsterId, 1002);
    EXPECT_EQ(infos[1].Count, 2);
}

// Three candidates fail before the first good one, each for a different reason: no elite in its
// row, dead, or not small. One event turns one monster, so the second good candidate stays as it
// is.
TEST(UISystem, SmallMonsterToEliteTurnsTheFirstLivingSmallMonsterWithAnEliteIntoOne) {
    LootWorld b;
    b.Spawn();
    Monster(b, 1002, app::ECreatureType::Small, {1, 1, 0});        // its row has no elite
    Monster(b, 1001, app::ECreatureType::Small, {2, 2, 0}, true);  // dead
    Monster(b, 1001, app::ECreatureType::Elite, {3, 3, 0});        // not small
    const Entity small = Monster(b, 1001, app::ECreatureType::Small, {4, 5, 0});
    const Entity second = Monster(b, 1001, app::ECreatureType::Small, {6, 6, 0});
    b.World().GetBuffer<UIUpdateBuffer>(b.Hero).Add({UIEventToTS::SmallMonsterToElite, 0, 0, 0, 0});
    // Runs the bridge alone, so the creation request is still in the buffer when it is checked.
    b.W.Frame->Find("UISystem")->Update();
    auto asked = b.Global().MonsterCreateBuffer;
    ASSERT_EQ(asked.Length(), 1);
    // 1002 is the elite named by the row of 1001. It takes over the position and attack of the
    // small monster but starts with full hit points.
    EXPECT_EQ(asked[0].MonsterId, 1002);
    EXPECT_EQ(asked[0].BornPos, (platform::engine::float3{4, 5, 0}));
    EXPECT_EQ(asked[0].Props.Atk, 9);
    EXPECT_EQ(asked[0].TeamId, ETeamId::Monster);
    EXPECT_EQ(asked[0].HpPercent, 1.0f);
    EXPECT_TRUE(asked[0].IsElite);
    EXPECT_FALSE(asked[0].IsBoss);
    auto& w = b.World();
    ASSERT_TRUE(w.IsComponentEnabled<MonsterDelayDestroy>(small));
    // The small monster is not destroyed at once; it is marked to go after 0.1 s, while its
    // replacement is being requested.
    EXPECT_EQ(w.GetComponent<MonsterDelayDestroy>(small).DelayTime, 0.1f);
    EXPECT_FALSE(w.IsComponentEnabled<MonsterDelayDestroy>(second));
}

// The commands are handled in the order they were queued, so the later UnPause decides the state.
// Neither one clears the other's tag, so a reader of the tags sees both in this frame.
TEST(UISystem, PauseAndUnPauseInOneFrameLeaveTheBattleRunningWithBothTagsSet) {
    LootWorld b;
    b.Spawn();
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::Pause, 0, 0, 0, 0});
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::UnPause, 0, 0, 0, 0});
    b.W.Frame->Find("UISystem")->Update();
    EXPECT_FALSE(b.Global().InPause());
    EXPECT_TRUE(b.Global().PauseTag());
    EXPECT_TRUE(b.Global().UnPauseTag());
}

}  // namespace
}  // namespace battle::test
