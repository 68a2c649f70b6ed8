// The whole road of a drop item in a real battle world: hop, wait, reach, flight, arrival, the
// pickup in the next frame and the scripts' answer in the same late phase.
#include <gtest/gtest.h>

#include "app/Game/ESkillTrigger.h"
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

void MoveHero(LootWorld& b, float3 to) { b.World().GetComponent<EntityTransform>(b.Hero).Position = to; }

TEST(DropItemRoad, AnExperienceDropReachesTheScriptsWhichLevelTheHeroUpInTheSameUpdate) {
    LootWorld b;
    b.Spawn();
    ASSERT_FALSE(b.Hero.IsNull());
    MoveHero(b, {0, 0, 0});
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
    for (Entity item : items) EXPECT_TRUE(b.Is(item, 0));

    int frames = 0;
    while (!b.Is(items[0], 1) && frames < 100) b.Frames(1), ++frames;
    ASSERT_TRUE(b.Is(items[0], 1));
    ASSERT_TRUE(b.Is(items[1], 1));
    b.Frames(5);
    for (Entity item : items) EXPECT_TRUE(b.Is(item, 1)) << "out of reach, they wait";

    // Within the pickup radius (2) of the orbs, which lie near x = 6.
    const float3 at = b.World().GetComponent<EntityTransform>(items[0]).Position;
    MoveHero(b, {at.x - 1.5f, at.y, 0});
    b.Frames(2);  // the world matrix follows the move in the frame, the reach test in the next
    for (Entity item : items) EXPECT_TRUE(b.Is(item, 2));

    frames = 0;
    while (b.World().Exists(items[0]) && frames < 200) b.Frames(1), ++frames;
    ASSERT_FALSE(b.World().Exists(items[0]));
    EXPECT_FALSE(b.World().Exists(items[1]));
    // Both arrived in the same frame: two entries, applied in the next frame.
    ASSERT_TRUE(b.World().IsBufferEnabled<PickupBuffer>(b.Hero));
    EXPECT_EQ(b.World().GetBuffer<PickupBuffer>(b.Hero).Length(), 2);
    EXPECT_TRUE(b.Heard.empty());

    b.Frames(1);
    EXPECT_EQ(b.Heard, std::vector<std::string>{"onAddExp 10"});
    const LocalPlayerTag tag = b.World().GetComponent<LocalPlayerTag>(b.Hero);
    EXPECT_EQ(tag.Level, 2);
    EXPECT_EQ(tag.NeedExp, 50);
    bool levelUpEffect = false;
    auto effects = b.Global().EffectCreateBuffer;
    for (int32_t i = 0; i < effects.Length(); ++i)
        levelUpEffect |= effects[i].ResourceId == 77 && effects[i].Parent == b.Hero;
    EXPECT_TRUE(levelUpEffect);
    auto sounds = b.Global().PlaySoundBuffer;
    bool levelUpSound = false;
    for (int32_t i = 0; i < sounds.Length(); ++i) levelUpSound |= sounds[i].SoundId == 78;
    EXPECT_TRUE(levelUpSound);
    ASSERT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 1);
    EXPECT_EQ(b.Global().CreateSkillBuffer.Length(), 0);

    b.Frames(1);
    EXPECT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 0);
    auto skills = b.Global().CreateSkillBuffer;
    ASSERT_EQ(skills.Length(), 1);
    EXPECT_EQ(skills[0].SkillId, 1);
    EXPECT_EQ(skills[0].Master, b.Hero);
}

TEST(DropItemRoad, AServantSkillSummonsTheServantAtItsStepAndTeachesItOnceItExists) {
    LootWorld b;
    app::FightData::ServantProps = {{12, 2001}, {30, 2002}};
    b.Spawn();
    MoveHero(b, {1, 2, 0});
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::AddSkill, 5, 2001, 0, 0});
    UIDataTransfer::UIEvents.push_back({UIEventToCSharp::AddSkill, 6, 2002, 0, 0});
    b.Frames(1);  // queued
    b.Frames(1);  // the first servant is asked for; the queue waits for it
    auto summons = b.Global().SummonCreateBuffer;
    ASSERT_EQ(summons.Length(), 1);
    EXPECT_EQ(summons[0].MonsterId, 2001);
    EXPECT_EQ(summons[0].Parent, b.Hero);
    EXPECT_EQ(summons[0].BornAngle, 0);
    EXPECT_NEAR(summons[0].BornPos.x, 1, 1e-5f);
    EXPECT_NEAR(summons[0].BornPos.y, 5, 1e-5f);
    EXPECT_TRUE(summons[0].ServantInfo.Enable);
    EXPECT_EQ(summons[0].ServantInfo.Atk, 12);
    const PlayerProperties p = b.World().GetComponent<PlayerProperties>(b.Hero);
    EXPECT_EQ(p.ServantCount, 1);
    EXPECT_EQ(p.WaitingServantId, 2001);
    EXPECT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 2);

    // The monster factory makes the servant; then the queue gives it skill 5 and rests.
    int frames = 0;
    while (b.World().GetComponent<PlayerProperties>(b.Hero).WaitingServantId != 0 && frames < 20)
        b.Frames(1), ++frames;
    ASSERT_EQ(b.World().GetComponent<PlayerProperties>(b.Hero).WaitingServantId, 0);
    EXPECT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 1);

    frames = 0;
    while (b.World().GetComponent<PlayerProperties>(b.Hero).ServantCount < 2 && frames < 20) b.Frames(1), ++frames;
    summons = b.Global().SummonCreateBuffer;
    ASSERT_EQ(summons.Length(), 1);
    EXPECT_EQ(summons[0].MonsterId, 2002);
    EXPECT_EQ(summons[0].BornAngle, 72);
    EXPECT_NEAR(summons[0].BornPos.x, 1 + 3 * 0.95105652f, 1e-4f);
    EXPECT_NEAR(summons[0].BornPos.y, 2 + 3 * 0.30901699f, 1e-4f);
}

TEST(DropItemRoad, WorkerThreadsChangeNothing) {
    auto play = [](uint32_t workers) {
        LootWorld b;
        b.World().SetWorkerCount(workers);
        b.Spawn();
        for (int32_t i = 0; i < 6; ++i) b.Drop(i % 2 ? ExpOrb : Heart, {2.0f + i, 0.5f * i, 0}, 4);
        b.Drop(Fading, {9, 9, 0}, 3);
        b.Frames(30);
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
    EXPECT_FALSE(serial.second.empty());
}

}  // namespace
}  // namespace battle::test
