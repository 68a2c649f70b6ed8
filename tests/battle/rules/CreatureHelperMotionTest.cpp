/*
 * Runs four CreatureHelper steps on small worlds: counting moved distance into skill triggers,
 * wind drift, facing, and hiding or showing a creature. Each test builds entities in a fresh
 * RulesWorld, calls the helper with lookups and compares components afterwards. Where a
 * CommandBuffer is passed, recorded changes reach the world at Playback, while values written
 * through a lookup or reference show at once, so the place of Playback matters to the checks.
 */
#include <gtest/gtest.h>

#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Skill/SkillTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/CreatureHelper.h"
#include "tests/battle/rules/RulesWorld.h"

using namespace battle;
using battle::test::RulesWorld;
using platform::ecs::Entity;
using platform::engine::float2;
using platform::engine::float3;

namespace {

// The distance builds up in MoveDistTemp: 0.6 stays below the trigger, 0.6 + 0.6 = 1.2 fires once
// and resets it to 0, so the 0.2 left over is lost. One step of 5 also fires once, not five times,
// which makes two events for three calls.
TEST(CreatureHelperMotionTest, OneMoveTriggerPerCallAndTheRestDropped) {
    RulesWorld w;
    const Entity e = w.Creature();
    const Entity skill = w.W.CreateEntity(SkillTag{1});
    w.W.AddBuffer<SkillTriggerData>(skill);
    w.W.GetBuffer<SkillEntities>(e).Add(SkillEntities{skill});
    platform::ecs::CommandBuffer ecb(w.W);
    CreatureMove move;
    CreatureHelper::CountMoveDist(e, move, 0.6f, w.L(), ecb);
    EXPECT_FLOAT_EQ(move.MoveDistTemp, 0.6f);
    CreatureHelper::CountMoveDist(e, move, 0.6f, w.L(), ecb);
    EXPECT_FLOAT_EQ(move.MoveDistTemp, 0);
    CreatureHelper::CountMoveDist(e, move, 5, w.L(), ecb);
    ecb.Playback();
    auto events = w.W.GetBuffer<SkillTriggerData>(skill);
    ASSERT_EQ(events.Length(), 2);
    EXPECT_EQ(events[0].Type, app::ESkillTrigger::OnMove1M);
    EXPECT_FLOAT_EQ(move.MoveDistTemp, 0);
}

// AddFactor 2 over a step of 0.5 is a drift of 1, and 90 in TempData points it along +x, so the
// Small creature goes from x 0.25 to 1.25 while y stays -3.
TEST(CreatureHelperMotionTest, WindDriftsAllButBossesBoxesAndFences) {
    RulesWorld w;
    const Entity hero = w.Creature(app::ECreatureType::Character);
    BuffCommonData wind;
    wind.AddFactor = 2;
    wind.TempData = 90;
    w.Buff(hero, app::BuffType::MissionBuff_Wind, wind);
    struct Case {
        app::ECreatureType Type;
        bool Moves;
    };
    for (const Case k : {Case{app::ECreatureType::Small, true}, Case{app::ECreatureType::Boss, false},
                         Case{app::ECreatureType::Box, false}, Case{app::ECreatureType::Fence, false}}) {
        const Entity m = w.Creature(k.Type);
        platform::ecs::EntityTransform t{{0.25f, -3, 0}, {}, 1};
        // Copied before the first call moves t, so both overloads start from the same place.
        platform::ecs::EntityTransform summed = t;
        CreatureHelper::CalcWindPos(hero, m, 0.5f, t, w.L());
        EXPECT_NEAR(t.Position.x, k.Moves ? 1.25f : 0.25f, 1e-6f);
        EXPECT_NEAR(t.Position.y, -3, 1e-6f);
        // The hero's wind summed once for many creatures drifts each the same.
        CreatureHelper::CalcWindPos(CreatureHelper::GetWind(hero, w.L()), m, 0.5f, summed, w.L());
        // Compared exactly, without a tolerance: passing the summed wind must give the same result
        // as letting the call look it up, for the types that stay put as well.
        EXPECT_EQ(summed.Position.x, t.Position.x);
        EXPECT_EQ(summed.Position.y, t.Position.y);
    }
}

TEST(CreatureHelperMotionTest, FacingMirrorsOnlyOnAChangeAndNeverWhileDashing) {
    RulesWorld w;
    const Entity e = w.W.CreateEntity(CreatureForward{{1, 0, 0}, {1, 0, 0}, false}, MaterialOffset{{0, 0}},
                                      MaterialTiling{{1, 1}}, InDashingTag{});
    // Off at first so the next two turns go through. The lookups below are taken once and must
    // still show the tag's state after it is switched on later.
    w.W.SetComponentEnabled<InDashingTag>(e, false);
    platform::ecs::CommandBuffer ecb(w.W);
    auto forwards = w.W.Lookup<CreatureForward>();
    auto dashing = w.W.Lookup<InDashingTag>();
    CreatureHelper::UpdateFaceForward(e, {0, 1, 0}, forwards, dashing, ecb);  // x 0 looks right
    ecb.Playback();
    EXPECT_FALSE(w.W.GetComponent<CreatureForward>(e).LookingLeft);
    EXPECT_EQ(w.W.GetComponent<CreatureForward>(e).FaceForward, (float3{0, 1, 0}));
    CreatureHelper::UpdateFaceForward(e, {-1, 0, 0}, forwards, dashing, ecb);
    ecb.Playback();
    EXPECT_TRUE(w.W.GetComponent<CreatureForward>(e).LookingLeft);
    EXPECT_EQ(w.W.GetComponent<MaterialOffset>(e).Value, (float2{1, 0}));
    EXPECT_EQ(w.W.GetComponent<MaterialTiling>(e).Value, (float2{-1, 1}));
    // With the tag on, the request to face right is ignored and LookingLeft stays true.
    w.W.SetComponentEnabled<InDashingTag>(e, true);
    CreatureHelper::UpdateFaceForward(e, {1, 0, 0}, forwards, dashing, ecb);
    ecb.Playback();
    EXPECT_TRUE(w.W.GetComponent<CreatureForward>(e).LookingLeft);
}

}  // namespace

