// One event that may start a skill, kept in every skill's buffer of the same name until the
// trigger system has read it.
#pragma once

#include <cstdint>

#include "app/Game/ESkillTrigger.h"
#include "battle/Creature/EDamageFrom.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct SkillTriggerData {
    app::ESkillTrigger Type = app::ESkillTrigger::None;
    EDamageFrom From = EDamageFrom::None;
    int32_t FromParam = 0;  // the bullet id for bullet hits
    platform::ecs::Entity Entity;  // the other party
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
