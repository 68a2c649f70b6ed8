// The per-skill buffers of the trigger, target, cast and end stages; built empty and disabled.
#pragma once

#include <cstdint>

#include "app/Game/ESkillTrigger.h"
#include "battle/Global/AtkValue.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct SkillTargetTags {
    // Lets the component be switched off while it stays on the entity, so an emptied stage need
    // not be removed and added again.
    static constexpr bool Enableable = true;
    app::ESkillTrigger TriggerType = app::ESkillTrigger::None;
    platform::ecs::Entity EntityValue;
    platform::engine::float3 PosValue;
    platform::engine::float3 Forward;
    float CastDelay = 0;
    float CreateTime = 0;
    int32_t ForceCastCount = 0;

    // The entity is passed as the stored field itself, so f can rewrite it. A further Entity field
    // would have to be passed here too.
    template <class F>
    void VisitEntities(F&& f) { f(EntityValue); }
};

// One configured end slot of one cast: a cast with three such slots gives three entries that
// differ only in Idx.
struct SkillActionBuffer {
    static constexpr bool Enableable = true;
    // Slot number counted from 1; the default 0 names no slot.
    int32_t Idx = 0;
    platform::engine::float3 StartPos;
    platform::engine::float3 Pos;
    platform::engine::float3 Forward;
    platform::ecs::Entity Entity;
    battle::AtkValue AtkValue;
    float CastIndex = 0;  // the delivered cast's index, as the sub-skill actions read it

    template <class F>
    void VisitEntities(F&& f) { f(Entity); }
};

struct SkillTargetBuffer {
    static constexpr bool Enableable = true;
    platform::engine::float3 StartPos;
    platform::engine::float3 Pos;
    platform::ecs::Entity Entity;
    float CreateTime = 0;
    platform::engine::float3 Forward;

    template <class F>
    void VisitEntities(F&& f) { f(Entity); }
};

struct SkillEndBuffer {
    static constexpr bool Enableable = true;
    platform::engine::float3 StartPos;
    platform::engine::float3 Pos;
    platform::ecs::Entity Entity;
    battle::AtkValue AtkValue;
    // Turned into a float in SkillActionBuffer, where index 2 later delays a sub-skill by 0.02.
    int32_t CastIndex = 0;
    platform::engine::float3 Forward;

    template <class F>
    void VisitEntities(F&& f) { f(Entity); }
};

}  // namespace battle
