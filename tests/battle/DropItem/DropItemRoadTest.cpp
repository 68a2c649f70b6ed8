// The whole road of a drop item in a real battle world: hop, wait, reach, flight, arrival, the
// pickup in the next frame and the scripts' answer in the same late phase.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Game/ESkillTrigger.h"
#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Global/MonsterCreateBuffer.h"
#include "battle/Monster/MonsterDropInfo.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "battle/Global/PlaySoundBuffer.h"
#include "battle/Global/SummonMonsterCreateBuffer.h"
#include "battle/Player/LearnSkillBuffer.h"
#include "battle/Player/PickupBuffer.h"
#include "tests/battle/DropItem/LootWorld.h"

namespace battle::test {
namespace {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

// Changes only the position component. The reach test works from the world matrix, so callers run
// two frames before they expect a reaction.
void MoveHero(LootWorld& b, float3 to) { b.World().GetComponent<EntityTransform>(b.Hero).Position = to; }

TEST(DropItemRoad, AnExperienceDropReachesTheScriptsWhichLevelTheHeroUpInTheSameUpdate) {
    LootWorld b;
    b.Spawn();
    ASSERT_FALSE(b.Hero.IsNull());
    MoveHero(b, {0, 0, 0});
    // Plays the part of the scripts: the answers are pushed from inside the event, which lets the
    // same late phase pick them up.
    b.Listener = [&b](const std::string& name, const app::JSEventParam&) {
        if (name != "onAddExp") return;
        UIDataTransfer::UIEvents.push_back({UIEventToCSharp::UpgradeLevel, 2, 50, 0, 0});
        UIDataTransfer::UIEvents.push_back({UIEventToCSharp::AddSkill, 1, 0, 0, 0});
    };
    // Two orbs of 5 from one kill, far from the hero.
    b.Drop(ExpOrb, {6, 0, 0}, 2);
    b.Frames(1);
    const std::vector<Entity> items = b.Items();
    ASSERT_EQ(items.size(), 2u);
    // State 0 is the hop, 1 the idle wait and 2 the flight to the hero.
    for (Entity item : items) EXPECT_TRUE(b.Is(item, 0));

    // The frame limit stops an item that never settles from hanging the test; the assertions after
    // the loop then report it.
    int frames = 0;
    while (!b.Is(items[0], 1) && frames < 100) b.Frames(1), ++frames;
    ASSERT_TRUE(b.Is(items[0], 1));
    ASSERT_TRUE(b.Is(items[1], 1));
    b.Frames(5);
    for (Entity item : items) EXPECT_TRUE(b.Is(item, 1)) << "out of reach, they wait";

    // Within the pickup radius (2) of the orbs, which lie near x = 6.
    const float3 at = b.World().GetComponent<EntityTransform>(items[0]).Position;
    // A distance of 1.5 is inside the pickup radius of 2 but outside the fixed reach of 1.2 used
    // for items that cannot be magnetised, so the flight depends on the hero's radius.
    MoveHero(b, {at.x - 1.5f, at.y, 0});
    b.Frames(2);  // the world matrix follows the move in the frame, the reach test in the next
    for (Entity item : items) EXPECT_TRUE(b.Is(item, 2));

    frames = 0;
    while (b.World().Exists(items[0]) && frames < 200) b.Frames(1), ++frames;
    ASSERT_FALSE(b.World().Exists(items[0]));
    EXPECT_FALSE(b.World().Exists(items[1]));
    // Both arrived in the same frame: two entries, applied in the next frame.
    ASSERT_TRUE(b.World().IsBufferEnabled<PickupBuffer>(b.Hero));
    // Arrival only stores an entry for each orb. No event has been heard yet, because the entries
    // are handled in the next frame.
    EXPECT_EQ(b.World().GetBuffer<PickupBuffer>(b.Hero).Length(), 2);
    EXPECT_TRUE(b.Heard.empty());

    b.Frames(1);
    // The two entries of 5 are added up before the scripts are told, so there is one event with 10
    // rather than two with 5.
    EXPECT_EQ(b.Heard, std::vector<std::string>{"onAddExp 10"});
    const LocalPlayerTag tag = b.World().GetComponent<LocalPlayerTag>(b.Hero);
    // Level 2 and the need of 50 are the values the listener put into its UpgradeLevel event, so
    // its answer has been applied within this one frame.
    EXPECT_EQ(tag.Level, 2);
    EXPECT_EQ(tag.NeedExp, 50);
    // The queue is searched rather than read at a fixed index, since other parts of the battle may
    // add effects in the same frame.
    bool levelUpEffect = false;
    auto effects = b.Global().EffectCreateBuffer;
    for (int32_t i = 0; i < effects.Length(); ++i)
        levelUpEffect |= effects[i].ResourceId == 77 && effects[i].Parent == b.Hero;
    EXPECT_TRUE(levelUpEffect);
    auto sounds = b.Global().PlaySoundBuffer;
    bool levelUpSound = false;
    for (int32_t i = 0; i < sounds.Length(); ++i) levelUpSound |= sounds[i].SoundId == 78;
    EXPECT_TRUE(levelUpSound);
    // The new skill has only reached the hero's learning queue here; the request to create it
    // follows one frame later.
    ASSERT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 1);
    EXPECT_EQ(b.Global().CreateSkillBuffer.Length(), 0);

