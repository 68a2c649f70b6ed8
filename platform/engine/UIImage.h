// An image of the overlay: a rectangle with a tint. Data only; a window renderer draws it.
#pragma once

#include "platform/engine/UIRect.h"

namespace platform::engine {

class UIImage : public UIRect {
public:
    UIImage() = default;
    UIImage(const UIImage& other) : UIRect(other), color(other.color) {}

    Color color{1, 1, 1, 1};
};

}  // namespace platform::engine
