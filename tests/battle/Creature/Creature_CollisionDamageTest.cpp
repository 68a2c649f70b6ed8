// Contact damage: monsters hurt the heroes within reach, the hit is resolved in the same frame,
// the target's cool-down follows the attack's interval, and contact buffs are queued for it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Buff/BuffAppendRandomIds.h"
#include "battle/Buff/BuffGenerateCollisionDamage.h"
#include "battle/Cache/SharedColliders.h"
#include "battle/Creature/CollisionDamage.h"
#include "battle/Creature/CollisionDamageCdTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Global/CreateBuffData.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/physics/BodyComponents.h"
#include "platform/physics/PhysicsStepSystem.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;

namespace {

struct ContactWorld {
    CombatBattle B;
    std::vector<std::vector<CreateBuffData>> Buffs;  // per frame, as the creature group left them

    explicit ContactWorld(int32_t heroHp = 1000) {
        // Read by the config cache in the first frame: 1002 attaches buff 5 to its contact hits.
        app::TableDatabase::SetHotTableText("Monster", "id\tAttachBuffId\n1001\t0\n1002\t5\n");
        B.Start(heroHp);
        B.World().AddComponent(B.Hero, PlayerProperties{});
        auto record = B.Probe->Each;
        B.Probe->Each = [this, record] {
            auto queue = B.Global().CreateBuffData;
            Buffs.emplace_back(queue.begin(), queue.end());
            queue.Clear();
            record();
        };
    }
    Entity Monster(platform::engine::float3 pos, float interval = 0.5f, int32_t row = 1001) {
        const Entity m = B.Make(app::ECreatureType::Small, ETeamId::Monster, 30, pos);
        auto& w = B.World();
        MonsterProperties props{};
        props.Id = row;
        w.AddComponent(m, props);
        w.AddComponent(m, CollisionDamage{app::EDamageCalc::RoleDamage, 1, interval, 0.6f, 7});
        w.SetComponentEnabled<CollisionDamage>(m, true);
        return m;
    }
    Entity BuffAttack(Entity owner, float interval) {
        auto& w = B.World();
        BuffTag tag;
        tag.BuffType = app::BuffType::GenerateCollisionDamage;
        const Entity buff = w.CreateEntity(tag, BuffProperties{},
                                           BuffGenerateCollisionDamage{app::EDamageCalc::RoleDamage, 0.5f, interval, 0.6f, 0});
        w.GetBuffer<BuffEntities>(owner).Add({buff});
        return buff;
    }
    int32_t HeroHp() { return B.Props(B.Hero).CurHp; }
    bool Cooling() { return B.World().IsComponentEnabled<CollisionDamageCdTag>(B.Hero); }
};

// Frames at which the hero's hit points dropped, over n frames.
std::vector<int> HitFrames(ContactWorld& c, int n) {
    std::vector<int> out;
    int32_t hp = c.HeroHp();
    for (int i = 1; i <= n; ++i) {
        c.B.Frames(1);
        if (c.HeroHp() < hp) out.push_back(i);
        hp = c.HeroHp();
    }
    return out;
}

TEST(CollisionDamageTest, MonsterTouchingTheHeroHitsAtOnceAndAgainAfterTheCoolDown) {
    ContactWorld c;
    c.Monster({0.5f, 0, 0});
    // Steps until a cool-down of 0.5 counted down by the frame step reaches zero.
    const float dt = 0.02f;
    int k = 0;
    for (float v = 0.5f; v > 0; v -= dt) ++k;
    const std::vector<int> hits = HitFrames(c, 2 * (k + 1) + 1);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0], 1);
    EXPECT_EQ(hits[1] - hits[0], k + 1);
    EXPECT_EQ(hits[2] - hits[1], k + 1);
    EXPECT_EQ(c.HeroHp(), 1000 - 3 * 10);
}

TEST(CollisionDamageTest, ReachIsStrictlyWithinTheScaledRadius) {
    ContactWorld c;
    c.Monster({0.6f, 0, 0});  // exactly at the range: no contact
    c.Monster({0, 0, 0.7f});  // draw depth counts as distance
    EXPECT_TRUE(HitFrames(c, 3).empty());
}

