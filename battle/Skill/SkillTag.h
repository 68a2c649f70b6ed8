// Marks a skill entity with its row id; a listed skill without it is dead or not yet built.
#pragma once

#include <cstdint>

namespace battle {

struct SkillTag {
    int32_t Id = 0;
};

}  // namespace battle
