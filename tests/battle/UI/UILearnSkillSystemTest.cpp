// The learn-skill queue in a real battle world.
#include <gtest/gtest.h>

#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/SummonMonsterCreateBuffer.h"
#include "battle/Player/LearnSkillBuffer.h"
#include "battle/Player/LocalPlayerDpsBuffer.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Monster/MonsterProperties.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/DropItem/LootWorld.h"

namespace battle::test {
namespace {

// Appends to the hero's own queue, in order. The entry starts with the skill id, then the servant
// id, then the two servants merged into it; a servant id of 0 or -1 means the skill is for the
// hero.
void Learn(LootWorld& b, std::initializer_list<LearnSkillBuffer> entries) {
    auto q = b.World().GetBuffer<LearnSkillBuffer>(b.Hero);
    for (const LearnSkillBuffer& e : entries) q.Add(e);
}

// No entry here has to wait for a servant, so one update works through the whole queue.
TEST(UILearnSkill, HeroSkillsQueuedTogetherAreAllRequestedInQueueOrder) {
    LootWorld b;
    b.Spawn();
    Learn(b, {{4, 0, 0, 0, false}, {5, 0, 0, 0, false}, {6, -1, 0, 0, false}});
    // Runs this system alone, so the requests are still in the global buffer when they are read.
    b.W.Frame->Find("UILearnSkillSystem")->Update();
    auto asked = b.Global().CreateSkillBuffer;
    ASSERT_EQ(asked.Length(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(asked[i].SkillId, 4 + i);
        EXPECT_EQ(asked[i].Master, b.Hero);
    }
    EXPECT_TRUE(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).IsEmpty());
}

TEST(UILearnSkill, AMergeSummonsTheNewServantWithTheAveragedAttackAndWaitsForIt) {
    LootWorld b;
    // Pairs of attack and servant id. The merged servants give (10 + 20) / 2 = 15; the 99 listed
    // for 2003 itself must not be used.
    app::FightData::ServantProps = {{10, 2001}, {20, 2002}, {99, 2003}};
    b.Spawn();
    Learn(b, {{7, 2003, 2001, 2002, false}, {8, 0, 0, 0, false}});
    b.W.Frame->Find("UILearnSkillSystem")->Update();
    auto summons = b.Global().SummonCreateBuffer;
    ASSERT_EQ(summons.Length(), 1);
    EXPECT_EQ(summons[0].MonsterId, 2003);
    EXPECT_FLOAT_EQ(summons[0].ServantInfo.Atk, 15);
    EXPECT_EQ(b.Global().CreateSkillBuffer.Length(), 0) << "the hero's skill waits behind the servant";
    // The merge entry stays at the head of the queue while its servant is awaited, so both entries
    // are still there.
    EXPECT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 2);
    // Nothing appears in a frame without the monster factory: the queue keeps waiting.
    b.W.Frame->Find("UILearnSkillSystem")->Update();
    // A second update must not ask for the same servant again.
    EXPECT_EQ(b.Global().SummonCreateBuffer.Length(), 1);
}

// An id without a monster row logs two errors and loses its entry. 2001 has such a row, so it is
// summoned even without an attack value to give it, and its attack is 0.
TEST(UILearnSkill, UnknownServantsAreLoggedAndDroppedOrSummonedWithNoAttack) {
    LootWorld b;
    b.Spawn();
    platform::engine::LogCapture log;
    Learn(b, {{7, 4242, 0, 0, false}});
    b.W.Frame->Find("UILearnSkillSystem")->Update();
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "学技能失败, 找不到玩家阵容中的英灵ID:4242"));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "monsterConfig找不到ServantId:4242"));
    EXPECT_TRUE(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).IsEmpty());

    Learn(b, {{7, 2001, 0, 0, false}});
    b.W.Frame->Find("UILearnSkillSystem")->Update();
    auto summons = b.Global().SummonCreateBuffer;
    ASSERT_EQ(summons.Length(), 1);
    EXPECT_EQ(summons[0].ServantInfo.Atk, 0);
}

// Sees only the requests still in the global buffer, so it must be asked before a later frame
// consumes them.
bool Requested(LootWorld& b, int32_t skillId) {
    auto asked = b.Global().CreateSkillBuffer;
    for (int32_t i = 0; i < asked.Length(); ++i)
        if (asked[i].SkillId == skillId) return true;
    return false;
}

// Counts messages, not occurrences: the comparison adds 0 or 1 for each error text.
int CountErrors(const platform::engine::LogCapture& log, std::string_view part) {
    int n = 0;
    for (const std::string& t : log.Texts(platform::engine::LogLevel::Error)) n += t.find(part) != std::string::npos;
    return n;
}

