// From a skill's end action to the creature's motion: a dash carries its master to the point,
// a pull drags the enemies around the point in, and a taunt steers their chase until it runs out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/Common/MaterialBlendColor.h"
#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Creature/CreatureDrawLineData.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/DashFollowLineTag.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Monster/MonsterTarget.h"
#include "tests/battle/Skill/ActionBattle.h"

using namespace battle;
using battle::test::ActionBattle;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

namespace {

// What the dash and pull systems need of a creature beyond the action battle's slots.
void Movable(ActionBattle& b, Entity e) {
    auto& w = b.World();
    b.Off<InDashingTag>(e);
    b.Off<InFreezeTag>(e);
    w.AddComponent(e, CreatureMove{});
    w.AddBuffer<DestroyEffectChild>(e);
    w.SetBufferEnabled<DestroyEffectChild>(e, false);
}

Entity Enemy(ActionBattle& b, float3 at) {
    const Entity m = b.Monster(at);
    Movable(b, m);
    MonsterProperties props;
    props.Id = 1001;
    b.World().AddComponent(m, props);
    return m;
}

}  // namespace

// 10 a second over 2 at 0.02 s a frame: about ten frames.
TEST(CreatureMoveAction, ADashSkillCarriesItsMasterToThePoint) {
    ActionBattle b("Dash", {"10"});
    Movable(b, b.Hero);
    b.Run({ActionBattle::Entry(Entity::Null(), {2, 0, 0})});
    EXPECT_TRUE(b.Enabled<InDashingTag>(b.Hero));
    int frames = 0;
    while (b.Enabled<InDashingTag>(b.Hero) && frames < 30) {
        b.Frames(1);
        ++frames;
    }
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 11);
    const float3 p = b.Get<EntityTransform>(b.Hero).Position;
    EXPECT_GE(p.x, 2 - 1e-4f);
    EXPECT_LE(p.x, 2.2f + 1e-4f);  // float time sums may need the eleventh step
    EXPECT_NEAR(p.y, 0, 1e-5f);
}

TEST(CreatureMoveAction, APullSkillDragsTheEnemiesAroundThePointIn) {
    ActionBattle b("AbsorbEnemy", {"3", "6", "0.5"});
    const Entity in = Enemy(b, {5, 1, 0});
    const Entity out = Enemy(b, {9, 0, 0});
    b.Frames(1);
    b.Run({ActionBattle::Entry(Entity::Null(), {5, 0, 0})});
    b.Frames(8);
    const float3 p = b.Get<EntityTransform>(in).Position;
    EXPECT_NEAR(p.x, 5, 1e-4f);
    EXPECT_LT(std::fabs(p.y), 0.13f);  // 0.12 a frame: at the point or swinging across it
    EXPECT_EQ(b.Get<EntityTransform>(out).Position, (float3{9, 0, 0}));
    b.Frames(20);
    EXPECT_FALSE(b.Enabled<CreatureAbsorbTag>(in));
}

TEST(CreatureMoveAction, ATauntSkillSteersTheChaseUntilItRunsOut) {
    ActionBattle b("Taunt", {"3", "0.5"});
    const Entity m = Enemy(b, {5, 1, 0});
    auto& w = b.World();
    w.AddComponent(m, MonsterTarget{});
    w.AddComponent(m, MaterialBlendOpacity{});
    w.AddComponent(m, MaterialBlendColor{});
    b.Frames(1);
    b.Run({ActionBattle::Entry(Entity::Null(), {5, 0, 0})});
    EXPECT_EQ(b.Get<MonsterTarget>(m).Pos, (float3{5, 0, 0}));
    EXPECT_EQ(b.Get<MonsterTarget>(m).HatredEnemy, m);
    b.Frames(30);
    EXPECT_FALSE(b.Enabled<CreatureForceTargetTag>(m));
    EXPECT_EQ(b.Get<MonsterTarget>(m).HatredEnemy, b.Hero);
}

TEST(CreatureMoveAction, TheCreatureWalksTheSegmentsASkillDrew) {
    ActionBattle b("DrawLine", {"0.1", "5", "0.2", "3", "10", "40", "2"});
    Movable(b, b.Hero);
    b.Run({ActionBattle::Entry(Entity::Null(), {0, 0, 0})});
    std::vector<CreatureDrawLineData> drawn;
    for (const CreatureDrawLineData& d : b.World().GetBuffer<CreatureDrawLineData>(b.Hero)) drawn.push_back(d);
    ASSERT_EQ(drawn.size(), 3u);
    auto& w = b.World();
    w.SetComponent(b.Hero, DashFollowLineTag{10, 0, 0, 0});
    w.SetComponentEnabled<DashFollowLineTag>(b.Hero, true);
    for (int i = 0; i < 60 && w.IsComponentEnabled<DashFollowLineTag>(b.Hero); ++i) b.Frames(1);
    EXPECT_FALSE(w.IsComponentEnabled<DashFollowLineTag>(b.Hero));
    for (int i = 0; i < 20 && b.Enabled<InDashingTag>(b.Hero); ++i) b.Frames(1);
    EXPECT_EQ(w.GetBuffer<CreatureDrawLineData>(b.Hero).Length(), 0);
    const float3 p = b.Get<EntityTransform>(b.Hero).Position;
    // Each segment of 2 at 10 a second takes ten or eleven steps of 0.2: its end or one step past it.
    const float3 last = drawn.back().End;
    const float3 along = (last - drawn.back().Start) * 0.5f;
    const float past = Dot(p - last, along);
    EXPECT_GE(past, -1e-3f);
    EXPECT_LE(past, 0.2f + 1e-3f);
    EXPECT_NEAR(Length(p - last - along * past), 0, 1e-3f);
}
