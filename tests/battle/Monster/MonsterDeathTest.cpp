/*
 * Checks what happens when monsters die: where drops land, which kills drop at all, and how a
 * death request passes through the frames. The first tests call static helpers with plain numbers.
 * The others use DeathBattle, which spawns a monster, switches on its EnterDieTag between frames
 * and lets the next frame handle it. Results are then read from the global queues, the master's
 * request buffer and the enabled tags, so the exact number of frames between request and check
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Utility/MathHelper.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Monster/MonsterDeadSystem.h"
#include "battle/Monster/MonsterDestroyTag.h"
#include "battle/Monster/MonsterDropInfo.h"
#include "battle/Monster/MonsterSteps.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Monster/MonsterBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

using test::MonsterBattle;

struct PlaceCase {
    int32_t Index;
    float Angle;  // degrees, 0 = +y
    float Radius;
};

TEST(MonsterDeathTest, DropPlacesFillRingAfterRing) {
    // Index 0 is the centre, and ring n holds 6n places at radius 1.5n. Ring two thus covers 7 to
    // 18 in steps of 360 / 12 = 30 degrees, and index 18, its twelfth place, sits at 11 * 30 =
    // 330.
    const PlaceCase cases[] = {{0, 0, 0},   {1, 0, 1.5f},  {2, 60, 1.5f}, {6, 300, 1.5f},
                               {7, 0, 3},   {8, 30, 3},    {18, 330, 3},  {19, 0, 4.5f}};
    const float3 center{2, -1, 0.5f};
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.Index);
        const float3 p = MonsterSteps::DropPlace(center, c.Index, &app::MathHelper::GetCirclePos);
        // The expected offset comes from the same circle function that is passed in, so only the
        // choice of angle and radius is under test.
        const float3 offset = app::MathHelper::GetCirclePos(c.Angle, c.Radius);
        EXPECT_FLOAT_EQ(p.x, center.x + offset.x);
        EXPECT_FLOAT_EQ(p.y, center.y + offset.y);
        EXPECT_EQ(p.z, center.z);
    }
}

TEST(MonsterDeathTest, TheDropGateOpensOnEveryNthKillCountedInEarlierFrames) {
    // The second number is the count of earlier kills. The current kill comes on top: with a need
    // of 3, a count of 2 makes it the third and 5 makes it the sixth, and both open the gate.
    const KillCountSave one{18, 1}, two{18, 2}, five{18, 5};
    EXPECT_TRUE(MonsterDeadSystem::DropGateOpen(0, nullptr));
    EXPECT_TRUE(MonsterDeadSystem::DropGateOpen(1, &one));
    EXPECT_FALSE(MonsterDeadSystem::DropGateOpen(3, nullptr));  // the first kill never drops
    EXPECT_FALSE(MonsterDeadSystem::DropGateOpen(3, &one));
    EXPECT_TRUE(MonsterDeadSystem::DropGateOpen(3, &two));
    EXPECT_TRUE(MonsterDeadSystem::DropGateOpen(3, &five));
}

struct DeathBattle : MonsterBattle {
    // Spawning runs one frame. The id must be a row of the fixture's monster table, as the new
    // entity is used without a check.
    Entity Monster(int32_t id = 18, float3 at = {}, Entity parent = Entity::Null()) {
        Order order;
        order.Id = id;
        order.Pos = at;
        order.Parent = parent;
        const Entity e = MakeOne(order);
        // Rows 12, 15 and 18 have no drops of their own, and the fixture clears the global lists,
        // so this entry is the only thing that can drop.
        World().GetBuffer<MonsterDropInfo>(e).Add({false, false, 4, 1});
        return e;
    }
    // Only raises the request. Nothing dies until a frame runs, so several kills can share one
    // frame.
    void Kill(Entity e, EnterDieTag request = {}) {
        World().SetComponent(e, request);
        World().SetComponentEnabled<EnterDieTag>(e, true);
    }
};

TEST(MonsterDeathTest, TwoKillsOfOneIdInAFrameShareTheirOrdinal) {
    platform::engine::LogCapture log;
    DeathBattle b;
    // Row 18 needs three kills per drop. Both deaths read the stored 2; if they were counted one
    // after the other, the second would be the fourth kill and drop nothing.
    b.Global().KillCountSaveList.Add({18, 2});
    const Entity a = b.Monster(18, {1, 0, 0});
    const Entity c = b.Monster(18, {2, 0, 0});
    b.Kill(a);
    b.Kill(c);
    b.Frames(1);
    auto items = b.Global().DropItemCreateBuffer;
    ASSERT_EQ(items.Length(), 2);  // both are the third kill
    EXPECT_EQ(items[0].Pos.x, 1.0f);  // query order
    EXPECT_EQ(items[1].Pos.x, 2.0f);
    b.Frames(1);
    EXPECT_EQ(b.Global().KillCountSaveList[0].CurCount, 4);
}

TEST(MonsterDeathTest, BanDropKeepsEverythingButTheDrops) {
    platform::engine::LogCapture log;
    DeathBattle b;
    const Entity m = b.Monster(12);
    // The second flag bans the drops. Row 12 needs no kill count and has a drop entry, so without
    // the flag an item would be queued.
    b.Kill(m, {false, true, false, {}});
    b.Frames(1);
    EXPECT_EQ(b.Global().DropItemCreateBuffer.Length(), 0);
    EXPECT_EQ(b.Global().MonsterDieEvent.Length(), 1);
    EXPECT_TRUE(b.World().IsComponentEnabled<MonsterDestroyTag>(m));
    EXPECT_TRUE(b.World().IsBufferEnabled<CreatureDataProcess>(m));
}

TEST(MonsterDeathTest, ADeathRequestWaitsOutAPause) {
    platform::engine::LogCapture log;
    DeathBattle b;
    const Entity m = b.Monster(12);
    b.Global().SetInPause(true);
    b.Kill(m);
    // The enabled tag itself holds the request, so it survives any number of paused frames and is
    // handled in the first one after the pause.
    b.Frames(3);
    EXPECT_FALSE(b.World().IsComponentEnabled<InDeadTag>(m));
    EXPECT_TRUE(b.World().IsComponentEnabled<EnterDieTag>(m));
    b.Global().SetInPause(false);
    b.Frames(1);
    EXPECT_TRUE(b.World().IsComponentEnabled<InDeadTag>(m));
}

TEST(MonsterDeathTest, SummonsDieWithTheirMasterAndAHatchedOneDoesNotRespread) {
    platform::engine::LogCapture log;
    DeathBattle b;
    auto& w = b.World();
    const Entity master = b.Monster(12);
    const Entity hatched = b.Monster(15, {}, master);  // Round
    const Entity summon = b.Monster(15, {}, master);
    w.GetBuffer<SummonEntities>(master).Add({summon});

    // The first flag marks the hatched death. The master still lives and is told of the loss, but
    // gets no request to spread its circling summons again.
    b.Kill(hatched, {true, false, false, {}});
    b.Frames(1);
    auto requests = w.GetBuffer<CreatureDataProcess>(master);
    ASSERT_GE(requests.Length(), 1);
    EXPECT_EQ(requests[requests.Length() - 1].Type, ECreatureDataProcess::SummonEntitiesDie);
    for (const CreatureDataProcess& r : requests) EXPECT_NE(r.Type, ECreatureDataProcess::ResetSummonsAroundAngle);

    // The master's death reaches the summon in two steps: this frame raises its request with
    // triggers banned, and the next one carries it out.
    b.Kill(master);
    b.Frames(1);
    EXPECT_TRUE(w.IsComponentEnabled<EnterDieTag>(summon));
    EXPECT_TRUE(w.GetComponent<EnterDieTag>(summon).BanTrigger);
    b.Frames(1);
    EXPECT_TRUE(w.IsComponentEnabled<InDeadTag>(summon));
}

TEST(MonsterDeathTest, ManyMonstersSpawnedAndRemovedLeaveNoSkillBehind) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    auto& w = b.World();
    for (int i = 0; i < 6; ++i) {
        MonsterBattle::Order order;
        order.Id = 13;  // one skill, lifetime 5 s
        order.Lifetime = 0.2f;
        order.Pos = {static_cast<float>(i), 3, 0};
        b.Make(order);
    }
    // A lifetime of 0.2 s is 12 frames at the default step, which leaves 28 for dying and removal.
    // The hero has no skills, so a count of zero covers the whole world.
    b.Frames(40);
    EXPECT_TRUE(b.Monsters(13).empty());
    int32_t skills = 0;
    w.Query<const SkillProperties>().ForEach([&](const SkillProperties&) { ++skills; });
    EXPECT_EQ(skills, 0);
}

}  // namespace
