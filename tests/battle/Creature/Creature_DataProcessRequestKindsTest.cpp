// The data-change kinds that act on visibility, the summon list and its rings, position, facing
// and the creature's bullets.
#include <gtest/gtest.h>

#include <vector>

#include "battle/Bullet/BulletBehaviourBuffer.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletTriggerBuffer.h"
#include "battle/Bullet/BulletTriggerData.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Monster/MonsterMove.h"
#include "battle/Monster/MonsterTarget.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// A started battle with one monster whose requests are tested, and makers for the summons and
// bullets those requests look for.
struct RequestWorld {
    CombatBattle B;
    Entity Owner;
    RequestWorld() {
        B.Start();
        Owner = B.Make(app::ECreatureType::Small, ETeamId::Monster, 50, {3, 0, 0});
    }
    platform::ecs::World& W() { return B.World(); }
    // Value-initialised, so a field that a test does not set is zero. Some tests rely on that.
    static CreatureDataProcess Req(ECreatureDataProcess type) {
        CreatureDataProcess r{};
        r.Type = type;
        return r;
    }
    // Adds a summon to the end of the owner's list, so the order of calls is the order of the
    // list. The angle 77 is none that the spacings in these tests give, so it marks a summon that
    // was left alone.
    Entity Circler(float param1, float angle = 77, app::EMonsterMoveMode mode = app::EMonsterMoveMode::Round) {
        const Entity s = W().CreateEntity();
        MonsterMove move{};
        move.Mode = mode;
        move.Param1 = param1;
        move.AroundAngle = angle;
        W().AddComponent(s, move);
        W().GetBuffer<SummonEntities>(Owner).Add({s});
        return s;
    }
    float Angle(Entity s) { return W().GetComponent<MonsterMove>(s).AroundAngle; }
    Entity Bullet(int32_t id, Entity master, bool trigger = true) {
        const Entity b = W().CreateEntity();
        BulletProperties p{};
        p.BulletId = id;
        p.MasterCreature = master;
        W().AddComponent(b, p);
        // Without this component the bullet is not one the bullet action looks for, which the
        // parameter is there to test.
        if (trigger) W().AddComponent(b, BulletTriggerData{});
        W().AddBuffer<BulletTriggerBuffer>(b);
        W().AddBuffer<BulletBehaviourBuffer>(b);
        // The buffers and the destroy tag start switched off, so finding one enabled later proves
        // that the request reached this bullet.
        W().SetBufferEnabled<BulletTriggerBuffer>(b, false);
        W().SetBufferEnabled<BulletBehaviourBuffer>(b, false);
        W().AddComponent(b, BulletDestroyTag{});
        W().SetComponentEnabled<BulletDestroyTag>(b, false);
        return b;
    }
};

TEST(DataProcessKindsTest, RingResetSpacesOneRingInListOrder) {
    RequestWorld r;
    // A ring is the whole part of Param1: 3.7, 3.2 and 3.9 share ring 3, and 5 is another. The
    // other one stands between them in the list to show that it takes no place in the spacing.
    const Entity a = r.Circler(3.7f), b = r.Circler(3.2f), other = r.Circler(5), c = r.Circler(3.9f);
    CreatureDataProcess q = RequestWorld::Req(ECreatureDataProcess::ResetSummonsAroundAngle);
    q.EntityValue = b;
    r.B.Request(r.Owner, q);
    r.B.Frames(1);
    // Three on the ring are 360 / 3 = 120 degrees apart. Counting starts at the first of the list,
    // although the request names the second.
    EXPECT_EQ(r.Angle(a), 0.0f);
    EXPECT_EQ(r.Angle(b), 120.0f);
    EXPECT_EQ(r.Angle(c), 240.0f);
    EXPECT_EQ(r.Angle(other), 77.0f);
}

