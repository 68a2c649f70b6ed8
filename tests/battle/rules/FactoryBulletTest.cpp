/*
 * Checks what FactoryHelper::CreateBullet builds from a bullet row, a create request and the
 * shooter's buffs. A test fills rows and buffs, publishes them, and shoots; the call records into
 * the command buffer, playback creates the entity, and the components on it are compared. Rows
 * have to be complete before Publish and buffs in place before the shot. The later tests compare
 * each buff or factor against one plain shot and fix the order in which the global generator is
 * drawn.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "app/Utility/RandomSeed.h"
#include "battle/Animation/AnimationTailComponent.h"
#include "battle/Bullet/BulletBehaviourBuffer.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletCollisionTag.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletSplit.h"
#include "battle/Bullet/BulletTriggerBuffer.h"
#include "battle/Bullet/BulletTriggerData.h"
#include "battle/Common/EntityType.h"
#include "battle/Hybrid/HybridLinkTag.h"
#include "battle/Skill/SkillTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/engine/EngineLog.h"
#include "platform/physics/BodyComponents.h"
#include "tests/battle/rules/ComponentSet.h"
#include "tests/battle/rules/CreatureWorld.h"

using namespace battle;
using battle::test::ComponentSet;
using battle::test::CreatureWorld;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;
using platform::engine::quaternion;

namespace {

// Adds a shooter and a standard row and request to the creature world, so a test states only what
// differs from a plain shot.
struct BulletWorld : CreatureWorld {
    Entity Shooter;
    BulletWorld() { Shooter = Creature(app::ECreatureType::Character); }

    // The reference points into BulletRows: a further Row call may leave it dangling, and changes
    // made after Publish come too late for the cache.
    BulletConfig& Row(int32_t id) {
        BulletConfig row;
        row.Id = id;
        row.ClassId = 4;
        row.ResourceId = 70;
        row.Scale = 2;
        row.ContTime = 3;
        row.Velocity = 10;
        row.Acceleration = 1;
        row.DamageCount = 1;
        row.HitForce = 0.5f;
        BulletRows.push_back(row);
        return BulletRows.back();
    }
    // Shoots along +x from (1, 2), so a move along the direction shows in x alone and the turn
    // from +y is a quarter circle.
    BulletCreateBuffer Request(int32_t id) {
        BulletCreateBuffer r;
        r.BulletId = id;
        r.ParentCreature = Shooter;
        r.ShootPos = {1, 2, 0};
        r.Direction = {1, 0, 0};
        r.AtkValue = AtkValue{20, 0, 0, ETeamId::Player};
        return r;
    }
    // The bullet is the one entity with BulletProperties after playback.
    Entity Shoot(const BulletCreateBuffer& r) {
        GlobalAspect g = G();
        FactoryHelper::CreateBullet(g, C(), r, Ecb, L());
        Ecb.Playback();
        Entity found;
        // Keeps the last match, so a test that shoots twice in one world must destroy the first
        // bullet before the second shot.
        W.Query<const BulletProperties>().ForEach([&](Entity e, const BulletProperties&) { found = e; });
        return found;
    }
};

// The whole set is compared, so a component added to or dropped from the bullet fails here, as
// does one with the wrong enabled state. The behaviour and trigger buffers are present but off,
// because this row has no behaviour.
TEST(FactoryBulletTest, AFlyingBulletCarriesItsWholeSet) {
    BulletWorld w;
    w.AddResource(70, 0.5f, 0.9f);
    w.Row(1);
    w.Publish();
    const Entity e = w.Shoot(w.Request(1));
    ASSERT_FALSE(e.IsNull());
    EXPECT_EQ(ComponentSet(w.W, e),
              test::Sorted({"-[XChild]", "EntityType", "TemplateMark", "EntityTransform", "RandomSeed",
                            "BulletProperties", "BulletTriggerData", "-[BulletTriggerBuffer]",
                            "-[BulletBehaviourBuffer]", "-[BulletActionBuffer]", "MaterialFrame",
                            "[BulletHitCreature]", "-BulletAddScale", "-BulletRepel", "-BulletBombTag",
                            "-BulletDestroyTag"}));
    EXPECT_EQ(w.W.GetComponent<EntityType>(e).Value, EEntityType::Bullet);
    const auto& p = w.W.GetComponent<BulletProperties>(e);
    EXPECT_EQ(p.BulletId, 1);
    EXPECT_EQ(p.MasterCreature, w.Shooter);
    EXPECT_FLOAT_EQ(p.V1, 10);
    EXPECT_FLOAT_EQ(p.A1, 1);
    EXPECT_FLOAT_EQ(p.VTurn, 0);
    EXPECT_FLOAT_EQ(p.ContTime, 3);
    EXPECT_FLOAT_EQ(p.HitForce, 0.5f);
    // The resource's 0.5 is kept by itself, and together with the row's Scale 2 it gives the
    // transform scale checked below: 0.5 x 2 = 1.
    EXPECT_FLOAT_EQ(p.ResourceScale, 0.5f);
    EXPECT_FLOAT_EQ(p.SourceScale, 1);
    EXPECT_EQ(p.MaxDamageCount, 1);
    EXPECT_EQ(p.D1, (float3{1, 0, 0}));
    EXPECT_EQ(p.ShootPos, (float3{1, 2, 0}));
    EXPECT_FLOAT_EQ(w.W.GetComponent<BulletTriggerData>(e).SourceAtk, 20);
    const auto& t = w.W.GetComponent<EntityTransform>(e);
    EXPECT_EQ(t.Position, (float3{1, 2, 0}));
    EXPECT_FLOAT_EQ(t.Scale, 1);
    // +y turned onto +x: a quarter turn clockwise.
    EXPECT_NEAR(t.Rotation.z, -0.70710677f, 1e-6f);
    EXPECT_NEAR(t.Rotation.w, 0.70710677f, 1e-6f);
    // The resource's alpha arrives as a request in a buffer on the Global entity, not as a value
    // on the bullet.
    auto alpha = w.W.GetBuffer<SetEntityAlphaBuffer>(w.Global);
    ASSERT_EQ(alpha.Length(), 1);
    EXPECT_FLOAT_EQ(alpha[0].SourceAlpha, 0.9f);
}

// An unknown row logs an error, whereas a null shooter is passed over silently, which is why the
// count stays at one. Neither call may record a command, as a half-built bullet would appear at
// the next playback.
TEST(FactoryBulletTest, UnknownRowsAndGoneShootersBuildNothing) {
    BulletWorld w;
    w.Row(1);
    w.Publish();
    platform::engine::LogCapture log;
    GlobalAspect g = w.G();
    FactoryHelper::CreateBullet(g, w.C(), w.Request(9), w.Ecb, w.L());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "Create Bullet Error, 找不到配置, BulletId:9"));
    BulletCreateBuffer gone = w.Request(1);
    gone.ParentCreature = Entity::Null();
    FactoryHelper::CreateBullet(g, w.C(), gone, w.Ecb, w.L());
    EXPECT_TRUE(w.Ecb.IsEmpty());
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 1u);
}

// An orbiting bullet has no straight speed: the row's Velocity 10 and Acceleration 1 move to VTurn
// and ATurn, leaving V1 and A1 at 0. With a creature to trace as well, VTurn is three times the
// velocity, 30.
TEST(FactoryBulletTest, OrbitingAndTracedBulletsUseTheTurnChannel) {
    BulletWorld w;
    w.Row(1);
    w.Publish();
    BulletCreateBuffer r = w.Request(1);
    r.AroundPos = {3, 3, 0};
    r.AroundRadiusX = 2;
    r.AroundDefaultAngle = 45;
    r.ReverseAround = true;
    Entity e = w.Shoot(r);
    auto p = w.W.GetComponent<BulletProperties>(e);
    EXPECT_FLOAT_EQ(p.V1, 0);
    EXPECT_FLOAT_EQ(p.A1, 0);
    EXPECT_FLOAT_EQ(p.VTurn, 10);
    EXPECT_FLOAT_EQ(p.ATurn, 1);
    EXPECT_FLOAT_EQ(p.AroundRadiusX, 2);
    EXPECT_FLOAT_EQ(p.AroundAngle, 45);
    EXPECT_TRUE(p.ReverseAroundDirection);

    // Shoot looks for a bullet by its component, so the first one has to go before the second
    // shot.
    w.W.DestroyEntity(e);
    r.TraceCreature = w.Creature();
    e = w.Shoot(r);
    EXPECT_FLOAT_EQ(w.W.GetComponent<BulletProperties>(e).VTurn, 30);
}

TEST(FactoryBulletTest, AForceHitBulletHasNoViewAndLivesOneSecond) {
    BulletWorld w;
    w.AddResource(70, 1, 1, true);
    w.Row(1);
    w.Publish();
    BulletCreateBuffer r = w.Request(1);
    // A forced hit leaves out the hybrid view and sets the life to 1 in place of the row's 3.
    r.ForceHitCreature = w.Creature();
    const Entity e = w.Shoot(r);
    EXPECT_FALSE(w.W.HasComponent<HybridLinkTag>(e));
    EXPECT_FLOAT_EQ(w.W.GetComponent<BulletProperties>(e).ContTime, 1);

    // The same row and resource without a forced hit, to show that the tag would otherwise be
    // there.
    BulletWorld v;
    v.AddResource(70, 1, 1, true);
    v.Row(1);
    v.Publish();
    EXPECT_TRUE(v.W.HasComponent<HybridLinkTag>(v.Shoot(v.Request(1))));
}

// A split needs more than one piece in at least one count, and a count of 0 is raised to 1 in the
// record: (0, 3) is stored as (1, 3) and (3, 0) as (3, 1). With (1, 1) or DisableSplit the
// component is left out.
TEST(FactoryBulletTest, SplitRecordsFollowTheCounts) {
    struct Case {
        int32_t SplitCount, HorizCount;
        bool Disable, Expected;
        int32_t ExpectedSplit;
    };
    for (const Case k : {Case{1, 1, false, false, 0}, Case{0, 3, false, true, 1}, Case{3, 0, false, true, 3},
                         Case{3, 3, true, false, 0}}) {
        BulletWorld w;
        BulletConfig& row = w.Row(1);
        row.SplitCount = k.SplitCount;
        row.HorizCount = k.HorizCount;
        row.HorizDist = 0.3f;
        row.SplitTime = 0.2f;
        row.DepthBudget = 1;  // a lone row, as the cache build gives it
        w.Publish();
        BulletCreateBuffer r = w.Request(1);
        r.DisableSplit = k.Disable;
        const Entity e = w.Shoot(r);
        // ASSERT ends the test here on a mismatch, before GetComponent could ask for a BulletSplit
        // the bullet does not have.
        ASSERT_EQ(w.W.HasComponent<BulletSplit>(e), k.Expected) << k.SplitCount << " " << k.HorizCount;
        if (!k.Expected) continue;
        const auto& s = w.W.GetComponent<BulletSplit>(e);
        EXPECT_EQ(s.SplitCount, k.ExpectedSplit);
        EXPECT_EQ(s.HorizCount, k.HorizCount < 1 ? 1 : k.HorizCount);
        EXPECT_EQ(s.SplitBulletId, 1);
        EXPECT_FALSE(s.NextCanSplit);
    }
}

// The row's velocity is 0, and the tail interval must still come out as 0.1. The bounce count of
// -1 is carried over unchanged, and ImmediatelyBomb switches on the bomb tag that a plain bullet
// carries switched off.
TEST(FactoryBulletTest, TailBounceAndBombMarkers) {
    BulletWorld w;
    BulletConfig& row = w.Row(1);
    row.Velocity = 0;
    row.TailCount = 3;
    row.TailResource = 5;
    row.BounceCount = -1;
    w.Publish();
    BulletCreateBuffer r = w.Request(1);
    r.ImmediatelyBomb = true;
    const Entity e = w.Shoot(r);
    const auto& tail = w.W.GetComponent<AnimationTailComponent>(e);
    EXPECT_FLOAT_EQ(tail.TailInterval, 0.1f);
    EXPECT_EQ(tail.TailTotalCount, 3);
    EXPECT_EQ(tail.TailResourceId, 5);
    EXPECT_EQ(tail.Caster, w.Shooter);
    EXPECT_EQ(w.W.GetComponent<BulletProperties>(e).MaxBounceCount, -1);
    EXPECT_TRUE(w.W.IsComponentEnabled<BulletBombTag>(e));
}

// A row with unlimited bounces (-1) keeps them even when the shooter carries a bounce buff, while
// a counted row gets the buff's extra bounces.
TEST(FactoryBulletTest, AnUnlimitedBounceRowIgnoresBounceBuffs) {
    // The buff adds 2: 0 becomes 2 and 3 becomes 5. Added to -1 it would give 1, turning unlimited
    // bounces into a single one.
    struct Case {
        int32_t RowBounce;
        int32_t Expected;
    } cases[] = {{-1, -1}, {0, 2}, {3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.RowBounce);
        BulletWorld w;
        w.Buff(w.Shooter, app::BuffType::BulletBounce, BuffCommonData{.AddValue = 2});
        BulletConfig& row = w.Row(1);
        row.BounceCount = c.RowBounce;
        w.Publish();
        const Entity e = w.Shoot(w.Request(1));
        ASSERT_FALSE(e.IsNull());
        EXPECT_EQ(w.W.GetComponent<BulletProperties>(e).MaxBounceCount, c.Expected);
    }
}

// A zero vector has no direction to turn to and cannot be normalised, so the result is identity.
// The same comes out for +y, the direction an unturned bullet points in.
TEST(FactoryBulletTest, AZeroDirectionGivesNoRotation) {
    BulletWorld w;
    w.Row(1);
    w.Publish();
    BulletCreateBuffer r = w.Request(1);
    r.Direction = {0, 0, 0};
    const Entity e = w.Shoot(r);
    EXPECT_EQ(w.W.GetComponent<EntityTransform>(e).Rotation, quaternion::identity());
    EXPECT_EQ(FactoryHelper::BulletRotation({0, 1, 0}), quaternion::identity());
}

// A row with a behaviour switches on the behaviour and trigger buffers, which are off on a plain
// bullet. PhysicCollision adds the tag with the shooter's team and a moving body of inverse mass
// 0.2, that is mass 5.
TEST(FactoryBulletTest, BehavioursBodiesAndTheCreateTrigger) {
    BulletWorld w;
    BulletConfig& row = w.Row(1);
    row.Behaviour = 2;
    row.CollisionWithBullet = app::ECollisionBulletType::PhysicCollision;
    BulletBehaviourConfig behaviour;
    behaviour.Id = 2;
    w.BehaviourRows.push_back(behaviour);
    w.Publish();
    const Entity skill = w.W.CreateEntity(SkillTag{42});
    w.W.AddBuffer<SkillTriggerData>(skill);
    // The skill is listed on the shooter and named in the request, and has a trigger buffer, so
    // the create event has somewhere to land.
    w.W.GetBuffer<SkillEntities>(w.Shooter).Add(SkillEntities{skill});
    BulletCreateBuffer r = w.Request(1);
    r.SkillEntity = skill;
    const Entity e = w.Shoot(r);
    auto behaviours = w.W.GetBuffer<BulletBehaviourBuffer>(e);
    ASSERT_EQ(behaviours.Length(), 1);
    EXPECT_EQ(behaviours[0].Id, 2);
    EXPECT_TRUE(w.W.IsBufferEnabled<BulletBehaviourBuffer>(e));
    EXPECT_TRUE(w.W.IsBufferEnabled<BulletTriggerBuffer>(e));
    const auto& tag = w.W.GetComponent<BulletCollisionTag>(e);
    EXPECT_EQ(tag.CollisionWithBullet, app::ECollisionBulletType::PhysicCollision);
    EXPECT_EQ(tag.Team, ETeamId::Player);
    EXPECT_TRUE(w.W.HasComponent<platform::physics::BodyCollider>(e));
    EXPECT_FLOAT_EQ(w.W.GetComponent<platform::physics::BodyMass>(e).InverseMass, 0.2f);
    auto events = w.W.GetBuffer<SkillTriggerData>(skill);
    ASSERT_EQ(events.Length(), 1);
    // The event carries the bullet id 1, its ClassId 4 and the id 42 from the skill's tag, the
    // last one as a float.
    EXPECT_EQ(events[0].Type, app::ESkillTrigger::OnBulletCreate);
    EXPECT_EQ(events[0].IntValue1, 1);
    EXPECT_EQ(events[0].IntValue2, 4);
    EXPECT_FLOAT_EQ(events[0].FloatValue1, 42);
}

// The steps the shooter's buffs and the request's factors drive, each against a plain shot of the
// same row (PrefabScale 0.5 x Scale 2, Velocity 10, Acceleration 1, ContTime 3, DamageCount 1).
TEST(FactoryBulletTest, BuffsAndRequestFactorsChangeTheirOwnSteps) {
    // Set changes rows, buffs or the request before Publish, and Check reads the finished bullet
    // after the shot.
    struct Case {
        const char* Name;
        std::function<void(BulletWorld&, BulletConfig&, BulletCreateBuffer&)> Set;
        std::function<void(BulletWorld&, Entity)> Check;
    };
    using BT = app::BuffType;
    const Case cases[] = {
        {"a plain shot", [](BulletWorld&, BulletConfig&, BulletCreateBuffer&) {},
         [](BulletWorld& w, Entity e) {
             const auto& p = w.W.GetComponent<BulletProperties>(e);
             EXPECT_EQ(p.BulletId, 1);
             EXPECT_FLOAT_EQ(p.V1, 10);
             EXPECT_FLOAT_EQ(p.A1, 1);
             EXPECT_FLOAT_EQ(p.ContTime, 3);
             EXPECT_EQ(p.MaxDamageCount, 1);
             EXPECT_FLOAT_EQ(w.W.GetComponent<EntityTransform>(e).Scale, 1);
             const float3 at = w.W.GetComponent<EntityTransform>(e).Position;
             EXPECT_FLOAT_EQ(at.x, 1);
             EXPECT_FLOAT_EQ(at.y, 2);
             // +y turned onto +x: a quarter turn clockwise about z.
             const quaternion q = w.W.GetComponent<EntityTransform>(e).Rotation;
             EXPECT_NEAR(q.z, -0.70710678f, 1e-5f);
             EXPECT_NEAR(q.w, 0.70710678f, 1e-5f);
             EXPECT_FALSE(w.W.HasComponent<BulletCollisionTag>(e));
         }},
        {"a replacement row", [](BulletWorld& w, BulletConfig&, BulletCreateBuffer&) {
             // This second Row call may move BulletRows, so the reference to row 1 is dead
             // afterwards; the parameter is left unnamed and unused here. Velocity 4 shows that
             // the values come from the new row, not just the id.
             w.Row(2).Velocity = 4;
             w.Buff(w.Shooter, BT::ReplaceBullet, BuffCommonData{.AttachInt = 2});
         },
         [](BulletWorld& w, Entity e) {
             EXPECT_EQ(w.W.GetComponent<BulletProperties>(e).BulletId, 2);
             EXPECT_FLOAT_EQ(w.W.GetComponent<BulletProperties>(e).V1, 4);
         }},
        {"a replacement without a row", [](BulletWorld& w, BulletConfig&, BulletCreateBuffer&) {
             // No row has id 99, so the bullet keeps row 1 and is still built; the error this logs
             // is checked in the loop below.
             w.Buff(w.Shooter, BT::ReplaceBullet, BuffCommonData{.AttachInt = 99});
         },
         [](BulletWorld& w, Entity e) { EXPECT_EQ(w.W.GetComponent<BulletProperties>(e).BulletId, 1); }},
        {"scale and speed factors", [](BulletWorld&, BulletConfig&, BulletCreateBuffer& r) {
             // The scale becomes 0.5 x 2 x 1.5 = 1.5 and the speed 10 x 2 = 20.
             r.ScaleFactor = 1.5f;
             r.SpeedFactor = 2;
         },
         [](BulletWorld& w, Entity e) {
             EXPECT_FLOAT_EQ(w.W.GetComponent<EntityTransform>(e).Scale, 1.5f);
             EXPECT_FLOAT_EQ(w.W.GetComponent<BulletProperties>(e).V1, 20);
             EXPECT_FLOAT_EQ(w.W.GetComponent<BulletProperties>(e).A1, 1);  // the acceleration is not scaled
         }},
        {"a longer life", [](BulletWorld& w, BulletConfig&, BulletCreateBuffer&) {
             // The factor adds to one: 3 x (1 + 0.5) = 4.5.
             w.Buff(w.Shooter, BT::BulletContTime, BuffCommonData{.AddFactor = 0.5f});
         },
         [](BulletWorld& w, Entity e) { EXPECT_FLOAT_EQ(w.W.GetComponent<BulletProperties>(e).ContTime, 4.5f); }},
        {"more hits", [](BulletWorld& w, BulletConfig&, BulletCreateBuffer&) {
             // 1 + 2.7 would be 3.7, and the count comes out as 3, so the fraction is cut off and
             // not rounded up.
             w.Buff(w.Shooter, BT::BulletDamageCount, BuffCommonData{.AddValue = 2.7f});
         },
         [](BulletWorld& w, Entity e) { EXPECT_EQ(w.W.GetComponent<BulletProperties>(e).MaxDamageCount, 3); }},
        {"more hits, but buffs banned", [](BulletWorld& w, BulletConfig&, BulletCreateBuffer& r) {
             w.Buff(w.Shooter, BT::BulletDamageCount, BuffCommonData{.AddValue = 2});
             // BanBuff keeps the shooter's buff out, so the count stays at the row's 1.
             r.BanBuff = true;
         },
         [](BulletWorld& w, Entity e) { EXPECT_EQ(w.W.GetComponent<BulletProperties>(e).MaxDamageCount, 1); }},
        {"more hits for a row of none", [](BulletWorld& w, BulletConfig& row, BulletCreateBuffer&) {
             // A row with DamageCount 0 stays at 0: the buff extends an existing count and does
             // not start one.
             row.DamageCount = 0;
             w.Buff(w.Shooter, BT::BulletDamageCount, BuffCommonData{.AddValue = 2});
         },
         [](BulletWorld& w, Entity e) { EXPECT_EQ(w.W.GetComponent<BulletProperties>(e).MaxDamageCount, 0); }},
        {"more bounces, but bounces disabled", [](BulletWorld& w, BulletConfig& row, BulletCreateBuffer& r) {
             row.BounceCount = 1;
             w.Buff(w.Shooter, BT::BulletBounce, BuffCommonData{.AddValue = 2});
             // The row's own bounce stays; DisableBounce holds back the buff's 2, so the result is
             // 1 and not 3 or 0.
             r.DisableBounce = true;
         },
         [](BulletWorld& w, Entity e) { EXPECT_EQ(w.W.GetComponent<BulletProperties>(e).MaxBounceCount, 1); }},
        {"a skill's offset along the direction", [](BulletWorld& w, BulletConfig& row, BulletCreateBuffer& r) {
             // The start moves 0.5 along the +x direction, from 1 to 1.5, with y unchanged. The
             // next case has the same offset but no skill in the request, and there x stays 1.
             row.SkillOffset = 0.5f;
             r.SkillEntity = w.W.CreateEntity(SkillTag{42}, EntityTransform{});
         },
         [](BulletWorld& w, Entity e) {
             EXPECT_FLOAT_EQ(w.W.GetComponent<EntityTransform>(e).Position.x, 1.5f);
             EXPECT_FLOAT_EQ(w.W.GetComponent<EntityTransform>(e).Position.y, 2);
         }},
        {"an offset without a skill", [](BulletWorld&, BulletConfig& row, BulletCreateBuffer&) { row.SkillOffset = 0.5f; },
         [](BulletWorld& w, Entity e) { EXPECT_FLOAT_EQ(w.W.GetComponent<EntityTransform>(e).Position.x, 1); }},
        {"no turn", [](BulletWorld&, BulletConfig& row, BulletCreateBuffer&) { row.BanTurn = true; },
         [](BulletWorld& w, Entity e) {
             // The direction is still +x, which would give a quarter turn, so identity shows that
             // BanTurn was obeyed.
             EXPECT_EQ(w.W.GetComponent<EntityTransform>(e).Rotation, quaternion::identity());
         }},
        {"added and changed behaviours", [](BulletWorld& w, BulletConfig& row, BulletCreateBuffer&) {
             // The changing buff puts 6 in place of the row's own 2, and the added 5 comes before
             // it, so the buffer holds 5 and 6. Rows exist for all three ids, so a leftover 2
             // would show up as a third entry.
             row.Behaviour = 2;
             for (const int32_t id : {2, 5, 6}) {
                 BulletBehaviourConfig b;
                 b.Id = id;
                 w.BehaviourRows.push_back(b);
             }
             w.Buff(w.Shooter, BT::AddBulletBehaviour, BuffCommonData{.AttachInt = 5});
             w.Buff(w.Shooter, BT::ChangeBulletBehaviour, BuffCommonData{.AttachInt = 6});
         },
         [](BulletWorld& w, Entity e) {
             auto rules = w.W.GetBuffer<BulletBehaviourBuffer>(e);
             // Inside a lambda ASSERT returns from the lambda alone: it guards the indexing below,
             // but the loop goes on to its log check.
             ASSERT_EQ(rules.Length(), 2);
             EXPECT_EQ(rules[0].Id, 5);
             EXPECT_EQ(rules[1].Id, 6);
             EXPECT_TRUE(w.W.IsBufferEnabled<BulletBehaviourBuffer>(e));
         }},
        {"a changed collision type", [](BulletWorld& w, BulletConfig&, BulletCreateBuffer&) {
             // AttachInt carries the collision type as a number. The row itself asks for none, as
             // the plain shot has no collision tag.
             w.Buff(w.Shooter, BT::BulletChangeCollisionType,
                    BuffCommonData{.AttachInt = static_cast<int32_t>(app::ECollisionBulletType::DestroyEnemyBullet)});
         },
         [](BulletWorld& w, Entity e) {
             ASSERT_TRUE(w.W.HasComponent<BulletCollisionTag>(e));
             EXPECT_EQ(w.W.GetComponent<BulletCollisionTag>(e).CollisionWithBullet,
                       app::ECollisionBulletType::DestroyEnemyBullet);
             EXPECT_TRUE(w.W.HasComponent<platform::physics::BodyCollider>(e));
             // Static: no mass that moves it.
             const auto* mass = w.W.TryGetComponent<platform::physics::BodyMass>(e);
             // An inverse mass of 0 stands for an infinitely heavy body, so having no mass
             // component and having this one both mean that forces do not move it.
             EXPECT_TRUE(mass == nullptr || mass->InverseMass == 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Opened before the world is built, so errors from setup, Publish and the shot are caught
        // alike. Each case gets its own world, which keeps buffs and bullets from one case out of
        // the next.
        platform::engine::LogCapture log;
        BulletWorld w;
        w.AddResource(70, 0.5f, 0.9f);
        BulletCreateBuffer r = w.Request(1);
        // Set has to run before Publish, because the cache is built from the rows as they stand at
        // that moment.
        c.Set(w, w.Row(1), r);
        w.Publish();
        const Entity e = w.Shoot(r);
        ASSERT_FALSE(e.IsNull());
        c.Check(w, e);
        // Wrapped in string_view to compare the text; comparing the two char pointers would
        // compare addresses.
        const bool missingReplacement = std::string_view(c.Name) == "a replacement without a row";
        // Checked in both directions: the message must appear for the replacement without a row
        // and be absent in the other cases. It names the requested bullet 1, not the 99 that was
        // looked for.
        EXPECT_EQ(log.Contains(platform::engine::LogLevel::Error,
                               "Create Bullet Error, ReplaceBullet Buff替换过来的的子弹ID配置表力没有, BulletId:1"),
                  missingReplacement);
    }
}

// The global generator is drawn first for the replacement pick, then for the bullet's own seed.
// From state 0x12345678 the pick of two is index 0 ((s x 2) >> 32), and the next state,
// 0x87985AA5, would pick index 1; the seed comes from that next state, and the generator ends two
// steps on, at 0x155B24A3.
TEST(FactoryBulletTest, TheReplacementIsDrawnBeforeTheBulletsSeed) {
    BulletWorld w;
    w.AddResource(70, 0.5f, 0.9f);
    w.Row(1);
    w.Row(2);
    w.Row(3);
    // Two replacement buffs make the pick a real choice: index 0 is row 2 and index 1 is row 3.
    // Drawing the bullet's seed first would leave the pick to the second state and give row 3.
    w.Buff(w.Shooter, app::BuffType::ReplaceBullet, BuffCommonData{.AttachInt = 2});
    w.Buff(w.Shooter, app::BuffType::ReplaceBullet, BuffCommonData{.AttachInt = 3});
    w.Publish();
    // Set right before the shot, so no draw during setup can shift the sequence.
    w.Random() = app::RandomSeed{0x12345678u, 0};
    const Entity e = w.Shoot(w.Request(1));
    ASSERT_FALSE(e.IsNull());
    EXPECT_EQ(w.W.GetComponent<BulletProperties>(e).BulletId, 2);
    // Stands for the generator after the pick has used one step; making a seed from it must give
    // the bullet's own seed.
    app::RandomSeed after{0x87985AA5u, 0};
    EXPECT_EQ(w.W.GetComponent<app::RandomSeed>(e).Value, after.CreateRandomSeed());
    EXPECT_EQ(w.Random().Value, 0x155B24A3u);
}

}  // namespace
