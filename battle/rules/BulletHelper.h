// What one bullet does to one creature it hits, and the buff-scaled speed, split, explosion radius,
// side-by-side split, bounce, behaviours and reflect test of bullets.
#pragma once

#include <cstdint>

#include "app/Utility/RandomSeed.h"
#include "battle/Bullet/BulletHitCreature.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletRepel.h"
#include "battle/Bullet/BulletSplit.h"
#include "battle/Cache/BulletConfig.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class BulletHelper {
public:
    using Entity = platform::ecs::Entity;
    using float3 = platform::engine::float3;
    using ParallelWriter = platform::ecs::CommandBuffer::ParallelWriter;

    // Called from bullet jobs once per bullet and creature. Writes the bullet's own hit list at
    // once (the caller's loop sees it), everything else through the writer with the bullet's key,
    // and draws only from the bullet's own generator.
    static void HitCreature(const BulletProperties& bullet, Entity bulletEntity,
                            const platform::ecs::ComponentLookup<BulletRepel>& repels, Entity global,
                            Entity cacheEntity, const CacheHelper::Lookup& cache, app::RandomSeed& random,
                            float3 bulletPos, float3 hitPos,
                            platform::ecs::DynamicBuffer<BulletHitCreature> hitCreatures, ParallelWriter writer,
                            int32_t sortKey, Entity hitCreature, bool fromExplosion, const RuleLookups& l);

    static float CalcBulletVelocity(Entity parentCreature, bool banBuff, const BulletConfig& row, float& acc,
                                    const RuleLookups& l);
    static void CalcSplitInfo(const BulletConfig& row, bool bWithSplitBuff, Entity shooter, int32_t& splitCount,
                              float& splitAngle, const RuleLookups& l);
    static float CalcBulletBombRadius(const BulletConfig& row, bool banBuff, Entity master, bool immediatelyBomb,
                                      Entity forceHitCreature, float bombRadius, const RuleLookups& l);
    static void SplitHoriz(const BulletSplit& split, const BulletProperties& bullet, float3 shootForward,
                           float3 shootPos, Entity global, ParallelWriter writer, int32_t sortKey);
    static bool TryBounce(float3 bounceForward, float3 bulletPos, BulletProperties& bullet);
    static void AddBehaviour(const GlobalAspect& global, const CacheAspect& cache, int32_t id, Entity bullet,
                             platform::ecs::CommandBuffer& buffer);
    static bool CheckCanReflect(const BulletProperties& bullet) {
        return bullet.V1 > 0 || bullet.V2 > 0 || bullet.VTurn > 0;
    }

    // The unit vector along v; zero for a zero or invalid vector instead of NaN.
    static float3 SafeNormalize(float3 v) { return platform::engine::NormalizeOrZero(v); }
};

}  // namespace battle