TEST(DataProcessKindsTest, DeadCirclerLeavesTheListTwiceAndTheRingIsRespaced) {
    RequestWorld r;
    const Entity a = r.Circler(1), dead = r.Circler(1), b = r.Circler(1), c = r.Circler(1);
    // The maker has already added it once, so the list now holds five entries for four summons,
    // and the removal must take out both.
    r.W().GetBuffer<SummonEntities>(r.Owner).Add({dead});
    // As the monster's death writes them: the reset first, so the removal is applied first.
    CreatureDataProcess reset = RequestWorld::Req(ECreatureDataProcess::ResetSummonsAroundAngle);
    // The request names the summon that is leaving: its movement data still tells which ring to
    // space again, even when it is no longer in the list.
    reset.EntityValue = dead;
    CreatureDataProcess die = RequestWorld::Req(ECreatureDataProcess::SummonEntitiesDie);
    die.EntityValue = dead;
    r.B.Request(r.Owner, reset);
    // Requests are applied newest first, so this removal runs before the reset. The other way
    // round, the dead summon would still be counted and the spacing would not be 120 degrees.
    r.B.Request(r.Owner, die);
    r.B.Frames(1);
    auto list = r.W().GetBuffer<SummonEntities>(r.Owner);
    ASSERT_EQ(list.Length(), 3);
    EXPECT_EQ(r.Angle(a), 0.0f);
    EXPECT_EQ(r.Angle(b), 120.0f);
    EXPECT_EQ(r.Angle(c), 240.0f);
    EXPECT_EQ(r.Angle(dead), 77.0f);
}

TEST(DataProcessKindsTest, ResetByANonCirclingSummonChangesNothing) {
    RequestWorld r;
    const Entity a = r.Circler(1);
    // It shares Param1 with the circler and differs in its mode alone, so the mode is what makes
    // the reset do nothing.
    const Entity walker = r.Circler(1, 77, app::EMonsterMoveMode::Direct);
    CreatureDataProcess q = RequestWorld::Req(ECreatureDataProcess::ResetSummonsAroundAngle);
    q.EntityValue = walker;
    r.B.Request(r.Owner, q);
    r.B.Frames(1);
    // A reset that went ahead would have put this circler at 0.
    EXPECT_EQ(r.Angle(a), 77.0f);
}

// One teleport: where the creature goes, the point it targets and the facing that must result.
struct TeleportCase {
    float3 To;
    float3 Target;
    float3 Facing;  // expected FaceForward afterwards
};

class TeleportTest : public ::testing::TestWithParam<TeleportCase> {};

TEST_P(TeleportTest, MovesAndFacesTheTargetOrKeepsItsFacing) {
    RequestWorld r;
    r.W().GetComponent<CreatureForward>(r.Owner) = CreatureForward{{0, 1, 0}, {0, 1, 0}, false};
    // The target is a point with no entity behind it, so the direction comes from the position
    // given here.
    r.W().AddComponent(r.Owner, MonsterTarget{false, GetParam().Target, Entity::Null()});
    CreatureDataProcess q = RequestWorld::Req(ECreatureDataProcess::Teleport);
    q.Float3Value = GetParam().To;
    r.B.Request(r.Owner, q);
    r.B.Frames(1);
    EXPECT_EQ(r.W().GetComponent<platform::ecs::EntityTransform>(r.Owner).Position, GetParam().To);
    EXPECT_EQ(r.W().GetComponent<CreatureForward>(r.Owner).FaceForward, GetParam().Facing);
}

// The direction is taken from the new place. From (5, 5) to (2, 5) it is (-1, 0, 0), whereas from
// the old place (3, 0) it would lean upwards. In the second case the target is the place of
// arrival, which gives no direction, so the facing up set before stays.
INSTANTIATE_TEST_SUITE_P(Cases, TeleportTest,
                         ::testing::Values(TeleportCase{{5, 5, 0}, {2, 5, 0}, {-1, 0, 0}},
                                           TeleportCase{{5, 5, 0}, {5, 5, 0}, {0, 1, 0}}));

TEST(DataProcessKindsTest, TurnFacesTheDirectionExceptForTheHeroAndWhileDashing) {
    RequestWorld r;
    const Entity dasher = r.B.Make(app::ECreatureType::Small, ETeamId::Monster, 50, {1, 0, 0});
    InDashingTag running;
    // With a total time of 0 the dash could end in the tested frame and no longer hold the turn
    // back.
    running.TotalTime = 10;  // still under way when the turn comes
    r.W().SetComponent(dasher, running);
    r.W().SetComponentEnabled<InDashingTag>(dasher, true);
    // The three get the same facing and the same request, so the outcome depends on who they are
    // and what they are doing.
    for (const Entity e : {r.Owner, dasher, r.B.Hero}) {
        r.W().GetComponent<CreatureForward>(e) = CreatureForward{{0, 1, 0}, {0, 1, 0}, false};
        CreatureDataProcess q = RequestWorld::Req(ECreatureDataProcess::Turn);
        q.Float3Value = {-1, 0, 0};
        r.B.Request(e, q);
    }
    r.B.Frames(1);
    EXPECT_EQ(r.W().GetComponent<CreatureForward>(r.Owner).FaceForward, (float3{-1, 0, 0}));
    // The flag follows the new direction: it was false and becomes true with a negative x.
    EXPECT_TRUE(r.W().GetComponent<CreatureForward>(r.Owner).LookingLeft);
    EXPECT_EQ(r.W().GetComponent<CreatureForward>(dasher).FaceForward, (float3{0, 1, 0}));
    EXPECT_EQ(r.W().GetComponent<CreatureForward>(r.B.Hero).FaceForward, (float3{0, 1, 0}));
}

