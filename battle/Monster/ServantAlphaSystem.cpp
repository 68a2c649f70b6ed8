/*
 * Fades a servant as it comes closer to the creature that summoned it. For each servant, OnUpdate
 * reads the config row, finds the summoner's world position and derives the keep distance, then
 * CalcServantAlpha turns the gap into an alpha. Servants with no row, no summoner matrix or
 * another move mode keep the alpha they had.
 */
#include "battle/Monster/ServantAlphaSystem.h"

#include <cmath>

#include "app/Game/EMonsterMoveMode.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/CacheHelper.h"
#include "platform/engine/Float4x4.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

namespace {
constexpr float kMinAlpha = 0.2f;
}  // namespace

float ServantAlphaSystem::CalcServantAlpha(float keepDist, float3 curPos, float3 parentPos, float alphaPerDist,
                                           float alphaPerValue) {
    const float dx = curPos.x - parentPos.x;
    const float dy = curPos.y - parentPos.y;
    const float dz = curPos.z - parentPos.z;
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (dist >= keepDist) return 1;
    // Drops by alphaPerValue for every alphaPerDist inside keepDist: with keepDist 4, dist 3,
    // alphaPerDist 2 and alphaPerValue 0.3, alpha is 1 - 0.5 * 0.3 = 0.85.
    const float alpha = 1 - (keepDist - dist) / alphaPerDist * alphaPerValue;
    // If both fade parameters are 0, the division gives infinity and infinity times 0 is NaN,
    // which the caller must test for. A zero alphaPerDist with a positive alphaPerValue gives
    // minus infinity instead and ends at kMinAlpha.
    if (std::isnan(alpha)) return alpha;
    return alpha < kMinAlpha ? kMinAlpha : alpha;
}

void ServantAlphaSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Servants_ = Query<ServantAlpha, const MonsterProperties, const CreatureProperties,
                      const platform::ecs::EntityTransform>();
    Cache_ = Lookup<CacheProperties>();
    WorldMatrices_ = Lookup<platform::ecs::WorldMatrix>();
}

void ServantAlphaSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const Entity cache = world.GetSingletonEntity<CacheProperties>();
    Servants_.ParallelForEach([&](ServantAlpha& alpha, const MonsterProperties& monster,
                                  const CreatureProperties& creature, const platform::ecs::EntityTransform& t) {
        MonsterConfig row;
        if (!CacheHelper::GetMonsterConfig(monster.Id, cache, Cache_, row)) return;
        const auto* master = WorldMatrices_.TryGet(creature.SummonParent);
        if (!master) return;
        const auto mode = row.Move.MoveMode;
        if (mode != app::EMonsterMoveMode::Follow && mode != app::EMonsterMoveMode::FollowMasterNearEnemy) return;
        // The fade starts half of MoveParam2 inside MoveParam1: 5 and 2 give a keepDist of 4.
        const float keepDist = row.Move.MoveParam1 - row.Move.MoveParam2 * 0.5f;
        const float value = CalcServantAlpha(keepDist, t.Position, platform::engine::TranslationOf(master->Value),
                                             row.Move.MoveParam5, row.Move.MoveParam6);
        // A row without a fade step leaves the servant as it was, as its view does.
        if (!std::isnan(value)) alpha.Value = value;
    });
}

}  // namespace battle
