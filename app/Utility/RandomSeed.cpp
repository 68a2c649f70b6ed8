/*
 * Draws run through Step, which returns the old state and moves Value on by one XorShift; pure
 * mappings then turn the returned number into a float or an index.
 */
#include "app/Utility/RandomSeed.h"

#include <bit>

namespace app {
namespace {

constexpr uint32_t XorShift(uint32_t s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

}  // namespace

uint32_t RandomSeed::StateFromIndex(uint32_t index) {
    uint32_t h = index + 62u;
    h = (h ^ 61u) ^ (h >> 16);
    h *= 9u;
    h ^= h >> 4;
    h *= 0x27D4EB2Du;
    h ^= h >> 15;
    const uint32_t state = XorShift(h);
    return state == 0 ? ZeroSeedState : state;
}

uint32_t RandomSeed::Step() {
    const uint32_t before = Value;
    Value = XorShift(Value);
    return before;
}

float RandomSeed::ToFloat01(uint32_t drawn) {
    // The top 23 bits become the mantissa of a float in [1, 2): 0x80000000 gives 1.5 - 1 = 0.5.
    return std::bit_cast<float>((drawn >> 9) | 0x3F800000u) - 1.0f;
}

uint32_t RandomSeed::ToIndex(uint32_t drawn, uint32_t count) {
    return static_cast<uint32_t>((static_cast<uint64_t>(drawn) * count) >> 32);
}

float RandomSeed::NextFloat() { return ToFloat01(Step()); }

float RandomSeed::NextFloat(float min, float max) { return min + (max - min) * NextFloat(); }

uint32_t RandomSeed::NextIndex(uint32_t count) { return ToIndex(Step(), count); }

uint32_t RandomSeed::CreateRandomSeed() {
    const uint32_t drawn = Step();
    // This count caps the index at 0xFFFFFFFE, so the one index that hashes to 0 is not reached.
    return StateFromIndex(ToIndex(drawn, 0xFFFFFFFFu));
}

uint32_t RandomSeed::GetUid() { return ++Uid; }

}  // namespace app
