/*
 * Rewrites MonsterTarget in place according to the creature's team. Monsters need no search, since
 * they go for a forced point or the hero, while servants in Direct mode query the physics world
 * for a nearby enemy. The hero's position is read once before the parallel job and shared by all
 * its iterations.
 */
#include "battle/Monster/MonsterHatredSystem.h"

#include "battle/Common/MaterialBlendColor.h"
#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

void MonsterHatredSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Creatures_ = Query<MonsterTarget, const CreatureProperties>();
    // The two material components are not read here; they only narrow the query to creatures that
    // have them.
    Creatures_.WithAll<MaterialBlendOpacity, MaterialBlendColor>();
    Tags_ = Lookup<CreatureTag>();
    Deads_ = Lookup<InDeadTag>();
    Transforms_ = Lookup<platform::ecs::EntityTransform>();
    ForceTargets_ = Lookup<CreatureForceTargetTag>();
    Moves_ = Lookup<MonsterMove>();
    AutoTargetBans_ = Lookup<DisableAutoTargetTag>();
}

void MonsterHatredSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const Entity player = world.GetSingletonEntity<LocalPlayerTag>();
    // The hero's local transform: where the hero stands after this frame's move.
    const auto* heroTransform = Transforms_.TryGet(player);
    // If the hero has no transform, the origin stands in for its position.
    const float3 playerPos = heroTransform ? heroTransform->Position : float3{};
    const auto* physics = world.GetResource<platform::physics::PhysicsWorld>();
    const bool inMonsterPause = global->InMonsterPause();

    Creatures_.ParallelForEach([&](Entity e, MonsterTarget& target, const CreatureProperties& creature) {
        const ETeamId team = creature.AtkValue.Team;
        // During a monster pause monsters keep the target they last had, while servants go on
        // searching.
        if (inMonsterPause && team == ETeamId::Monster) return;
        const auto* own = Transforms_.TryGet(e);
        if (!own) return;
        if (team == ETeamId::Monster) {
            if (ForceTargets_.IsEnabled(e)) {
                // A forced target is a point rather than a creature, so the monster enters itself
                // as the target entity.
                target = {true, ForceTargets_[e].Target, e};
            } else {
                target = {true, playerPos, player};
            }
            return;
        }
        if (team != ETeamId::Player) return;
        const MonsterMove* move = Moves_.TryGet(e);
        // Servants in another move mode, or without a MonsterMove, keep their MonsterTarget
        // untouched.
        if (!move || move->Mode != app::EMonsterMoveMode::Direct) return;
        Entity enemy = Entity::Null();
        // Without a physics world the search is skipped and the enemy stays null, which clears the
        // target below.
        if (physics)
            PhysicsHelper::GetNearestEnemy(e, *physics, own->Position, ServantSearchRadius, Tags_, Deads_,
                                           AutoTargetBans_, team, enemy, app::EHitRule::Enemy);
        const auto* enemyTransform = enemy.IsNull() ? nullptr : Transforms_.TryGet(enemy);
        // An enemy that has no transform counts as none found. The target is then reset in full,
        // so a servant does not keep chasing the position of an enemy it has lost.
        if (enemyTransform) target = {true, enemyTransform->Position, enemy};
        else target = {false, float3{}, Entity::Null()};
    });
}

}  // namespace battle
