/*
 * Turns a material and its per-object overrides into the values a sprite is drawn with.
 * ReadDefaults collects the material's own values in one pass; EvaluateShader lays the overrides
 * over them and reduces time, frame or tile to one cell index of the sheet. No state is kept
 * between calls, so a caller may read the defaults once and evaluate them for many sprites.
 */
#include "platform/render/SpriteMaterial.h"

#include <cmath>

#include "platform/engine/NumericCast.h"

namespace platform::render {

namespace {

// Brings a cell into [0, count). In C++ the remainder takes the sign of the dividend, so -1 with 8
// cells gives -1 and needs count added to become 7. A count of zero or less yields 0 instead of a
// division by zero.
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
    // One walk over the material's properties (a material holds each name once), instead of a
    // search per property: every sprite with a material of its own pays this each frame.
    MaterialDefaults d;
    d.Kind = ShaderKindOf(m);
    // A property the material lacks keeps the initial value from MaterialDefaults.
    for (const auto& [name, value] : m.Floats()) {
        if (name == "_Alpha") d.Alpha = value;
        else if (name == "_BlendOpacity") d.BlendOpacity = value;
        else if (name == "_FillRate") d.FillRate = value;
        else if (name == "_Fps") d.Fps = value;
        else if (name == "_FpsFactor") d.FpsFactor = value;
        else if (name == "_FpsStart") d.FpsStart = value;
        else if (name == "_Frame") d.Frame = value;
        else if (name == "_Tile") d.Tile = value;
    }
    // Two-component properties are stored as colours (x, y in r, g).
    for (const auto& [name, value] : m.Colors()) {
        if (name == "_Color") d.Tint = value;
        else if (name == "_BlendColor") d.BlendColor = value;
        else if (name == "_Offset") d.Offset = {value.r, value.g};
        else if (name == "_Tiling") d.Tiling = {value.r, value.g};
    }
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
            // Adding 0.5 before the floor rounds to the nearest cell, so 2.9 picks cell 3.
            s.Cell = Wrap(engine::SaturatingCast<int64_t>(std::floor(o.Tile.value_or(m.Tile) + 0.5f)), cells);
            break;
        case ShaderKind::Bar: {
            const float fill = o.FillRate.value_or(m.FillRate) + 0.5f;
            // Written as !(fill > 0) so that a NaN, which fails every ordered comparison, also
            // ends up as 0.
            s.Fill = !(fill > 0) ? 0 : fill > 1 ? 1 : fill;
            s.Cell = 0;
            break;
        }
        case ShaderKind::Sprite: {
            const float fps = m.Fps;
            const float factor = o.FpsFactor.value_or(m.FpsFactor);
            if (clipRow >= 0) {
                // The row stays fixed while the column cycles: row 2 of a 4-column sheet at 8
                // cells a second, 0.75 s in, gives 2 * 4 + 6 % 4 = 10.
                const double t = time * static_cast<double>(fps > 0 ? fps : 8) * static_cast<double>(clipSpeed) *
                                 static_cast<double>(factor);
                s.Cell = Wrap(clipRow, m.Rows) * m.Columns +
                         Wrap(engine::SaturatingCast<int64_t>(std::floor(t)), m.Columns);
            } else if (fps > 0) {
                const double start = o.FpsStart.value_or(m.FpsStart);
                // The start is added after the speed is applied, so it counts in cells: 1.5 s at 4
                // a second from start 3 is 9, cell 1 of 8.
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
