#include "platform/render/SpriteMaterial.h"

#include <cmath>

#include "platform/engine/NumericCast.h"

namespace platform::render {

namespace {

float FloatOr(const engine::Material& m, const std::optional<float>& o, std::string_view name, float fallback) {
    if (o) return *o;
    return m.HasFloat(name) ? m.GetFloat(name) : fallback;
}

engine::Color ColorOr(const engine::Material& m, const std::optional<engine::Color>& o, std::string_view name,
                      engine::Color fallback) {
    if (o) return *o;
    return m.HasColor(name) ? m.GetColor(name) : fallback;
}

// Two-component properties are stored as colours (x, y in r, g) on the material.
engine::float2 PairOr(const engine::Material& m, const std::optional<engine::float2>& o, std::string_view name,
                      engine::float2 fallback) {
    if (o) return *o;
    if (!m.HasColor(name)) return fallback;
    const engine::Color c = m.GetColor(name);
    return {c.r, c.g};
}

int32_t Wrap(int64_t cell, int32_t count) {
    if (count <= 0) return 0;
    const int64_t m = cell % count;
    return static_cast<int32_t>(m < 0 ? m + count : m);
}

}  // namespace

ShaderKind ShaderKindOf(const engine::Material& material) {
    if (material.Shader == "Digit") return ShaderKind::Digit;
    if (material.Shader == "Bar") return ShaderKind::Bar;
    return ShaderKind::Sprite;
}

ShaderInputs EvaluateShader(const engine::Material& m, const MaterialOverrides& o, double time, int32_t clipRow,
                            float clipSpeed) {
    ShaderInputs s;
    s.Kind = ShaderKindOf(m);
    s.Alpha = FloatOr(m, o.Alpha, "_Alpha", 1);
    s.Tint = ColorOr(m, o.Color, "_Color", {1, 1, 1, 1});
    s.BlendColor = ColorOr(m, o.BlendColor, "_BlendColor", {1, 1, 1, 1});
    s.BlendOpacity = FloatOr(m, o.BlendOpacity, "_BlendOpacity", 0);
    s.Offset = PairOr(m, o.Offset, "_Offset", {0, 0});
    s.Tiling = PairOr(m, o.Tiling, "_Tiling", {1, 1});
    const int32_t cells = m.Columns * m.Rows;
    switch (s.Kind) {
        case ShaderKind::Digit:
            s.Cell = Wrap(engine::SaturatingCast<int64_t>(std::floor(FloatOr(m, o.Tile, "_Tile", 0) + 0.5f)), cells);
            break;
        case ShaderKind::Bar: {
            const float fill = FloatOr(m, o.FillRate, "_FillRate", 0.5f) + 0.5f;
            s.Fill = !(fill > 0) ? 0 : fill > 1 ? 1 : fill;
            s.Cell = 0;
            break;
        }
        case ShaderKind::Sprite: {
            const float fps = m.HasFloat("_Fps") ? m.GetFloat("_Fps") : 0;
            const float factor = FloatOr(m, o.FpsFactor, "_FpsFactor", 1);
            if (clipRow >= 0) {
                const double t = time * static_cast<double>(fps > 0 ? fps : 8) * static_cast<double>(clipSpeed) *
                                 static_cast<double>(factor);
                s.Cell = Wrap(clipRow, m.Rows) * m.Columns +
                         Wrap(engine::SaturatingCast<int64_t>(std::floor(t)), m.Columns);
            } else if (fps > 0) {
                const double start = FloatOr(m, o.FpsStart, "_FpsStart", 0);
                const double t = time * static_cast<double>(fps) * static_cast<double>(factor) + start;
                s.Cell = Wrap(engine::SaturatingCast<int64_t>(std::floor(t)), cells);
            } else {
                s.Cell = Wrap(engine::SaturatingCast<int64_t>(std::floor(FloatOr(m, o.Frame, "_Frame", 0) + 0.5f)), cells);
            }
            break;
        }
    }
    return s;
}

}  // namespace platform::render
