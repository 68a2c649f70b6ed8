// View commands of an entity, run by the view system, which then clears the buffer.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"
#include "platform/reflect/ReflectEnum.h"

namespace battle {

REFLECT_ENUM_VALUES(HybridActionType, (SetActive, 0), (SetWeaponActive, 1), (SetAttack, 2), (PlayIdle, 3),
    (PlayAnimation, 4), (SlotPlayEffect, 5), (SlotShootBullet, 6), (OnHit, 7), (SetColor, 8), (ShowReload, 9),
    (HideReload, 10))

struct HybridActionBuffer {
    static constexpr bool Enableable = true;
    battle::HybridActionType HybridActionType = battle::HybridActionType::SetActive;
    bool Value = false;
    int32_t SlotId = 0;
    int32_t AttachId = 0;
    platform::ecs::Entity Target;
    platform::engine::float3 TargetPos;
    float FloatValue = 0;
    platform::engine::float4 Color;

    template <class F>
    void VisitEntities(F&& f) { f(Target); }
};

}  // namespace battle
