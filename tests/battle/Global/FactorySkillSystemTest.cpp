/*
 * Drives the skill create and remove requests held in the global state's buffers and reads the
 * result back as the ids of a creature's skills. The fixture loads a small Skill table, boots the
 * battle and makes the hero; a test then queues requests, steps frames and compares. Creations are
 * taken from the front of the queue, one a frame, while waiting removals run together and ahead of
 * that frame's creation. A request is judged when its turn comes, so what happens to its master
 * while it waits matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Skill/SkillProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Global/WriterBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

// In the table, 201 and 202 share BindingGroup 9, so they are built and removed together; 101 to
// 103 have group 0 and stand alone.
struct SkillBattle : test::WriterBattle {
    SkillBattle() {
        // Read by the config cache in frame 1.
        app::TableDatabase::SetHotTableText("Skill", "id\tBindingGroup\n101\t0\n102\t0\n103\t0\n201\t9\n202\t9\n");
        Boot();
        MakeCreature(Hero, app::ECreatureType::Character);
    }
    // Keeps the order of the child list, so the result also shows build order. An entry whose
    // entity has no SkillProperties is skipped.
    std::vector<int32_t> Skills(Entity creature) {
        std::vector<int32_t> ids;
        for (const SkillEntities& s : World().GetBuffer<SkillEntities>(creature))
            if (const auto* p = World().TryGetComponent<SkillProperties>(s.Value)) ids.push_back(p->Id);
        return ids;
    }
    static CreateSkillBuffer Learn(Entity master, int32_t id) {
        return CreateSkillBuffer(master, id, AtkValue(1, 0, 0, ETeamId::Player), master, {0, 0, 0});
    }
    // Adds straight to the buffer between frames, so the next frame can already build it; a
    // request recorded through Writer is first seen a frame later.
    void Queue(Entity master, int32_t id) { Global().CreateSkillBuffer.Add(Learn(master, id)); }
    void QueueRemove(Entity master, int32_t id) { Global().RemoveSkillBuffer.Add(RemoveSkillBuffer(master, id)); }
};

TEST(FactorySkillSystemTest, ABurstIsBuiltOneAFrameOldestFirstAlsoWhilePaused) {
    platform::engine::LogCapture log;
    SkillBattle b;
    log.Clear();  // the fixture's load logs one missing template on purpose
    // The ids are out of numeric order, so building by id instead of by arrival would fail.
    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        for (const int32_t id : {102, 101, 103}) cmd.AppendToBuffer(global, SkillBattle::Learn(b.Hero, id));
    });
    b.Frames(1);
    EXPECT_TRUE(b.Skills(b.Hero).empty());
    EXPECT_EQ(b.Global().CreateSkillBuffer.Length(), 3);
    b.Global().SetInPause(true);
    b.Frames(1);
    EXPECT_EQ(b.Skills(b.Hero), std::vector<int32_t>{102});
    b.Frames(1);
    EXPECT_EQ(b.Skills(b.Hero), (std::vector<int32_t>{102, 101}));
    b.Frames(1);
    EXPECT_EQ(b.Skills(b.Hero), (std::vector<int32_t>{102, 101, 103}));
    EXPECT_EQ(b.Global().CreateSkillBuffer.Length(), 0);
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 0u);
}

TEST(FactorySkillSystemTest, AMasterThatDiedOrIsNoCreatureBeforeItsTurnGetsNothing) {
    platform::engine::LogCapture log;
    SkillBattle b;
    const Entity monster = b.Creature();
    const Entity noProps = b.Creature();
    b.World().RemoveComponent<CreatureProperties>(noProps);
    const Entity noDeathTag = b.Creature();
    b.World().RemoveComponent<InDeadTag>(noDeathTag);
    b.Queue(b.Hero, 101);
    b.Queue(monster, 101);
    b.Queue(noProps, 101);
    b.Queue(noDeathTag, 101);
    // Takes the hero's entry alone. The monster's request is still waiting when the monster dies
    // below.
    b.Frames(1);
    EXPECT_EQ(b.Skills(b.Hero), std::vector<int32_t>{101});
    b.World().SetComponentEnabled<InDeadTag>(monster, true);
    // One frame for each of the three waiting entries. The empty queue shows that refused requests
    // are consumed, not retried.
    b.Frames(3);
    EXPECT_TRUE(b.Skills(monster).empty());
    EXPECT_TRUE(b.Skills(noProps).empty());
    EXPECT_TRUE(b.Skills(noDeathTag).empty());
    EXPECT_EQ(b.Global().CreateSkillBuffer.Length(), 0);
}

TEST(FactorySkillSystemTest, RemovalsRunAllAtOnceAlsoOnTheDeadButNeedACreature) {
    platform::engine::LogCapture log;
    SkillBattle b;
    const Entity monster = b.Creature();
    const Entity other = b.Creature();
    for (const int32_t id : {101, 102}) b.Queue(monster, id);
    b.Queue(other, 101);
    b.Frames(3);
    ASSERT_EQ(b.Skills(monster), (std::vector<int32_t>{101, 102}));
    const Entity kept = b.World().GetBuffer<SkillEntities>(other)[0].Value;
    b.World().RemoveComponent<CreatureTag>(other);  // no longer a creature: its removal is dropped

    b.World().SetComponentEnabled<InDeadTag>(monster, true);
    b.QueueRemove(monster, 101);
    b.QueueRemove(monster, 102);
    b.QueueRemove(other, 101);
    // One frame clears three removals, where the three creations above needed three.
    b.Frames(1);
    EXPECT_EQ(b.Global().RemoveSkillBuffer.Length(), 0);
    EXPECT_TRUE(b.Skills(monster).empty());  // destroyed at the end of the frame
    EXPECT_TRUE(b.World().Exists(kept));
}

TEST(FactorySkillSystemTest, ARemovalQueuedWithACreationRunsFirst) {
    platform::engine::LogCapture log;
    SkillBattle b;
    b.Queue(b.Hero, 201);  // builds its binding group, 201 and 202
    b.QueueRemove(b.Hero, 201);
    b.Frames(1);
    // Run after the creation, the removal would have taken the whole group.
    EXPECT_EQ(b.Skills(b.Hero), (std::vector<int32_t>{201, 202}));
    // Naming 202 takes 201 with it, as the two share a binding group.
    b.QueueRemove(b.Hero, 202);
    b.Frames(1);
    EXPECT_TRUE(b.Skills(b.Hero).empty());
}

}  // namespace