namespace {

// The creature starts facing left with its tags and action buffer off, so hiding has to switch
// them on, and showing has to bring back the mirrored tiling (-1, 1), not (1, 1). It has no
// BodyVelocity, so both runs must work without one.
TEST(CreatureHelperMotionTest, HidingAndShowingACreature) {
    RulesWorld w;
    w.PublishRows();
    const Entity e = w.W.CreateEntity(CreatureForward{{-1, 0, 0}, {-1, 0, 0}, true}, MaterialOffset{{0, 0}},
                                      MaterialTiling{{1, 1}}, DisableAutoTargetTag{}, DisableHurtTag{});
    w.W.SetComponentEnabled<DisableAutoTargetTag>(e, false);
    w.W.SetComponentEnabled<DisableHurtTag>(e, false);
    w.W.AddBuffer<HybridActionBuffer>(e);
    w.W.SetBufferEnabled<HybridActionBuffer>(e, false);
    CreatureProperties creature;
    creature.CollisionType = app::ECollisionType::Dynamic_None;
    platform::ecs::CommandBuffer ecb(w.W);
    auto run = [&](bool shown) {
        CreatureHelper::ProcessMasterActive(shown, e, w.C(), creature, w.W.Lookup<MaterialTiling>(),
                                            w.W.Lookup<MaterialOffset>(), w.W.LookupBuffer<HybridActionBuffer>(),
                                            w.W.Lookup<CreatureForward>(),
                                            w.W.Lookup<platform::physics::BodyVelocity>(), ecb);
    };
    run(false);
    EXPECT_EQ(w.W.GetComponent<MaterialTiling>(e).Value, (float2{0, 0}));  // written at once
    ecb.Playback();
    EXPECT_TRUE(w.W.IsComponentEnabled<DisableAutoTargetTag>(e));
    EXPECT_TRUE(w.W.IsComponentEnabled<DisableHurtTag>(e));
    auto actions = w.W.GetBuffer<HybridActionBuffer>(e);
    ASSERT_EQ(actions.Length(), 1);
    EXPECT_FALSE(actions[0].Value);
    EXPECT_TRUE(w.W.IsBufferEnabled<HybridActionBuffer>(e));
    run(true);
    EXPECT_EQ(w.W.GetComponent<MaterialTiling>(e).Value, (float2{-1, 1}));
    EXPECT_EQ(w.W.GetComponent<MaterialOffset>(e).Value, (float2{1, 0}));
    ecb.Playback();
    EXPECT_FALSE(w.W.IsComponentEnabled<DisableAutoTargetTag>(e));
    EXPECT_FALSE(w.W.IsComponentEnabled<DisableHurtTag>(e));
    // Index 1, because nothing here empties the buffer and the entry from hiding is still at 0.
    EXPECT_TRUE(w.W.GetBuffer<HybridActionBuffer>(e)[1].Value);
}

}  // namespace