TEST(CollisionDamageTest, HeroEnlargedByScaleBuffsIsReachedFromFurther) {
    ContactWorld c;
    c.Monster({0.85f, 0, 0});
    EXPECT_TRUE(HitFrames(c, 2).empty());
    BuffCommonData scale{};
    scale.AddFactor = 1;
    c.B.AddBuff(c.B.Hero, app::BuffType::CreatureScale, scale);  // 1.5 x 0.6 = 0.9
    EXPECT_EQ(HitFrames(c, 1), std::vector<int>{1});
}

TEST(CollisionDamageTest, TwoMonstersBothHitInOneFrame) {
    ContactWorld c;
    c.Monster({0.3f, 0, 0});
    c.Monster({-0.3f, 0, 0});
    c.B.Frames(1);
    EXPECT_EQ(c.HeroHp(), 1000 - 20);
    EXPECT_TRUE(c.Cooling());
    c.B.Frames(5);
    EXPECT_EQ(c.HeroHp(), 1000 - 20);
}

TEST(CollisionDamageTest, AttachedBuffOfTheMonsterRowIsQueuedOnEveryHit) {
    ContactWorld c;
    const Entity m = c.Monster({0.3f, 0, 0}, 0.5f, 1002);
    c.B.Frames(1);
    ASSERT_EQ(c.Buffs.back().size(), 1u);
    const CreateBuffData& q = c.Buffs.back()[0];
    EXPECT_EQ(q.Master, c.B.Hero);
    EXPECT_EQ(q.BuffId, 5);
    EXPECT_EQ(q.Attacker, m);
    EXPECT_EQ(q.ContTime, 0.0f);
    EXPECT_EQ(q.From, EBuffFrom::Collision);
    EXPECT_EQ(q.FromId, 1002);
}

enum class Hindrance { Born, Frozen, Dead, NoInterval };

class SilentAttackerTest : public ::testing::TestWithParam<Hindrance> {};

TEST_P(SilentAttackerTest, DealsNoContactDamage) {
    ContactWorld c;
    const Entity m = c.Monster({0.3f, 0, 0}, GetParam() == Hindrance::NoInterval ? 0.0f : 0.5f);
    auto& w = c.B.World();
    switch (GetParam()) {
        case Hindrance::Born:
            w.SetComponent(m, InBornTag{100});  // a long birth
            w.SetComponentEnabled<InBornTag>(m, true);
            break;
        case Hindrance::Frozen: w.SetComponentEnabled<InFreezeTag>(m, true); break;
        case Hindrance::Dead: w.SetComponentEnabled<InDeadTag>(m, true); break;
        case Hindrance::NoInterval: break;
    }
    EXPECT_TRUE(HitFrames(c, 3).empty());
    EXPECT_FALSE(c.Cooling());
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentAttackerTest,
                         ::testing::Values(Hindrance::Born, Hindrance::Frozen, Hindrance::Dead,
                                           Hindrance::NoInterval));

