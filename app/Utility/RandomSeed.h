// The battle's own generator: a 32-bit xorshift state with a running id counter. The global entity
// holds one; every creature, bullet, drop item and skill carries its own state, so work inside jobs
// draws only from the entity it processes and never depends on thread timing.
#pragma once

#include <cstdint>

namespace app {

struct RandomSeed {
    uint32_t Value = 0;  // xorshift state; 0 is a dead state (every draw 0), which seeding never yields
    uint32_t Uid = 0;    // last id handed out by GetUid; 0 before the first

    // The one seeding routine of every battle generator: a Wang hash of the index, then one step.
    // The single index whose hash is 0 (0xFFFFFFFF) gets ZeroSeedState instead of the dead state.
    static uint32_t StateFromIndex(uint32_t index);
    static RandomSeed FromIndex(uint32_t index) { return RandomSeed{StateFromIndex(index), 0}; }
    static constexpr uint32_t ZeroSeedState = 0x9E3779B9u;

    // Returns the state before the step, then advances it. Every draw below takes exactly one step
    // and is computed from that returned value.
    uint32_t Step();

    // A float in [0, 1).
    float NextFloat();
    // A float in [min, max): min + (max - min) times a [0, 1) draw.
    float NextFloat(float min, float max);
    // An index in [0, count): the upper 32 bits of the drawn value times count; 0 for count 0.
    uint32_t NextIndex(uint32_t count);

    // A fresh, independent state for an entity that draws inside jobs; advances this generator.
    uint32_t CreateRandomSeed();
    // The next running id: 1 on the first call.
    uint32_t GetUid();

    // The pure mappings of a drawn value, for callers that already hold one.
    static float ToFloat01(uint32_t drawn);
    static uint32_t ToIndex(uint32_t drawn, uint32_t count);
};

}  // namespace app
