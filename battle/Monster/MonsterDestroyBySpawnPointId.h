// Enabled on formation monsters that die once the spawn record they depend on has finished.
#pragma once

#include <cstdint>

namespace battle {

struct MonsterDestroyBySpawnPointId {
    static constexpr bool Enableable = true;

    int32_t Value = 0;  // the spawn record's Id
};

}  // namespace battle
