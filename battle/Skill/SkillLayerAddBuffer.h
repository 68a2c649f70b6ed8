// Layers to add to a skill; the skill system adds them and clears the buffer.
#pragma once

#include <cstdint>

namespace battle {

struct SkillLayerAddBuffer {
    static constexpr bool Enableable = true;
    int32_t Value = 0;
};

}  // namespace battle
