// What the renderer's shaders make of a material and its per-object overrides. Shaders are ours:
//   "Sprite" (and any other name): one cell of the texture; a looping flip-book when the material
//            has "_Fps" > 0, else the cell "_Frame" (an animator's clip picks the row instead).
//   "Digit":  the cell "_Tile" of a digit sheet, coloured by "_Color".
//   "Bar":    cell 0 as the back, cell 1 as the fill over its left part; "_FillRate" 0.5 is full,
//            0 half and -0.5 empty.
// Every shader honours "_Alpha" (transparency), "_BlendColor" with "_BlendOpacity" (tint toward a
// colour by a strength), "_Color" (multiplied in), "_Offset" / "_Tiling" (cell uv x tiling +
// offset: offset (1, 0) with tiling (-1, 1) mirrors; a tiling of 0 hides), "_FpsFactor" (speed of
// the looping animation, 0 freezes it) and "_FpsStart" (its start cell).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/engine/Material.h"
#include "platform/engine/VectorTypes.h"

namespace platform::render {

// Per-object values that replace the material's own.
struct MaterialOverrides {
    std::optional<float> Alpha, BlendOpacity, FillRate, Frame, FpsFactor, FpsStart, Tile;
    std::optional<engine::Color> BlendColor, Color;
    std::optional<engine::float2> Offset, Tiling;
};

enum class ShaderKind : uint8_t { Sprite, Digit, Bar };

// The properties after overrides, as the shader sees them.
struct ShaderInputs {
    ShaderKind Kind = ShaderKind::Sprite;
    float Alpha = 1;
    engine::Color Tint{1, 1, 1, 1};  // "_Color"
    engine::Color BlendColor{1, 1, 1, 1};
    float BlendOpacity = 0;
    float Fill = 1;  // bars: 0..1 of the fill cell shown
    int32_t Cell = 0;
    engine::float2 Offset{0, 0};
    engine::float2 Tiling{1, 1};
};

ShaderKind ShaderKindOf(const engine::Material& material);

// The material's own values of every property the shaders read, looked up once.
struct MaterialDefaults {
    ShaderKind Kind = ShaderKind::Sprite;
    float Alpha = 1, BlendOpacity = 0, FillRate = 0.5f, Fps = 0, FpsFactor = 1, FpsStart = 0, Frame = 0, Tile = 0;
    engine::Color Tint{1, 1, 1, 1}, BlendColor{1, 1, 1, 1};
    engine::float2 Offset{0, 0}, Tiling{1, 1};
    int32_t Columns = 1, Rows = 1;
};
MaterialDefaults ReadDefaults(const engine::Material& material);
ShaderInputs EvaluateShader(const MaterialDefaults& material, const MaterialOverrides& overrides, double time,
                            int32_t clipRow = -1, float clipSpeed = 1);

// clipRow >= 0: an animator's clip, row clipRow of the sheet played at the material's "_Fps" times
// clipSpeed, time being the seconds since the clip began. Otherwise time: seconds of the clock the
// looping animations run on.
ShaderInputs EvaluateShader(const engine::Material& material, const MaterialOverrides& overrides, double time,
                            int32_t clipRow = -1, float clipSpeed = 1);

}  // namespace platform::render
