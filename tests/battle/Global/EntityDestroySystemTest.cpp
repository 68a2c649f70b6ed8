/*
 * Checks that entities queued in the global EntityDestroyBuffer are gone when the frame ends. One
 * test queues them through a command buffer while the battle is paused, the other lets the kill
 * bookkeeping do it from a die event.
 */
#include <gtest/gtest.h>

#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Global/WriterBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

struct DestroyBattle : test::WriterBattle {
    DestroyBattle() { Boot(); }
};

TEST(EntityDestroySystemTest, ADestroyAskedForInAFrameIsDoneAtItsEnd) {
    platform::engine::LogCapture log;
    DestroyBattle b;
    const Entity monster = b.Creature();
    const Entity twice = b.Creature();
    const Entity gone = b.Creature();
    const Entity bystander = b.Creature();
    // Destroyed before the frame, so the queue holds a handle to an entity that no longer exists.
    // Together with the repeated entry it shows that stale and duplicate requests do no harm.
    b.World().DestroyEntity(gone);
    b.Global().SetInPause(true);  // a pause holds no destruction back
    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        for (const Entity e : {monster, twice, gone, twice}) cmd.AppendToBuffer(global, EntityDestroyBuffer{e});
    });
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(monster));
    EXPECT_FALSE(b.World().Exists(twice));
    EXPECT_TRUE(b.World().Exists(bystander));
    EXPECT_EQ(b.Global().EntityDestroyBuffer.Length(), 0);
}

TEST(EntityDestroySystemTest, AnInitializationPhaseRequestGoesInTheSameFrame) {
    platform::engine::LogCapture log;
    DestroyBattle b;
    // A finished spawn record whose last monster died: the kill bookkeeping queues its removal.
    const Entity point = b.World().CreateEntity();
    SpawnMonsterProperties spawn;
    spawn.Id = 4;
    spawn.AliveCount = 1;
    spawn.RefreshFinished = true;
    b.World().AddComponent(point, std::move(spawn));
    // The event's 4 matches the spawn record's Id, and its one living monster is thereby used up.
    b.Global().MonsterDieEvent.Add({4, app::ECollisionType::Dynamic_All, app::ECreatureType::Small, 40});
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(point));
}

}  // namespace
