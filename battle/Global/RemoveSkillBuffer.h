// A request to take a skill from a creature.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"

namespace battle {

struct RemoveSkillBuffer {
    static constexpr int InlineCapacity = 8;

    int32_t SkillId = 0;
    platform::ecs::Entity Master;  // loses the skill

    RemoveSkillBuffer() = default;
    RemoveSkillBuffer(platform::ecs::Entity master, int32_t skillId) : SkillId(skillId), Master(master) {}

    template <class F>
    void VisitEntities(F&& f) { f(Master); }
};

}  // namespace battle
