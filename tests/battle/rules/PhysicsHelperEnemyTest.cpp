// The enemy queries on a stepped world: teams, rules, dead and untargetable creatures, ties.
#include <vector>

#include "BattlePhysicsWorld.h"

namespace {

using namespace battle_test;
using app::EHitRule;
using battle::ETeamId;
using battle::PhysicsHelper;

class EnemyQueries : public BattlePhysicsWorld {
protected:
    Entity hero, servant, left, right, far;
    platform::ecs::ComponentLookup<battle::CreatureTag> creatures = world.Lookup<battle::CreatureTag>();
    platform::ecs::ComponentLookup<battle::InDeadTag> deads = world.Lookup<battle::InDeadTag>();
    platform::ecs::ComponentLookup<battle::DisableAutoTargetTag> bans = world.Lookup<battle::DisableAutoTargetTag>();
    std::vector<Entity> list;

    void SetUp() override {
        const MotionType still = MotionType::Static;
        hero = Hero({0, 0, 0});
        // A servant of the hero is built as a monster: monster layer, player team.
        servant = Creature({0, 1, 0}, ETeamId::Player, colliders.Sphere_Creature, &still);
        left = Monster({-3, 0, 0}, colliders.Sphere_Creature, MotionType::Static);   // index below `right`
        right = Monster({3, 0, 0}, colliders.Sphere_Creature, MotionType::Static);
        far = Monster({0, -6, 0}, colliders.Sphere_Creature, MotionType::Static);
        // Not a creature, but on the monster layer.
        world.CreateEntity(EntityTransform{{1, 1, 0}, quaternion(), 1}, BodyCollider{colliders.Sphere_Creature},
                           platform::physics::BodyWorldIndex{0});
        Frames(1);
    }
    Entity Nearest(Entity attacker, ETeamId team, float radius, EHitRule rule = EHitRule::Enemy) {
        Entity found{7, 7};
        const bool ok = PhysicsHelper::GetNearestEnemy(attacker, Physics(), {0, 0, 0}, radius, creatures, deads, bans,
                                                       team, found, rule);
        EXPECT_EQ(ok, !found.IsNull());
        return found;
    }
    Entity Farthest(Entity attacker, ETeamId team, float radius, EHitRule rule = EHitRule::Enemy) {
        Entity found{7, 7};
        PhysicsHelper::GetFarEnemy(attacker, Physics(), {0, 0, 0}, radius, creatures, deads, bans, team, found, rule);
        return found;
    }
    std::vector<Entity> Around(Entity attacker, ETeamId team, float radius, EHitRule rule) {
        PhysicsHelper::OverlapEnemies(attacker, Physics(), {0, 0, 0}, radius, creatures, deads, team, rule, list);
        return list;
    }
};

TEST_F(EnemyQueries, TiesGoToTheLowerIndexAndFarPicksTheFarthest) {
    EXPECT_EQ(Nearest(hero, ETeamId::Player, 4), left);  // left and right tie at 2.75
    EXPECT_EQ(Farthest(hero, ETeamId::Player, 4), left);
    EXPECT_EQ(Farthest(hero, ETeamId::Player, 10), far);
    EXPECT_EQ(Nearest(hero, ETeamId::Player, 2), Entity::Null());  // the servant is on the team
    // The monster side looks for the hero only, even with monsters all around.
    EXPECT_EQ(Nearest(right, ETeamId::Monster, 10), hero);
}

TEST_F(EnemyQueries, UntargetableIsSkippedByTargetingButNotByAreasAndDeadByBoth) {
    world.SetComponentEnabled<battle::DisableAutoTargetTag>(left, true);
    EXPECT_EQ(Nearest(hero, ETeamId::Player, 4), right);
    EXPECT_EQ(Around(hero, ETeamId::Player, 4, EHitRule::Enemy), (std::vector<Entity>{left, right}));
    world.SetComponentEnabled<battle::InDeadTag>(right, true);
    EXPECT_EQ(Nearest(hero, ETeamId::Player, 4), Entity::Null());
    EXPECT_EQ(Around(hero, ETeamId::Player, 4, EHitRule::Enemy), (std::vector<Entity>{left}));
}

TEST_F(EnemyQueries, HitRules) {
    struct Case { EHitRule rule; std::vector<Entity> listed; };
    // From the hero at the origin, radius 4, in hit order (distance, then index).
    const std::vector<Case> cases = {
        {EHitRule::Enemy, {left, right}},
        {EHitRule::EnemyAndTeam, {servant, left, right}},       // never the attacker itself
        {EHitRule::All, {hero, servant, left, right}},          // the attacker too
        {EHitRule::SelfAndTeam, {hero, servant}},
        {EHitRule(-1), {left, right}},                          // outside 0..3: the Enemy layer and test
        {EHitRule(9), {left, right}},                           // outside 0..3: both layers, the Enemy test
    };
    for (const Case& c : cases) EXPECT_EQ(Around(hero, ETeamId::Player, 4, c.rule), c.listed) << int(c.rule);
    EXPECT_EQ(Nearest(hero, ETeamId::Player, 4, EHitRule::All), hero);
}

TEST_F(EnemyQueries, RaysAndSweeps) {
    PhysicsHelper::RayCastEnemy(hero, Physics(), {-10, 0, 0}, {1, 0, 0}, 20, creatures, deads, ETeamId::Player,
                                EHitRule::Enemy, list);
    EXPECT_EQ(list, (std::vector<Entity>{left, right}));
    PhysicsHelper::SphereCastAllEnemies(hero, Physics(), {-10, 0.6f, 0}, {1, 0, 0}, 20, 0.4f, creatures, deads,
                                        ETeamId::Player, EHitRule::All, list);
    // Along y = 0.6 with radius 0.4: the hero (0.15 at the origin) stays out of reach, the servant
    // (0.25 at y = 1) is grazed between the monsters.
    EXPECT_EQ(list, (std::vector<Entity>{left, servant, right}));
}

TEST_F(EnemyQueries, SphereCastOnlyBetweenTheBounds) {
    for (float dist : {0.001f, 100.0f, 0.0f, -1.0f}) {
        list.push_back(hero);
        EXPECT_FALSE(PhysicsHelper::SphereCastAllEnemies(hero, Physics(), {-2.5f, 0, 0}, {1, 0, 0}, dist, 0.5f,
                                                         creatures, deads, ETeamId::Player, EHitRule::All, list));
        EXPECT_TRUE(list.empty()) << dist;
    }
    EXPECT_TRUE(PhysicsHelper::SphereCastAllEnemies(hero, Physics(), {-2.5f, 0, 0}, {1, 0, 0}, 0.0011f, 0.5f,
                                                    creatures, deads, ETeamId::Player, EHitRule::All, list));
    EXPECT_EQ(list, (std::vector<Entity>{left}));
}

}  // namespace
