// A text of the overlay: a UTF-8 string drawn in one font size and colour, centred in its
// rectangle. Its preferred size is measured by the measurer the engine holds (a window renderer
// installs one that knows the real font); without one, a fixed-advance estimate.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/UIRect.h"

namespace platform::engine {

class UIText : public UIRect {
public:
    UIText() = default;
    UIText(const UIText& other)
        : UIRect(other), Text(other.Text), FontSize(other.FontSize), color(other.color) {}

    std::string Text;
    float FontSize = 24;  // pixels
    Color color{1, 1, 1, 1};

    // Width and height (pixels) the text needs on one line per '\n'.
    float2 PreferredSize() const;

    // The estimate used without a measurer: half an em per ASCII character, one em per other code
    // point, 1.25 em per line.
    static float2 EstimateSize(std::string_view text, float fontSize);
};

}  // namespace platform::engine
