#include "platform/engine/EngineRandom.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace platform::engine {
namespace {

// The standard engine gives the same words everywhere; the standard distributions do not, so the
// mapping from words to ranges is ours.
struct Source {
    std::mutex Mutex;
    std::mt19937 Engine{EngineRandom::DefaultSeed};
};

Source& Shared() {
    static Source s;
    return s;
}

uint32_t NextWord() {
    Source& s = Shared();
    std::lock_guard lock(s.Mutex);
    return static_cast<uint32_t>(s.Engine());
}

}  // namespace

void EngineRandom::Seed(uint32_t seed) {
    Source& s = Shared();
    std::lock_guard lock(s.Mutex);
    s.Engine.seed(seed);
}

float EngineRandom::Range(float min, float max) {
    // 24 bits give 2^24 evenly spaced fractions from 0 to 1 inclusive, each exact in a float.
    const float fraction = static_cast<float>(NextWord() >> 8) / 16777215.0f;
    const float value = min + (max - min) * fraction;
    // Rounding of the sum may step just past an end; the range is closed, so pull it back.
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    return std::clamp(value, lo, hi);
}

int32_t EngineRandom::Range(int32_t min, int32_t max) {
    if (max <= min) return min;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Multiply-shift with rejection of the few low products that would favour some results.
    const uint32_t threshold = static_cast<uint32_t>(-span) % span;
    uint64_t product = 0;
    do {
        product = static_cast<uint64_t>(NextWord()) * span;
    } while (static_cast<uint32_t>(product) < threshold);
    return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
}

}  // namespace platform::engine
