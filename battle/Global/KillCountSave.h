// One line of the battle's running kill table: how often a monster id has been killed.
#pragma once

#include <cstdint>

namespace battle {

struct KillCountSave {
    static constexpr int InlineCapacity = 4;

    int32_t MonsterId = 0;
    int32_t CurCount = 0;
};

}  // namespace battle
