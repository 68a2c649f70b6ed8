/*
 * Plays single monsters through a real battle and checks their life from set-up through birth,
 * hits and death to drops and removal. A test fills an Order, MakeOne runs the frame that makes
 * and sets up the monster, and Frames plays on, so frame counts start with the one inside MakeOne.
 * Hits and deaths are started by hand: a test enables a tag, runs a frame and reads the result
 * from components and from the buffers of Global(). The step is 1/60 s by default; tests of
 * lifetimes use 0.125 s, which floats hold exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Creature/CollisionDamage.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/EnterHitTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Monster/MonsterDelayDestroy.h"
#include "battle/Monster/MonsterDestroyTag.h"
#include "battle/Monster/MonsterDropInfo.h"
#include "battle/Monster/MonsterInitTag.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTriggerData.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Monster/MonsterBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

using test::MonsterBattle;

// Copies the handles out of the buffer, so that they can still be passed to Exists after the
// monster and its buffer are gone.
std::vector<Entity> SkillsOf(platform::ecs::World& w, Entity monster) {
    std::vector<Entity> out;
    for (const SkillEntities& s : w.GetBuffer<SkillEntities>(monster)) out.push_back(s.Value);
    return out;
}

// A skill without a trigger buffer counts as not having heard the death. Entries of other types
// are skipped, so one OnDead among several is enough.
bool HeardOnDead(platform::ecs::World& w, Entity skill) {
    if (!w.HasBuffer<SkillTriggerData>(skill)) return false;
    for (const SkillTriggerData& t : w.GetBuffer<SkillTriggerData>(skill))
        if (t.Type == app::ESkillTrigger::OnDead) return true;
    return false;
}

// Each block builds on the frames run before it, so one more Frames call shifts the expectations
// after it.
TEST(MonsterLifeTest, AMonsterIsSetUpBornChasesDiesDropsAndIsRemovedWithItsSkills) {
    // Declared before the battle, so it is destroyed after it.
    platform::engine::LogCapture log;
    MonsterBattle b;
    auto& w = b.World();
    // With the hero at the origin and the monster at x = 6, the chase runs along x alone.
    w.GetComponent<platform::ecs::EntityTransform>(b.Hero).Position = {0, 0, 0};
    // Experience takes the dynamic route and gold does not, so the one death below shows both: an
    // event for the first, an ordinary item for the second.
    b.Global().DynamicExpData->Enable = true;
    b.Global().DynamicGoldData->Enable = false;
    MonsterBattle::Order order;
    order.Pos = {6, 0, 0};
    order.ExpDropProb = 0.5f;
    order.ExpFactor = 2;

    // Frame N: made in the initialization phase, set up in the simulation phase.
    const Entity m = b.MakeOne(order);
    ASSERT_FALSE(m.IsNull());
    EXPECT_FALSE(w.HasComponent<MonsterInitTag>(m));
    auto drops = w.GetBuffer<MonsterDropInfo>(m);
    // The drops are decided at set-up but nothing is queued for them until death. The assertion is
    // fatal because the entries are indexed next.
    ASSERT_EQ(drops.Length(), 3);
    EXPECT_TRUE(drops[0].IsExp);
    EXPECT_EQ(drops[1].ItemId, 2);
    EXPECT_TRUE(drops[1].IsGold);
    EXPECT_EQ(drops[1].ItemCount, 2);
    EXPECT_EQ(drops[2].ItemId, 3);
    EXPECT_EQ(b.Global().CreateSkillBuffer.Length(), 2);
    EXPECT_EQ(b.Global().ProgressBarCreateBuffer.Length(), 1);
    EXPECT_EQ(b.Global().ShadowCreateBuffer.Length(), 1);
    EXPECT_EQ(b.Global().RefreshMonsterCount(), 1);
    EXPECT_TRUE(w.IsComponentEnabled<InBornTag>(m));
    EXPECT_TRUE(w.IsComponentEnabled<DisableAutoTargetTag>(m));
    EXPECT_FALSE(w.IsComponentEnabled<CollisionDamage>(m));
    // A tiling of 0 hides the monster during its birth.
    EXPECT_EQ(w.GetComponent<MaterialTiling>(m).Value, (platform::engine::float2{0, 0}));

    // Skills arrive one a frame from N + 1 on.
    b.Frames(1);
    EXPECT_EQ(SkillsOf(w, m).size(), 1u);
    EXPECT_EQ(b.Global().CreateSkillBuffer.Length(), 1);
    b.Frames(1);
    EXPECT_EQ(b.Global().CreateSkillBuffer.Length(), 0);  // the second asks for the same skill again

    // Hidden, untargetable and still until the 0.11 s birth has run out (frame N + 6 at 1/60 s).
    b.Frames(3);
    // Five frames after N make six in all, 6/60 = 0.1 s, still short of 0.11 s. The next one
    // reaches 7/60 = 0.117 s.
    EXPECT_EQ(b.At(m).x, 6.0f);
    EXPECT_TRUE(w.IsComponentEnabled<InBornTag>(m));
    b.Frames(1);
    EXPECT_FALSE(w.IsComponentEnabled<InBornTag>(m));
    EXPECT_FALSE(w.IsComponentEnabled<DisableAutoTargetTag>(m));
    EXPECT_TRUE(w.IsComponentEnabled<CollisionDamage>(m));
    EXPECT_EQ(std::fabs(w.GetComponent<MaterialTiling>(m).Value.x), 1.0f);  // shown, mirrored when facing left
    EXPECT_EQ(w.GetComponent<MaterialTiling>(m).Value.y, 1.0f);

    // Chases the hero in Direct mode at 3 per second, from the frame its birth ended.
    b.Frames(10);
    // 3 per second is 0.05 a frame. The frame that ended the birth already moved the monster, so
    // eleven steps give 6 - 0.55 = 5.45.
    EXPECT_NEAR(b.At(m).x, 6.0f - 11 * 0.05f, 1e-4);
    EXPECT_TRUE(w.GetComponent<CreatureMove>(m).InMove);

    // The killing hit, as the hit intake leaves it before the monster group.
    const std::vector<Entity> skills = SkillsOf(w, m);
    w.GetComponent<CreatureProperties>(m).CurHp = 0;
    // None of the flags is set, so this death does not ban drops.
    w.SetComponent(m, EnterDieTag{false, false, false, {-1, 0, 0}});
    w.SetComponentEnabled<EnterDieTag>(m, true);
    b.Frames(1);
    const float3 deathPos = b.At(m);  // it took this frame's step before its death was handled
    EXPECT_TRUE(w.IsComponentEnabled<InDeadTag>(m));
    EXPECT_FALSE(w.IsComponentEnabled<EnterDieTag>(m));
    auto items = b.Global().DropItemCreateBuffer;
    ASSERT_EQ(items.Length(), 2);  // the experience drop is replaced by the dynamic event
    EXPECT_EQ(items[0].DropItemId, 2);
    EXPECT_EQ(items[0].Pos, deathPos);
    EXPECT_EQ(items[0].Count, 2);
    EXPECT_EQ(items[1].DropItemId, 3);
    // Drops after the first are spread at a distance of 1.5. Item 3 lies at angle 0, straight up;
    // the experience event lies at 60 degrees, so its x grows by 1.5 * sin 60 = 1.30.
    EXPECT_FLOAT_EQ(items[1].Pos.y, deathPos.y + 1.5f);
    auto events = b.Global().DynamicExpDropEvents;
    ASSERT_EQ(events.Length(), 1);
    EXPECT_NEAR(events[0].Pos.x, deathPos.x + 1.5f * std::sin(60 * 3.14159265f / 180), 1e-5);
    EXPECT_EQ(events[0].Prob, 0.5f);
    EXPECT_EQ(b.Global().DynamicGoldDropEvents.Length(), 0);
    ASSERT_EQ(b.Global().MonsterDieEvent.Length(), 1);
    // The order above sets neither number; 11 and 900 come from the defaults of the test battle.
    EXPECT_EQ(b.Global().MonsterDieEvent[0].MonsterId, 11);
    EXPECT_EQ(b.Global().MonsterDieEvent[0].SpawnPointId, 900);
    for (const Entity s : skills) EXPECT_TRUE(HeardOnDead(w, s));
    EXPECT_TRUE(w.IsComponentEnabled<MonsterDestroyTag>(m));

    // Counted from the frame of death, the 12th frame queues and destroys it.
    b.Frames(10);
    // The death frame and these ten make eleven, so the monster is still there.
    EXPECT_TRUE(w.Exists(m));
    b.Frames(1);
    EXPECT_FALSE(w.Exists(m));
    for (const Entity s : skills) EXPECT_FALSE(w.Exists(s));
    ASSERT_FALSE(b.Global().KillCountSaveList.Length() == 0);
    EXPECT_EQ(b.Global().KillCountSaveList[0].MonsterId, 11);
}

// At 0.125 s a frame, 5 s are 40 unpaused frames: 1 in MakeOne, then 19, 19 and 1. The 16 paused
// ones in between must not count.
TEST(MonsterLifeTest, ALifetimeCountsOnlyUnpausedTimeAndEndsWithoutDrops) {
    platform::engine::LogCapture log;
    MonsterBattle b(0.125);
    MonsterBattle::Order order;
    order.Id = 13;  // lifetime 5 s from its row
    const Entity m = b.MakeOne(order);  // 1 s / 8 counted
    ASSERT_FALSE(m.IsNull());
    auto& w = b.World();
    ASSERT_TRUE(w.IsComponentEnabled<MonsterDelayDestroy>(m));
    EXPECT_EQ(w.GetComponent<MonsterDelayDestroy>(m).DelayTime, 5.0f);
    b.Frames(19);  // 2.5 s
    b.Global().SetInPause(true);
    b.Frames(16);  // 2 s paused
    // An exact comparison works here because sums of 0.125 carry no rounding error.
    EXPECT_EQ(w.GetComponent<MonsterDelayDestroy>(m).Timer, 2.5f);
    b.Global().SetInPause(false);
    b.Frames(19);  // 4.875 s
    EXPECT_FALSE(w.IsComponentEnabled<InDeadTag>(m));
    // Taken while the monster still lives, because the trigger check comes after its death.
    const std::vector<Entity> skills = SkillsOf(w, m);
    ASSERT_EQ(skills.size(), 1u);
    b.Frames(1);  // 5 s
    EXPECT_TRUE(w.IsComponentEnabled<InDeadTag>(m));
    EXPECT_FALSE(w.IsComponentEnabled<MonsterDelayDestroy>(m));
    EXPECT_EQ(b.Global().DropItemCreateBuffer.Length(), 0);
    // Running out of time still raises the die event and the OnDead trigger, but leaves no drops.
    EXPECT_EQ(b.Global().MonsterDieEvent.Length(), 1);
    EXPECT_TRUE(HeardOnDead(w, skills[0]));
}

// MoveParam5 gives 4 s, which is 32 frames. MakeOne and the next 30 reach 3.875 s, and one more
// ends it.
TEST(MonsterLifeTest, APatrolSweeperLivesAsLongAsItsMoveBlockSays) {
    platform::engine::LogCapture log;
    MonsterBattle b(0.125);
    MonsterBattle::Order order;
    order.Id = 12;
    order.Lifetime = 9;  // the move block's lifetime wins
    order.Move.MoveMode = app::EMonsterMoveMode::PatrolLR;
    order.Move.MoveParam1 = 1;
    order.Move.MoveParam5 = 4;
    const Entity m = b.MakeOne(order);
    ASSERT_FALSE(m.IsNull());
    auto& w = b.World();
    EXPECT_EQ(w.GetComponent<MonsterDelayDestroy>(m).DelayTime, 4.0f);
    b.Frames(30);
    EXPECT_FALSE(w.IsComponentEnabled<InDeadTag>(m));
    b.Frames(1);
    EXPECT_TRUE(w.IsComponentEnabled<InDeadTag>(m));
    EXPECT_EQ(b.Global().DropItemCreateBuffer.Length(), 0);
}

// Row 12 is announced within MakeOne's own frame, so this boss can be hit without waiting for a
// birth.
TEST(MonsterLifeTest, AHitBossShowsItsShareAndShakesAndSquashesItsMatrix) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    MonsterBattle::Order order;
    order.Id = 12;
    order.Type = app::ECreatureType::Boss;
    // Adds the matrix while the monster is being made, in time for set-up to store its scale. The
    // unequal values 2 and 3 would show a mix-up of the axes.
    order.Extra = [](platform::ecs::CommandBuffer& cmd, Entity e) {
        platform::engine::float4x4 post;
        post.c0.x = 2;
        post.c1.y = 3;
        cmd.AddComponent(e, platform::ecs::PostMatrix{post});
    };
    const Entity m = b.MakeOne(order);
    ASSERT_FALSE(m.IsNull());
    auto& w = b.World();
    auto ui = w.GetBuffer<UIUpdateBuffer>(b.Hero);
    ASSERT_GE(ui.Length(), 1);
    EXPECT_EQ(ui[ui.Length() - 1].Type, UIEventToTS::OnBossBorn);
    EXPECT_EQ(w.GetComponent<MonsterProperties>(m).DefaultMatrixScale, (float3{2, 3, 1}));

    auto& creature = w.GetComponent<CreatureProperties>(m);
    // 30 of 40 is the share of 0.75 expected below.
    creature.MaxHp = 40;
    creature.CurHp = 30;
    w.SetComponentEnabled<EnterHitTag>(m, true);
    b.Frames(1);
    EXPECT_FALSE(w.IsComponentEnabled<EnterHitTag>(m));
    EXPECT_EQ(*b.Global().GlobalBossInfo, (GlobalBossInfo{12, 0.75f}));
    EXPECT_EQ(w.GetComponent<MaterialBlendOpacity>(m).Value, 1.0f);
    // Started this frame, animated from the next: the first jerk goes to -x.
    EXPECT_EQ(w.GetComponent<platform::ecs::PostMatrix>(m).Value.c0.x, 2.0f);
    b.Frames(1);
    const float dt = 1.0f / 60;
    const auto& matrix = w.GetComponent<platform::ecs::PostMatrix>(m).Value;
    // The squash multiplies the default scale: 2 * 0.4 = 0.8 and 3 * 0.5 = 1.5, while z keeps its
    // 1.
    EXPECT_FLOAT_EQ(matrix.c0.x, 2 * 0.4f);  // HitEffect row 1 of the boot tables: 0.1 .. 0.7
    EXPECT_FLOAT_EQ(matrix.c1.y, 3 * 0.5f);
    EXPECT_EQ(matrix.c2.z, 1.0f);
    // One animated frame takes 0.3 / 60 = 0.005 off the jerk of 0.1, so x is -0.095.
    EXPECT_FLOAT_EQ(matrix.c3.x, -(0.1f - dt * 0.3f));
}

}  // namespace

namespace {

// The hit comes in the second frame, at 2/60 = 0.033 s of the 0.05 s birth. The tag is used up,
// but the boss share, the squash and the UI stay as they were.
TEST(MonsterLifeTest, AHitOnAMonsterInItsBirthIsOnlyAcknowledged) {
    platform::engine::LogCapture log;
    test::MonsterBattle b;
    test::MonsterBattle::Order order;
    order.Id = 19;  // a boss with a 0.05 s birth
    order.Type = app::ECreatureType::Boss;
    const Entity m = b.MakeOne(order);
    ASSERT_FALSE(m.IsNull());
    auto& w = b.World();
    // A copy, not a reference, so it keeps the values from before the hit.
    const GlobalBossInfo before = *b.Global().GlobalBossInfo;
    const int32_t heard = w.GetBuffer<UIUpdateBuffer>(b.Hero).Length();
    w.SetComponentEnabled<EnterHitTag>(m, true);
    b.Frames(1);
    EXPECT_FALSE(w.IsComponentEnabled<EnterHitTag>(m));
    EXPECT_EQ(*b.Global().GlobalBossInfo, before);
    EXPECT_EQ(w.GetComponent<MonsterProperties>(m).HitScaleX, 0.0f);
    EXPECT_EQ(w.GetBuffer<UIUpdateBuffer>(b.Hero).Length(), heard);  // not born yet
    // These reach 4/60 = 0.067 s, so the result does not hang on whether three frames round to
    // just under 0.05 s.
    b.Frames(2);
    auto ui = w.GetBuffer<UIUpdateBuffer>(b.Hero);
    ASSERT_EQ(ui.Length(), heard + 1);  // born: announced once
    EXPECT_EQ(ui[ui.Length() - 1].Type, UIEventToTS::OnBossBorn);
    EXPECT_EQ(ui[ui.Length() - 1].Param1, 19);
}

// Unlike SetInPause in the lifetime test above, SetInMonsterPause leaves both timers running.
TEST(MonsterLifeTest, TheMonsterOnlyFreezeStopsNeitherBirthNorLifetime) {
    platform::engine::LogCapture log;
    test::MonsterBattle b(0.125);
    b.Global().GlobalMonsterPauseData->ContTime = 100;
    // Set before the monster is made, so that its very first frame already runs under the freeze.
    b.Global().SetInMonsterPause(true);
    test::MonsterBattle::Order order;
    order.Id = 11;  // born in 0.11 s
    order.Lifetime = 0.5f;
    const Entity m = b.MakeOne(order);
    ASSERT_FALSE(m.IsNull());
    auto& w = b.World();
    EXPECT_FALSE(w.IsComponentEnabled<InBornTag>(m));  // 0.125 s passed in its first frame
    // 0.5 s are four frames of 0.125 s, the first of which ran inside MakeOne.
    b.Frames(3);
    EXPECT_TRUE(w.IsComponentEnabled<InDeadTag>(m));
    EXPECT_EQ(b.Global().DropItemCreateBuffer.Length(), 0);
}

}  // namespace