    b.Frames(1);
    EXPECT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 0);
    auto skills = b.Global().CreateSkillBuffer;
    ASSERT_EQ(skills.Length(), 1);
    // The event named skill 1 with 0 as its servant id, so the skill goes to the hero.
    EXPECT_EQ(skills[0].SkillId, 1);
    EXPECT_EQ(skills[0].Master, b.Hero);
}

TEST(DropItemRoad, ASlainMonstersExperienceDropReachesTheScriptsSummedAndScaled) {
    LootWorld b;
    b.Spawn();
    ASSERT_FALSE(b.Hero.IsNull());
    MoveHero(b, {0, 0, 0});
    auto& w = b.World();
    // +20 % experience on the hero.
    BuffTag tag;
    // The buff is an entity of its own, and the hero's list only refers to it. Its factor of 0.2
    // is added to 1, which gives the multiplier 1.2.
    tag.BuffType = app::BuffType::AddExpFactor;
    BuffCommonData factor;
    factor.AddFactor = 0.2f;
    w.GetBuffer<BuffEntities>(b.Hero).Add({w.CreateEntity(tag, factor, BuffProperties{})});

    // Only the row's own drop: none of the fight input's scripted ones, and experience from the
    // row rather than from the dynamic budget.
    b.Global().NormalDropItems.Clear();
    b.Global().DynamicExpData->Enable = false;
    MonsterCreateBuffer request;
    request.MonsterId = 1003;
    request.BornPos = {6, 0, 0};
    request.Props.Hp = 10;
    request.TeamId = ETeamId::Monster;
    b.Global().MonsterCreateBuffer.Add(request);
    b.Frames(2);  // made, then set up with its drops
    // Stays null if no monster with this id is found, which the assertion below catches. The id is
    // checked because the battle may contain other monsters.
    Entity monster;
    w.Query<const MonsterProperties>().ForEach([&](Entity e, const MonsterProperties& m) {
        if (m.Id == 1003) monster = e;
    });
    ASSERT_FALSE(monster.IsNull());
    // A single drop entry, yet it yields the two orbs counted after the kill.
    ASSERT_EQ(w.GetBuffer<MonsterDropInfo>(monster).Length(), 1);

    // One deadly hit from the hero.
    DamageBuffer hit;
    hit.From = EDamageFrom::Bullet;
    hit.FromParam = 9999;
    hit.DamageFactor = 1;
    // Far above the monster's 10 hit points, so one hit is enough to kill it.
    hit.SourceAtk = 1e6f;
    hit.CritDamage = 1.5f;
    hit.Attacker = b.Hero;
    w.GetBuffer<DamageBuffer>(monster).Add(hit);
    // The hit is written straight into the buffer, so the buffer has to be enabled by hand as
    // well.
    w.SetBufferEnabled<DamageBuffer>(monster, true);
    int frames = 0;
    while (b.Items().empty() && frames < 10) b.Frames(1), ++frames;
    ASSERT_TRUE(w.IsComponentEnabled<InDeadTag>(monster));
    const std::vector<Entity> items = b.Items();
    ASSERT_EQ(items.size(), 2u);
    for (Entity item : items) {
        EXPECT_TRUE(b.Is(item, 0));
        EXPECT_EQ(w.GetComponent<DropItemProperties>(item).Id, ExpOrb);
        EXPECT_EQ(w.GetComponent<DropItemProperties>(item).FromCreatureType, app::ECreatureType::Small);
    }

    // Waits for both orbs, as the move below is meant for items that have finished their hop.
    frames = 0;
    while (!(b.Is(items[0], 1) && b.Is(items[1], 1)) && frames < 100) b.Frames(1), ++frames;
    ASSERT_TRUE(b.Is(items[0], 1));
    b.Frames(5);
    for (Entity item : items) EXPECT_TRUE(b.Is(item, 1)) << "out of reach, they wait";

    const float3 at = w.GetComponent<EntityTransform>(items[0]).Position;
    MoveHero(b, {at.x - 1.5f, at.y, 0});
    b.Frames(2);
    for (Entity item : items) EXPECT_TRUE(b.Is(item, 2));
    // Runs until the second orb is gone too. Hearing nothing up to that point shows that neither
    // orb was paid out on its own, so the sum is made from both.
    frames = 0;
    while ((w.Exists(items[0]) || w.Exists(items[1])) && frames < 200) b.Frames(1), ++frames;
    ASSERT_FALSE(w.Exists(items[0]));
    ASSERT_FALSE(w.Exists(items[1]));
    // Counts by the start of the text, so other events in the list do not matter and a wrong
    // amount still counts as an experience event.
    const auto heardExp = [&b] {
        return std::count_if(b.Heard.begin(), b.Heard.end(),
                             [](const std::string& h) { return h.rfind("onAddExp", 0) == 0; });
    };
    EXPECT_EQ(heardExp(), 0);

    b.Frames(1);  // (5 + 5) x 1.2
    EXPECT_EQ(heardExp(), 1);
    EXPECT_TRUE(std::find(b.Heard.begin(), b.Heard.end(), "onAddExp 12") != b.Heard.end())
        << ::testing::PrintToString(b.Heard);
}

