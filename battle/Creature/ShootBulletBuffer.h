// Timed shooting orders of a creature.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct ShootBulletBuffer {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 2;

    int32_t BulletId = 0;
    platform::engine::float3 Direction;
    platform::ecs::Entity SkillEntity;
    float MaxContTime = 0;
    float ShootInterval = 0;
    int32_t IntervalShootCount = 0;
    float RotateAngle = 0;
    float RotateSpeed = 0;
    float StartOverDist = 0;
    platform::engine::float3 ForceShootPos;
    bool DisableSplit = false;
    platform::engine::float3 MuzzlePos;
    int32_t MuzzleEffectId = 0;
    float MuzzleScale = 0;
    float MuzzleAliveTime = 0;
    uint32_t MuzzleRuntimeId = 0;
    float ContTimer = 0;
    float ShootTimer = 0;
    int32_t AlreadyShootCount = 0;
    // The depth budget of the bullets fired, when a bullet gave the order; -1: their rows' own.
    int32_t DepthBudget = -1;

    template <class F>
    void VisitEntities(F&& f) {
        f(SkillEntity);
    }
};

}  // namespace battle
