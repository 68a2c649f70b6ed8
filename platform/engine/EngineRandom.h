// The engine's process-wide random source: the drop pick, the drop-list shuffle and the collection
// helpers draw from it; battle rules never do (they use their own seeded generators). A fixed
// default seed makes every run repeat until someone reseeds it.
#pragma once

#include <cstdint>

namespace platform::engine {

class EngineRandom {
public:
    static constexpr uint32_t DefaultSeed = 5489u;

    // Restarts the sequence; the same seed always gives the same draws.
    static void Seed(uint32_t seed);

    // A uniform float in [min, max], both ends included. With max < min the roles swap.
    static float Range(float min, float max);
    // A uniform integer in [min, max); min when the range is empty (max <= min).
    static int32_t Range(int32_t min, int32_t max);
};

}  // namespace platform::engine
