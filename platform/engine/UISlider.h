// A slider of the overlay (a loading bar): a value between a minimum and a maximum, drawn as a
// track filled from the left. Data only.
#pragma once

#include "platform/engine/UIRect.h"

namespace platform::engine {

class UISlider : public UIRect {
public:
    UISlider() = default;
    UISlider(const UISlider& other)
        : UIRect(other), Value(other.Value), MinValue(other.MinValue), MaxValue(other.MaxValue) {}

    float Value = 0;
    float MinValue = 0;
    float MaxValue = 1;

    // The value as a fraction of the range, clamped to 0..1; 0 for an empty or inverted range.
    float NormalizedValue() const;
};

}  // namespace platform::engine
