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

MaterialDefaults ReadDefaults(const engine::Material& m) {
    const MaterialOverrides none;
    MaterialDefaults d;
    d.Kind = ShaderKindOf(m);
    d.Alpha = FloatOr(m, none.Alpha, "_Alpha", 1);
    d.Tint = ColorOr(m, none.Color, "_Color", {1, 1, 1, 1});
    d.BlendColor = ColorOr(m, none.BlendColor, "_BlendColor", {1, 1, 1, 1});
    d.BlendOpacity = FloatOr(m, none.BlendOpacity, "_BlendOpacity", 0);
    d.Offset = PairOr(m, none.Offset, "_Offset", {0, 0});
    d.Tiling = PairOr(m, none.Tiling, "_Tiling", {1, 1});
    d.FillRate = FloatOr(m, none.FillRate, "_FillRate", 0.5f);
    d.Fps = FloatOr(m, std::nullopt, "_Fps", 0);
    d.FpsFactor = FloatOr(m, none.FpsFactor, "_FpsFactor", 1);
    d.FpsStart = FloatOr(m, none.FpsStart, "_FpsStart", 0);
    d.Frame = FloatOr(m, none.Frame, "_Frame", 0);
    d.Tile = FloatOr(m, none.Tile, "_Tile", 0);
    d.Columns = m.Columns > 0 ? m.Columns : 1;
    d.Rows = m.Rows > 0 ? m.Rows : 1;
    return d;
}

ShaderInputs EvaluateShader(const engine::Material& m, const MaterialOverrides& o, double time, int32_t clipRow,
                            float clipSpeed) {
    return EvaluateShader(ReadDefaults(m), o, time, clipRow, clipSpeed);
}

ShaderInputs EvaluateShader(const MaterialDefaults& m, const MaterialOverrides& o, double time, int32_t clipRow,
                            float clipSpeed) {
    ShaderInputs s;
    s.Kind = m.Kind;
    s.Alpha = o.Alpha.value_or(m.Alpha);
    s.Tint = o.Color.value_or(m.Tint);
    s.BlendColor = o.BlendColor.value_or(m.BlendColor);
    s.BlendOpacity = o.BlendOpacity.value_or(m.BlendOpacity);
    s.Offset = o.Offset.value_or(m.Offset);
    s.Tiling = o.Tiling.value_or(m.Tiling);
    const int32_t cells = m.Columns * m.Rows;
    switch (s.Kind) {
        case ShaderKind::Digit:
            s.Cell = Wrap(engine::SaturatingCast<int64_t>(std::floor(o.Tile.value_or(m.Tile) + 0.5f)), cells);
            break;
        case ShaderKind::Bar: {
            const float fill = o.FillRate.value_or(m.FillRate) + 0.5f;
            s.Fill = !(fill > 0) ? 0 : fill > 1 ? 1 : fill;
            s.Cell = 0;
            break;
        }
        case ShaderKind::Sprite: {
            const float fps = m.Fps;
            const float factor = o.FpsFactor.value_or(m.FpsFactor);
            if (clipRow >= 0) {
                const double t = time * static_cast<double>(fps > 0 ? fps : 8) * static_cast<double>(clipSpeed) *
                                 static_cast<double>(factor);
                s.Cell = Wrap(clipRow, m.Rows) * m.Columns +
                         Wrap(engine::SaturatingCast<int64_t>(std::floor(t)), m.Columns);
            } else if (fps > 0) {
                const double start = o.FpsStart.value_or(m.FpsStart);
                const double t = time * static_cast<double>(fps) * static_cast<double>(factor) + start;
                s.Cell = Wrap(engine::SaturatingCast<int64_t>(std::floor(t)), cells);
            } else {
                s.Cell = Wrap(engine::SaturatingCast<int64_t>(std::floor(o.Frame.value_or(m.Frame) + 0.5f)), cells);
            }
            break;
        }
    }
    return s;
}

}  // namespace platform::render