TEST(CollisionDamageTest, BuffAttackWithoutIntervalHitsEverySecondFrame) {
    ContactWorld c;
    const Entity m = c.Monster({0.3f, 0, 0}, 0);  // no own attack
    c.BuffAttack(m, 0);
    EXPECT_EQ(HitFrames(c, 6), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(c.HeroHp(), 1000 - 3 * 5);
}

TEST(CollisionDamageTest, DisableCollisionDamageBuffSilencesOwnAndBuffAttacks) {
    ContactWorld c;
    const Entity m = c.Monster({0.3f, 0, 0});
    c.BuffAttack(m, 0);
    c.B.AddBuff(m, app::BuffType::DisableCollisionDamage, BuffCommonData{});
    EXPECT_TRUE(HitFrames(c, 3).empty());
}

TEST(CollisionDamageTest, CoincidingPositionsGiveAFiniteHit) {
    ContactWorld c;
    c.Monster({0, 0, 0});
    EXPECT_EQ(HitFrames(c, 1), std::vector<int>{1});
    EXPECT_EQ(c.HeroHp(), 1000 - 10);
}

TEST(CollisionDamageTest, FrozenTargetStillReceivesTheHit) {
    ContactWorld c;
    c.B.World().SetComponentEnabled<InFreezeTag>(c.B.Hero, true);
    c.Monster({0.3f, 0, 0});
    EXPECT_EQ(HitFrames(c, 1), std::vector<int>{1});
}

// Twenty monsters with contact buffs to hand on: each hit queues one of the attacker's ids,
// drawn from its own generator, and the whole run is the same whatever the threads.
std::string AppendRun(uint32_t workers) {
    ContactWorld c;
    c.B.World().SetWorkerCount(workers);
    auto& w = c.B.World();
    std::vector<Entity> monsters;
    for (int i = 0; i < 20; ++i) {
        const float a = static_cast<float>(i) * 0.3f;
        const Entity m = c.Monster({0.4f * std::cos(a), 0.4f * std::sin(a), 0}, 0.1f);
        BuffTag tag;
        tag.BuffType = app::BuffType::AppendBuffToCollision;
        const Entity buff = w.CreateEntity(tag, BuffProperties{}, BuffAppendRandomIds{0, 0, 11, 12, 0, 13});
        w.GetBuffer<BuffEntities>(m).Add({buff});
        monsters.push_back(m);
    }
    c.B.Frames(30);
    std::string out;
    std::vector<int> seen(14, 0);
    for (const auto& frame : c.Buffs) {
        for (const auto& q : frame) {
            out += fmt::format("{}:{}:{};", q.Attacker.Index, q.BuffId, static_cast<int>(q.From));
            EXPECT_TRUE(q.BuffId == 11 || q.BuffId == 12 || q.BuffId == 13);
            EXPECT_EQ(q.Master, c.B.Hero);
            EXPECT_EQ(q.FromId, 0);
            ++seen[static_cast<size_t>(q.BuffId)];
        }
        out += "|";
    }
    // Every monster hits the hero in frame 1; the cool-down then holds them off for a while.
    EXPECT_EQ(c.Buffs.at(0).size(), 20u);
    EXPECT_GT(seen[11] * seen[12] * seen[13], 0);
    for (const Entity m : monsters) out += fmt::format("s{};", w.GetComponent<app::RandomSeed>(m).Value);
    return out;
}

TEST(CollisionDamageTest, AppendedContactBuffsAreDrawnFromTheAttackersGeneratorWhateverTheThreads) {
    const std::string serial = AppendRun(0);
    EXPECT_EQ(serial, AppendRun(3));
}

// A hero-team summon finds monsters with a sphere overlap: bodies on the monster layer within
// its reach, of the other team and alive.
TEST(CollisionDamageTest, HeroTeamSummonHitsTheMonstersItsOverlapFinds) {
    ContactWorld c;
    // The physics step the game adds to the fixed-step group.
    c.B.W.Runner.Steps().FixedStep->Add(c.B.World().CreateSystem<platform::physics::PhysicsStepSystem>());
    const SharedColliders colliders = BuildSharedColliders();
    auto& w = c.B.World();
    auto body = [&](Entity e) {
        w.AddComponent(e, platform::physics::BodyCollider{colliders.Sphere_Creature});
        platform::ecs::CommandBuffer cb(w);
        PhysicsHelper::CreatePhysicsBody(e, platform::physics::MotionType::Kinematic, cb, 1, 0);
        cb.Playback();
    };
    const Entity summon = c.B.Make(app::ECreatureType::Servant, ETeamId::Player, 50, {10, 0, 0});
    body(summon);
    w.AddComponent(summon, CollisionDamage{app::EDamageCalc::RoleDamage, 1, 0.5f, 0.6f, 0});
    w.SetComponentEnabled<CollisionDamage>(summon, true);
    const Entity near = c.B.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {10.5f, 0, 0});
    const Entity dead = c.B.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {10, 0.5f, 0});
    const Entity far = c.B.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {14, 0, 0});
    for (const Entity e : {near, dead, far}) body(e);
    w.SetComponentEnabled<InDeadTag>(dead, true);
    c.B.Frames(2);  // the bodies enter the physics world, then the summon attacks
    EXPECT_EQ(c.B.Props(near).CurHp, 90);
    EXPECT_TRUE(w.IsComponentEnabled<CollisionDamageCdTag>(near));
    EXPECT_EQ(c.B.Props(dead).CurHp, 100);
    EXPECT_EQ(c.B.Props(far).CurHp, 100);
}

}  // namespace

