// Data-change requests of a creature, applied by the creature data-change system.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

// Names the kinds of change a creature can be asked for; CreatureDataProcess pairs one kind with a
// single set of general value fields that all kinds share.
enum class ECreatureDataProcess : int32_t {
    Cure = 0,
    SetActive = 1,
    AddScale = 2,
    AddMaxHp = 3,
    AddExtraHp = 4,
    KillEnemy = 5,
    AddShield = 6,
    RemoveShield = 7,
    SummonEntitiesDie = 8,
    ResetSummonsAroundAngle = 9,
    Teleport = 10,
    CastBulletAction = 11,
    Turn = 12,
    UnbindBullet = 13,
};

struct CreatureDataProcess {
    static constexpr bool Enableable = true;

    // A request left at its defaults is a Cure with zero amounts, so the sender must set the kind.
    ECreatureDataProcess Type = ECreatureDataProcess::Cure;
    platform::ecs::Entity EntityValue;
    float AddValue = 0;
    float AddPercent = 0;
    int32_t IntValue1 = 0;
    int32_t IntValue2 = 0;
    int32_t IntValue3 = 0;
    int32_t IntValue4 = 0;
    float FloatValue1 = 0;
    float FloatValue2 = 0;
    bool BoolValue = false;
    platform::engine::float3 Float3Value;

    template <class F>
    void VisitEntities(F&& f) { f(EntityValue); }
};

}  // namespace battle
