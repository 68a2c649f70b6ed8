/*
 * Turns a slider's value into its fill fraction.
 */
#include "platform/engine/UISlider.h"

namespace platform::engine {

float UISlider::NormalizedValue() const {
    const float range = MaxValue - MinValue;
    // Negated so that a NaN range also gives 0.
    if (!(range > 0)) return 0;
    const float t = (Value - MinValue) / range;
    if (!(t > 0)) return 0;  // NaN too
    return t < 1 ? t : 1;
}

}  // namespace platform::engine
