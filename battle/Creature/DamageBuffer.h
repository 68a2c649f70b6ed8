// Hits queued on a creature, resolved by the hit intake later in the same frame.
#pragma once

#include <cstdint>

#include "app/Game/EDamageCalc.h"
#include "battle/Creature/EDamageFrom.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct DamageBuffer {
    static constexpr bool Enableable = true;

    EDamageFrom From = EDamageFrom::None;
    int32_t FromParam = 0;  // the bullet id for bullet hits
    app::EDamageCalc DamageCalc = app::EDamageCalc::RoleDamage;
    float DamageFactor = 0;
    float SourceAtk = 0;
    float Crit = 0;
    float CritDamage = 0;
    platform::ecs::Entity Attacker;
    platform::engine::float3 RepelForward;  // unit knock-back direction, or zero
    float RepelForce = 0;     // push strength, or the slide distance when RepelTime > 0
    float RepelTime = 0;      // seconds of a scripted slide; 0: a physical push
    float RepelMaxScale = 0;
    float RepelCd = 0;
    int32_t HitEffectId = 0;
    int32_t HitSoundId = 0;   // 0: no sound

    template <class F>
    void VisitEntities(F&& f) { f(Attacker); }
};

}  // namespace battle
