/*
 * Checks the request records for skills, buffs and damage numbers: what their constructors store,
 * and how they queue up in a buffer on one entity. Requests are recorded in a command buffer and
 * reach the entity's buffer at Playback, so the queue tests record, play back and then read. The
 * order of the queue matters as much as its content, both for plain appends and for appends from
 * parallel workers.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "battle/Global/CreateBuffData.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/DamageNumberCreateBuffer.h"
#include "battle/Global/RemoveSkillBuffer.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/World.h"

using namespace battle;
using platform::ecs::Entity;
using platform::ecs::World;

namespace {

// Carries its creation number, so each request in the queue can be traced back to the entity that
// wrote it.
struct Writer {
    int32_t Value = 0;
};

}  // namespace

TEST(QueueRecordsTest, ConstructorsSetTheirFieldsAndTheShortSkillFormLeavesTheRestZero) {
    const AtkValue atk(10, 0.25f, 2, ETeamId::Monster);
    EXPECT_EQ(atk.Atk, 10);
    EXPECT_EQ(atk.Crit, 0.25f);
    EXPECT_EQ(atk.CritDamage, 2);
    EXPECT_EQ(atk.Team, ETeamId::Monster);

    // Handles made by hand are enough, as the records are only built and compared here. Their
    // indices differ, so two swapped constructor arguments would show.
    const Entity master{3, 1}, start{4, 1}, attacker{5, 1};
    const CreateSkillBuffer skill(master, 77, atk, start, {1, 2, 3});
    EXPECT_EQ(skill.Master, master);
    EXPECT_EQ(skill.SkillId, 77);
    EXPECT_EQ(skill.AtkValue, atk);
    EXPECT_EQ(skill.StartEntity, start);
    EXPECT_EQ(skill.StartPos, (platform::engine::float3{1, 2, 3}));
    EXPECT_EQ(skill.RootSkillId, 0);
    EXPECT_EQ(skill.CastDelay, 0);
    EXPECT_EQ(skill.Recursion, 0);
    EXPECT_EQ(skill.MaxRecursion, 0);
    EXPECT_FALSE(skill.PrevTarget.Enable);
    EXPECT_TRUE(skill.PrevTarget.Target.IsNull());

    const CreateBuffData buff(master, 9, attacker, 1.5f, EBuffFrom::Element, 4);
    EXPECT_EQ(buff.Master, master);
    EXPECT_EQ(buff.BuffId, 9);
    EXPECT_EQ(buff.Attacker, attacker);
    EXPECT_EQ(buff.ContTime, 1.5f);
    EXPECT_EQ(buff.From, EBuffFrom::Element);
    EXPECT_EQ(buff.FromId, 4);

    const RemoveSkillBuffer remove(master, 8);
    EXPECT_EQ(remove.Master, master);
    EXPECT_EQ(remove.SkillId, 8);
}

TEST(QueueRecordsTest, AQueueGrowsPastItsInlineCapacityInAppendOrder) {
    World world;
    const Entity global = world.CreateEntity();
    world.AddBuffer<CreateBuffData>(global);
    platform::ecs::CommandBuffer cmd(world);
    // Three times the inline capacity forces the queue out of its inline storage, where earlier
    // entries could be lost or reordered; the index stored as BuffId reveals either.
    for (int32_t i = 0; i < 3 * CreateBuffData::InlineCapacity; ++i)
        cmd.AppendToBuffer(global, CreateBuffData({}, i, {}, 0, EBuffFrom::None, 0));
    cmd.Playback();
    auto queue = world.GetBuffer<CreateBuffData>(global);
    ASSERT_EQ(queue.Length(), 3 * CreateBuffData::InlineCapacity);
    for (int32_t i = 0; i < queue.Length(); ++i) EXPECT_EQ(queue[i].BuffId, i);
}

TEST(QueueRecordsTest, ParallelAppendsStandInSortKeyOrderForAnyWorkerCount) {
    // The worker count may change which thread records a request, but must not change where it
    // ends up.
    for (const uint32_t workers : {0u, 1u, 2u, 8u}) {
        World world;
        world.SetWorkerCount(workers);
        const Entity global = world.CreateEntity();
        world.AddBuffer<DamageNumberCreateBuffer>(global);
        for (int32_t i = 0; i < 3000; ++i) world.CreateEntity(Writer{i});

        platform::ecs::CommandBuffer cmd(world);
        auto writer = cmd.AsParallelWriter();
        world.Query<const Writer>().ParallelForEach([&](Entity, int32_t index, const Writer& w) {
            DamageNumberCreateBuffer request;
            request.Number = w.Value;
            // The query index is the sort key. Playback orders by it, so entity 5's request lands
            // at position 5 whichever worker wrote it.
            writer.AppendToBuffer(index, global, request);
        });
        cmd.Playback();

        auto queue = world.GetBuffer<DamageNumberCreateBuffer>(global);
        ASSERT_EQ(queue.Length(), 3000) << workers << " workers";
        // An assertion rather than an expectation, so that one wrong order stops the test instead
        // of printing up to 3000 failures.
        for (int32_t i = 0; i < queue.Length(); ++i) ASSERT_EQ(queue[i].Number, i) << workers << " workers";
    }
}
