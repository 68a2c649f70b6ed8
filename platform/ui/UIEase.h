// Named easing curves of the UI tweens: each maps the elapsed fraction t (0..1) to the eased
// fraction, 0 at t = 0 and 1 at t = 1. Content and scripts name them ("CircInOut").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::ui {

enum class Ease : uint8_t {
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicOut,
    SineInOut,
    CircIn,
    CircOut,
    CircInOut,
    BackOut,
};

// t is clamped to 0..1 first, so a step past the end lands exactly on 1.
float Evaluate(Ease ease, float t);
// The curve of that name (case-sensitive, as listed in Ease); nullopt for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace platform::ui
