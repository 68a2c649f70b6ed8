// Marks a skill entity with its skill row id.
#pragma once

#include <cstdint>

namespace battle {

struct SkillTag {
    int32_t Id = 0;
};

}  // namespace battle