namespace {

// A hero-team summon's hits come in its overlap's order, by distance to the body, then by entity
// index; targets on cool-down, of its own side or dead take none. The order shows in the contact
// buffs queued (one per hit, drawn in turn from the summon's generator).
TEST(CollisionDamageTest, SummonHitsFollowTheOverlapOrderByDistanceThenIndex) {
    ContactWorld c;
    c.B.W.Runner.Steps().FixedStep->Add(c.B.World().CreateSystem<platform::physics::PhysicsStepSystem>());
    const SharedColliders colliders = BuildSharedColliders();
    auto& w = c.B.World();
    auto make = [&](ETeamId team, platform::engine::float3 pos) {
        const Entity e = c.B.Make(team == ETeamId::Player ? app::ECreatureType::Servant : app::ECreatureType::Small,
                                  team, 100, pos);
        w.AddComponent(e, platform::physics::BodyCollider{colliders.Sphere_Creature});
        platform::ecs::CommandBuffer cb(w);
        PhysicsHelper::CreatePhysicsBody(e, platform::physics::MotionType::Kinematic, cb, 1, 0);
        cb.Playback();
        return e;
    };
    const Entity summon = make(ETeamId::Player, {10, 0, 0});
    w.AddComponent(summon, CollisionDamage{app::EDamageCalc::RoleDamage, 1, 0.5f, 0.6f, 0});
    w.SetComponentEnabled<CollisionDamage>(summon, true);
    BuffTag tag;
    tag.BuffType = app::BuffType::AppendBuffToCollision;
    w.GetBuffer<BuffEntities>(summon).Add(
        {w.CreateEntity(tag, BuffProperties{}, BuffAppendRandomIds{0, 0, 11, 12, 0, 13})});
    // Surface distances (body radius 0.25, reach 0.6): 0.55, 0.2, 0.05 and 0.05 (a tie), 0.65.
    const Entity edge = make(ETeamId::Monster, {9.2f, 0, 0});
    const Entity mid = make(ETeamId::Monster, {10.45f, 0, 0});
    const Entity tieLow = make(ETeamId::Monster, {10, -0.3f, 0});
    const Entity tieHigh = make(ETeamId::Monster, {10, 0.3f, 0});
    const Entity out = make(ETeamId::Monster, {10.9f, 0, 0});
    const Entity cooling = make(ETeamId::Monster, {10.2f, 0.1f, 0});
    const Entity dead = make(ETeamId::Monster, {10.1f, 0, 0});
    const Entity friendly = make(ETeamId::Player, {9.8f, 0.1f, 0});
    w.SetComponent(cooling, CollisionDamageCdTag{10});
    w.SetComponentEnabled<CollisionDamageCdTag>(cooling, true);
    w.SetComponentEnabled<InDeadTag>(dead, true);
    ASSERT_LT(tieLow.Index, tieHigh.Index);

    c.B.Frames(2);
    std::vector<Entity> order;
    for (const auto& frame : c.Buffs)
        for (const CreateBuffData& q : frame) {
            EXPECT_EQ(q.Attacker, summon);
            order.push_back(q.Master);
        }
    EXPECT_EQ(order, (std::vector<Entity>{tieLow, tieHigh, mid, edge}));
    for (const Entity e : {out, cooling, dead, friendly}) EXPECT_EQ(c.B.Props(e).CurHp, 100);
    for (const Entity e : {edge, mid, tieLow, tieHigh}) EXPECT_EQ(c.B.Props(e).CurHp, 90);
}

}  // namespace
