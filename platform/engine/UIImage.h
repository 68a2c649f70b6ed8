// An image of the overlay: a rectangle with a tint, optionally showing a sprite and filled only in
// part (bars, cooldown sectors). Data only; a window renderer draws it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/UIRect.h"

namespace platform::engine {

// How much of the image is shown: Horizontal grows from the left edge, Radial360 sweeps clockwise
// from the top (12 o'clock) around the centre.
enum class FillMethod : uint8_t { None, Horizontal, Radial360 };

class UIImage : public UIRect {
public:
    UIImage() = default;
    UIImage(const UIImage& other)
        : UIRect(other), color(other.color), Fill(other.Fill), FillAmount(other.FillAmount), Sprite(other.Sprite) {}

    Color color{1, 1, 1, 1};
    FillMethod Fill = FillMethod::None;
    // 0..1 of the image shown when Fill is not None; values outside are clamped when drawn.
    float FillAmount = 1;
    // A texture path, or "sheet#cell" for one cell of a sprite sheet; empty: a plain tinted rectangle.
    std::string Sprite;
};

}  // namespace platform::engine
