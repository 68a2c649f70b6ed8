/*
 * Checks in a booted battle that a creature's buff and skill lists lose their dead entries while
 * the survivors keep their order, and that a list with nothing left has its buffer switched off.
 */
#include <gtest/gtest.h>

#include "battle/Buff/BuffProperties.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Skill/SkillProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootedBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

TEST(Creature_ChildrenSyncTest, DeadBuffsAndSkillsArePrunedInOrderAndEmptiedListsDisabled) {
    platform::engine::LogCapture log;
    test::BootedBattle b;
    b.Boot();
    auto& w = b.World();
    auto buff = [&] { return w.CreateEntity(BuffProperties{}); };
    auto skill = [&] { return w.CreateEntity(SkillProperties{}); };
    const Entity creature = w.CreateEntity();
    w.AddBuffer<BuffEntities>(creature);
    w.AddBuffer<SkillEntities>(creature);
    const Entity b1 = buff(), b2 = buff(), b3 = buff();
    const Entity s1 = skill(), s2 = skill();
    // b1 goes in twice, on either side of b2, so pruning has to drop both copies and still leave
    // b2 ahead of b3.
    for (Entity e : {b1, b2, b1, b3}) w.GetBuffer<BuffEntities>(creature).Add({e});
    for (Entity e : {s1, s2}) w.GetBuffer<SkillEntities>(creature).Add({e});
    const Entity bare = w.CreateEntity();  // a creature without buffs or skills
    w.AddBuffer<BuffEntities>(bare);
    w.AddBuffer<SkillEntities>(bare);

    w.DestroyEntity(b1);
    w.RemoveComponent<SkillProperties>(s2);  // no record: dead, though the entity lives
    // Set before the first checked frame, so the results below also show that pruning runs while
    // the battle is paused.
    b.Global().SetInPause(true);
    b.Frames(1);
    auto buffs = w.GetBuffer<BuffEntities>(creature);
    ASSERT_EQ(buffs.Length(), 2);  // listed twice, removed twice
    EXPECT_EQ(buffs[0].Value, b2);
    EXPECT_EQ(buffs[1].Value, b3);
    auto skills = w.GetBuffer<SkillEntities>(creature);
    ASSERT_EQ(skills.Length(), 1);
    EXPECT_EQ(skills[0].Value, s1);
    EXPECT_TRUE(w.IsBufferEnabled<BuffEntities>(creature));
    EXPECT_FALSE(w.IsBufferEnabled<BuffEntities>(bare));
    EXPECT_FALSE(w.IsBufferEnabled<SkillEntities>(bare));

    // Both remaining buffs go while s1 lives on, so the buff list has to switch off and the skill
    // list has to stay on.
    w.DestroyEntity(b2);
    w.DestroyEntity(b3);
    b.Frames(1);
    EXPECT_EQ(w.GetBuffer<BuffEntities>(creature).Length(), 0);
    EXPECT_FALSE(w.IsBufferEnabled<BuffEntities>(creature));
    EXPECT_TRUE(w.IsBufferEnabled<SkillEntities>(creature));  // handled on its own
}

}  // namespace
