// The learn-skill queue in a real battle world.
#include <gtest/gtest.h>

#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/SummonMonsterCreateBuffer.h"
#include "battle/Player/LearnSkillBuffer.h"
#include "battle/Player/LocalPlayerDpsBuffer.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/DropItem/LootWorld.h"

namespace battle::test {
namespace {

void Learn(LootWorld& b, std::initializer_list<LearnSkillBuffer> entries) {
    auto q = b.World().GetBuffer<LearnSkillBuffer>(b.Hero);
    for (const LearnSkillBuffer& e : entries) q.Add(e);
}

TEST(UILearnSkill, HeroSkillsQueuedTogetherAreAllRequestedInQueueOrder) {
    LootWorld b;
    b.Spawn();
    Learn(b, {{4, 0, 0, 0, false}, {5, 0, 0, 0, false}, {6, -1, 0, 0, false}});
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
    app::FightData::ServantProps = {{10, 2001}, {20, 2002}, {99, 2003}};
    b.Spawn();
    Learn(b, {{7, 2003, 2001, 2002, false}, {8, 0, 0, 0, false}});
    b.W.Frame->Find("UILearnSkillSystem")->Update();
    auto summons = b.Global().SummonCreateBuffer;
    ASSERT_EQ(summons.Length(), 1);
    EXPECT_EQ(summons[0].MonsterId, 2003);
    EXPECT_FLOAT_EQ(summons[0].ServantInfo.Atk, 15);
    EXPECT_EQ(b.Global().CreateSkillBuffer.Length(), 0) << "the hero's skill waits behind the servant";
    EXPECT_EQ(b.World().GetBuffer<LearnSkillBuffer>(b.Hero).Length(), 2);
    // Nothing appears in a frame without the monster factory: the queue keeps waiting.
    b.W.Frame->Find("UILearnSkillSystem")->Update();
    EXPECT_EQ(b.Global().SummonCreateBuffer.Length(), 1);
}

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

}  // namespace
}  // namespace battle::test
