// One skill trigger event, an element of the per-skill buffer of the same name.
#pragma once

#include <cstdint>

#include "app/Game/ESkillTrigger.h"
#include "battle/Creature/EDamageFrom.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct SkillTriggerData {
    static constexpr int InlineCapacity = 4;

    app::ESkillTrigger Type{};
    EDamageFrom From = EDamageFrom::None;
    int32_t FromParam = 0;
    platform::ecs::Entity Entity;
    platform::engine::float3 Pos;
    platform::engine::float3 Forward;
    int32_t IntValue1 = 0;
    int32_t IntValue2 = 0;
    float FloatValue1 = 0;
    float FloatValue2 = 0;
    bool BoolValue1 = false;

    SkillTriggerData() = default;
    explicit SkillTriggerData(app::ESkillTrigger type) : Type(type) {}

    template <class F>
    void VisitEntities(F&& f) { f(Entity); }
};

}  // namespace battle
