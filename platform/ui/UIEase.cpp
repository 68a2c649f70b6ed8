/*
 * Computes eased fractions with one closed formula per curve and converts curves to and from their
 * names. Evaluate settles out-of-range input before its switch, so the formulas see only t
 * strictly between 0 and 1. Both name lookups scan the same table, so a name accepted by
 * EaseFromName comes back unchanged from EaseName.
 */
#include "platform/ui/UIEase.h"

#include <array>
#include <cmath>
#include <utility>

namespace platform::ui {

namespace {

// Each Ease needs a row here; without one, EaseFromName refuses its name and EaseName answers
// "Linear" for it.
constexpr std::array<std::pair<Ease, std::string_view>, 10> Names = {{
    {Ease::Linear, "Linear"},
    {Ease::QuadIn, "QuadIn"},
    {Ease::QuadOut, "QuadOut"},
    {Ease::QuadInOut, "QuadInOut"},
    {Ease::CubicOut, "CubicOut"},
    {Ease::SineInOut, "SineInOut"},
    {Ease::CircIn, "CircIn"},
    {Ease::CircOut, "CircOut"},
    {Ease::CircInOut, "CircInOut"},
    {Ease::BackOut, "BackOut"},
}};

constexpr float Pi = 3.14159265358979f;

}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0)) return 0;  // NaN too
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::QuadIn: return t * t;
        case Ease::QuadOut: return t * (2 - t);
        case Ease::QuadInOut: return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Ease::CubicOut: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::SineInOut: return -(std::cos(Pi * t) - 1) / 2;
        case Ease::CircIn: return 1 - std::sqrt(1 - t * t);
        case Ease::CircOut: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::CircInOut: {
            if (t < 0.5f) return (1 - std::sqrt(1 - (2 * t) * (2 * t))) / 2;
            const float u = -2 * t + 2;
            return (std::sqrt(1 - u * u) + 1) / 2;
        }
        case Ease::BackOut: {
            // c1 sets the overshoot: at t = 0.5, u is -0.5 and the result is 1 - 0.338 + 0.425 =
            // 1.087, so callers can get more than 1 before the end.
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (const auto& [ease, text] : Names)
        if (text == name) return ease;
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    for (const auto& [e, text] : Names)
        if (e == ease) return text;
    return "Linear";
}

}  // namespace platform::ui