TEST(DropItemRoad, AServantSkillSummonsTheServantAtItsStepAndTeachesItOnceItExists) {
    LootWorld b;
    // Each row pairs an attack value with a servant's monster id: the 12 comes back below as the
    // attack of servant 2001.
    app::FightData::ServantProps = {{12, 2001}, {30, 2002}};
    b.Spawn();
    MoveHero(b, {1, 2, 0});
    // The second value names the servant that is to learn the skill, so skill 5 belongs to 2001
    // and skill 6 to 2002.
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::AddSkill, 5, 2001, 0, 0});
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::AddSkill, 6, 2002, 0, 0});
    b.Frames(1);  // queued
    b.Frames(1);  // the first servant is asked for; the queue waits for it
    auto summons = b.Global().SummonCreateBuffer;
    ASSERT_EQ(summons.Length(), 1);
    EXPECT_EQ(summons[0].MonsterId, 2001);
    EXPECT_EQ(summons[0].Parent, b.Hero);
    EXPECT_EQ(summons[0].BornAngle, 0);
    // Angle 0 points up and the distance is 3, so from the hero at (1, 2) the servant appears at
    // (1, 5).
    EXPECT_NEAR(summons[0].BornPos.x, 1, 1e-5f);
    EXPECT_NEAR(summons[0].BornPos.y, 5, 1e-5f);
    EXPECT_TRUE(summons[0].ServantInfo.Enable);
    EXPECT_EQ(summons[0].ServantInfo.Atk, 12);
    const PlayerProperties p = b.World().GetComponent<PlayerProperties>(b.Hero);
    EXPECT_EQ(p.ServantCount, 1);
    EXPECT_EQ(p.WaitingServantId, 2001);
    // Both requests are still queued: the first stays until its servant exists, and the second
    // waits behind it.
    EXPECT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 2);

    // The monster factory makes the servant; then the queue gives it skill 5 and rests.
    int frames = 0;
    while (b.World().GetComponent<PlayerProperties>(b.Hero).WaitingServantId != 0 && frames < 20)
        b.Frames(1), ++frames;
    ASSERT_EQ(b.World().GetComponent<PlayerProperties>(b.Hero).WaitingServantId, 0);
    // The first request is used up once its servant exists, and only the one for 2002 is left.
    EXPECT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 1);

    frames = 0;
    while (b.World().GetComponent<PlayerProperties>(b.Hero).ServantCount < 2 && frames < 20) b.Frames(1), ++frames;
    summons = b.Global().SummonCreateBuffer;
    // One entry again, so the request for the first servant has been taken out of the queue.
    ASSERT_EQ(summons.Length(), 1);
    EXPECT_EQ(summons[0].MonsterId, 2002);
    // The second place is 72 degrees on, a fifth of a circle. The offsets are 3 x sin 72 and 3 x
    // cos 72, which puts the servant near (3.853, 2.927).
    EXPECT_EQ(summons[0].BornAngle, 72);
    EXPECT_NEAR(summons[0].BornPos.x, 1 + 3 * 0.95105652f, 1e-4f);
    EXPECT_NEAR(summons[0].BornPos.y, 2 + 3 * 0.30901699f, 1e-4f);
}

TEST(DropItemRoad, WorkerThreadsChangeNothing) {
    // Plays the same scene with a given number of workers and returns the world's snapshot bytes
    // and the events heard; both must match exactly.
    auto play = [](uint32_t workers) {
        LootWorld b;
        b.World().SetWorkerCount(workers);
        b.Spawn();
        // Hearts and orbs take turns along a line from (2, 0) to (7, 2.5), four at each point, so
        // many items hop and fly at the same time.
        for (int32_t i = 0; i < 6; ++i) b.Drop(i % 2 ? ExpOrb : Heart, {2.0f + i, 0.5f * i, 0}, 4);
        b.Drop(Fading, {9, 9, 0}, 3);
        b.Frames(30);
        // The hero is put on the line of drops after 30 frames, and the 90 that follow leave time
        // for flights, pickups and expiries.
        b.World().GetComponent<EntityTransform>(b.Hero).Position = {4, 1, 0};
        b.Frames(90);
        std::vector<std::byte> image;
        b.World().WriteSnapshot(image);
        return std::make_pair(image, b.Heard);
    };
    const auto serial = play(0);
    const auto threaded = play(3);
    EXPECT_EQ(serial.first, threaded.first);
    EXPECT_EQ(serial.second, threaded.second);
    // Without any events the two runs could agree simply because nothing was picked up.
    EXPECT_FALSE(serial.second.empty());
}

}  // namespace
}  // namespace battle::test