TEST(DataProcessKindsTest, HideAndShowSwitchTheHurtAndTargetBans) {
    RequestWorld r;
    CreatureDataProcess hide = RequestWorld::Req(ECreatureDataProcess::SetActive);
    hide.IntValue1 = 0;
    r.B.Request(r.Owner, hide);
    // Hiding and showing need a frame each. Queued together, the newer would be applied first and
    // the creature would end up hidden.
    r.B.Frames(1);
    EXPECT_TRUE(r.W().IsComponentEnabled<DisableHurtTag>(r.Owner));
    EXPECT_TRUE(r.W().IsComponentEnabled<DisableAutoTargetTag>(r.Owner));
    CreatureDataProcess show = RequestWorld::Req(ECreatureDataProcess::SetActive);
    show.IntValue1 = 1;
    r.B.Request(r.Owner, show);
    r.B.Frames(1);
    // Showing lifts both bans again, so neither is left behind by the hiding.
    EXPECT_FALSE(r.W().IsComponentEnabled<DisableHurtTag>(r.Owner));
    EXPECT_FALSE(r.W().IsComponentEnabled<DisableAutoTargetTag>(r.Owner));
}

TEST(DataProcessKindsTest, CastBulletActionByClassZeroReachesTheCreaturesTriggerBullets) {
    RequestWorld r;
    // Two different ids, so the action is seen to reach the creature's trigger bullets without
    // being bound to one id.
    const Entity mine1 = r.Bullet(1, r.Owner), mine2 = r.Bullet(3, r.Owner);
    const Entity plain = r.Bullet(1, r.Owner, false);
    const Entity noRow = r.Bullet(999, r.Owner);
    const Entity theirs = r.Bullet(1, r.B.Hero);
    CreatureDataProcess q = RequestWorld::Req(ECreatureDataProcess::CastBulletAction);
    q.AddValue = 12.9f;  // a behaviour without a row: the buffers are enabled, nothing is added
    r.B.Request(r.Owner, q);
    r.B.Frames(1);
    auto& w = r.W();
    for (const Entity b : {mine1, mine2}) {
        EXPECT_TRUE(w.IsBufferEnabled<BulletTriggerBuffer>(b));
        EXPECT_TRUE(w.IsBufferEnabled<BulletBehaviourBuffer>(b));
        EXPECT_EQ(w.GetBuffer<BulletBehaviourBuffer>(b).Length(), 0);
    }
    // Each of these fails one condition: no trigger data, an id without a row, or another master.
    for (const Entity b : {plain, noRow, theirs}) EXPECT_FALSE(w.IsBufferEnabled<BulletBehaviourBuffer>(b));
}

TEST(DataProcessKindsTest, UnbindBulletEndsOnlyTheCreaturesBulletsOfThatId) {
    RequestWorld r;
    // The other two share either the master or the id with the first, so both must match for a
    // bullet to be ended.
    const Entity mine = r.Bullet(2, r.Owner), otherId = r.Bullet(3, r.Owner), theirs = r.Bullet(2, r.B.Hero);
    CreatureDataProcess q = RequestWorld::Req(ECreatureDataProcess::UnbindBullet);
    q.IntValue1 = 2;
    r.B.Request(r.Owner, q);
    r.B.Frames(1);
    auto& w = r.W();
    // The bullet is marked by enabling its tag, and it can still be read after the frame that
    // marked it.
    EXPECT_TRUE(w.IsComponentEnabled<BulletDestroyTag>(mine));
    EXPECT_FALSE(w.IsComponentEnabled<BulletDestroyTag>(otherId));
    EXPECT_FALSE(w.IsComponentEnabled<BulletDestroyTag>(theirs));
}

}  // namespace