// Its summon was refused: the queue waits a second of frame time for it, then gives the choice up
// with an error and works the next one in the same frame.
TEST(UILearnSkill, AServantThatNeverAppearsIsGivenUpAfterASecond) {
    LootWorld b;
    app::FightData::ServantProps = {{12, 2001}};
    b.Spawn();
    platform::engine::LogCapture log;
    Learn(b, {{5, 2001, 0, 0, false}, {6, 0, 0, 0, false}});
    b.Frames(1);
    ASSERT_EQ(b.Global().SummonCreateBuffer.Length(), 1);
    // Taking the request away before the next frame stands for the refusal: the factory never gets
    // to see it.
    b.Global().SummonCreateBuffer.Clear();

    int frames = 0;
    // The wait is over when the awaited id returns to 0. The limit of 80 frames stops the loop if
    // that never happens.
    while (b.World().GetComponent<PlayerProperties>(b.Hero).WaitingServantId != 0 && frames < 80) {
        b.Frames(1);
        ++frames;
        if (frames == 45) {
            EXPECT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 2) << "still waiting at 0.9 s";
            EXPECT_EQ(CountErrors(log, "did not appear"), 0);
        }
    }
    // 0.02 s a frame, counted from the frame after the summon.
    EXPECT_GE(frames, 50);
    // 1 s / 0.02 s is 50 frames; one more is allowed because the summed float steps may fall just
    // short of 1 after 50.
    EXPECT_LE(frames, 51);
    EXPECT_EQ(CountErrors(log, "learn skill: servant 2001 did not appear within 1 s of its summon; its choice is dropped"),
              1);
    EXPECT_TRUE(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).IsEmpty());
    EXPECT_TRUE(Requested(b, 6)) << "the next choice is worked in the same frame";
    EXPECT_FALSE(Requested(b, 5));
    // The clock must be back at 0, or the next servant would start its wait with time already used
    // up.
    EXPECT_EQ(b.World().GetComponent<PlayerProperties>(b.Hero).WaitingServantIdTime, 0);
    EXPECT_EQ(b.World().GetComponent<PlayerProperties>(b.Hero).ServantCount, 1);
}

// Made by the monster factory in the next frame: taught at once, and the clock never runs out.
TEST(UILearnSkill, AServantThatAppearsInTimeIsTaughtAsBefore) {
    LootWorld b;
    app::FightData::ServantProps = {{12, 2001}};
    b.Spawn();
    platform::engine::LogCapture log;
    Learn(b, {{5, 2001, 0, 0, false}, {6, 0, 0, 0, false}});
    // The first frame asks for the servant and notes its id as awaited; the second lets the
    // factory make it and teaches skill 5.
    b.Frames(1);
    ASSERT_EQ(b.World().GetComponent<PlayerProperties>(b.Hero).WaitingServantId, 2001);
    b.Frames(1);
    EXPECT_EQ(b.World().GetComponent<PlayerProperties>(b.Hero).WaitingServantId, 0);
    EXPECT_TRUE(Requested(b, 5));
    // Skill 6 is still queued: teaching a servant ends the work for that frame, whereas giving one
    // up goes straight on to the next entry.
    EXPECT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 1);
    // 80 frames are 1.6 s, longer than the limit of 1 s, so a clock left running would log its
    // error here.
    b.Frames(80);
    EXPECT_TRUE(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).IsEmpty());
    EXPECT_EQ(CountErrors(log, "did not appear"), 0);
}

// A merge kills every summon of the merged servants, barring their drops; others live on.
TEST(UILearnSkill, AMergeAsksEverySummonOfTheMergedServantsToDieWithoutDrops) {
    LootWorld b;
    app::FightData::ServantProps = {{10, 2001}, {20, 2002}, {99, 2003}};
    b.Spawn();
    auto& w = b.World();
    // Makes a bare summon and lists it on the hero. The tag is present but disabled, and is filled
    // with the opposite of what is asserted below, so the merge has to write every field and not
    // merely enable it.
    auto summon = [&](int32_t id) {
        MonsterProperties m;
        m.Id = id;
        const platform::ecs::Entity e = w.CreateEntity(m, platform::ecs::EntityTransform{});
        w.AddComponent(e, EnterDieTag{true, false, true, {1, 0, 0}});
        w.SetComponentEnabled<EnterDieTag>(e, false);
        if (!w.HasBuffer<SummonEntities>(b.Hero)) w.AddBuffer<SummonEntities>(b.Hero);
        w.GetBuffer<SummonEntities>(b.Hero).Add({e});
        return e;
    };
    // Two summons of 2001 show that the search does not stop at the first match; 2004 takes no
    // part in the merge.
    const platform::ecs::Entity a1 = summon(2001), a2 = summon(2001), c = summon(2002), keep = summon(2004);
    Learn(b, {{7, 2003, 2001, 2002, false}});
    b.W.Frame->Find("UILearnSkillSystem")->Update();
    for (const platform::ecs::Entity e : {a1, a2, c}) {
        ASSERT_TRUE(w.IsComponentEnabled<EnterDieTag>(e));
        const EnterDieTag& d = w.GetComponent<EnterDieTag>(e);
        EXPECT_FALSE(d.FromHatch);
        EXPECT_TRUE(d.BanDrop);
        EXPECT_FALSE(d.BanTrigger);
        EXPECT_EQ(d.HitForward, (platform::engine::float3{0, 0, 0}));
    }
    EXPECT_FALSE(w.IsComponentEnabled<EnterDieTag>(keep));
}

}  // namespace
}  // namespace battle::test
