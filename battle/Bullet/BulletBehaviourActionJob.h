// What a fired behaviour rule does to its bullet. The job visits one bullet and runs its queued
// rules from the last entry to the first; the steering actions (speeds, directions, orbits, aiming,
// homing, screen bounce, self-rotation) and the effect actions (hit counts, damage, size, lifetime,
// explosions, spawned bullets, pulls, knock-back) each live in their own file. The bullet's own
// components are written at once, everything else through the writer under the bullet's key.
#pragma once

#include <cstdint>

#include "app/Utility/RandomSeed.h"
#include "battle/Bullet/BulletActionBuffer.h"
#include "battle/Bullet/BulletHitCreature.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletTriggerData.h"
#include "battle/Cache/BulletBehaviourConfig.h"
#include "battle/Cache/BulletConfig.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureAbsorbTag.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/ShootBulletBuffer.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/Transforms.h"

namespace platform::physics {
class PhysicsWorld;
}

namespace battle {

struct BulletBehaviourActionJob {
    using Entity = platform::ecs::Entity;
    using float3 = platform::engine::float3;
    template <class T>
    using Lookup = platform::ecs::ComponentLookup<T>;
    template <class T>
    using BufferLookup = platform::ecs::BufferLookup<T>;

    Entity Hero;
    Entity Global;
    Entity CacheEntity;
    const platform::physics::PhysicsWorld* Physics;
    const Lookup<CacheProperties>& Cache;
    const Lookup<platform::ecs::WorldMatrix>& WorldMatrices;
    const Lookup<CreatureTag>& CreatureTags;
    const Lookup<InDeadTag>& Deads;
    const Lookup<DisableAutoTargetTag>& AutoTargetBans;
    const BufferLookup<SummonEntities>& Summons;
    const BufferLookup<ShootBulletBuffer>& Volleys;
    const Lookup<CreatureAbsorbTag>& Absorbs;
    const RuleLookups& Rules;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;

    struct Visit {
        Entity Bullet;
        int32_t Key;
        BulletProperties& B;
        BulletTriggerData& Data;
        platform::ecs::DynamicBuffer<BulletHitCreature> Hits;
        app::RandomSeed& Random;
        float3 Pos;
        const BulletConfig& Row;
    };

    void operator()(Entity bullet, int32_t key, platform::ecs::DynamicBuffer<BulletActionBuffer> queue,
                    BulletProperties& b, BulletTriggerData& data, app::RandomSeed& random,
                    platform::ecs::DynamicBuffer<BulletHitCreature> hits,
                    const platform::ecs::EntityTransform& transform) const;

    // Each returns whether the rule's action is one of its kind.
    bool Steer(Visit& v, const BulletBehaviourConfig& rule, float3 normal) const;
    bool Affect(Visit& v, const BulletBehaviourConfig& rule) const;

    bool WorldPosition(Entity e, float3& out) const;
};

}  // namespace battle
