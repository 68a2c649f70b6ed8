// The demo's battle overlay template "UIBattle/MissionCanvas.prefab": a screen-space canvas with
// the move stick and its touch area, and nothing else (the scripts' own UI package draws the rest
// of the overlay). The touch area is the lower left of a 1280 x 720 screen, so the overlay's
// buttons (top bar, the level-up cards and the result screen's button) lie outside it.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace platform::engine {
class TemplateRegistry;
}

namespace app {

struct MissionCanvas {
    // Screen pixels, origin bottom left: the touch area's centre and size.
    static constexpr float AreaX = 280, AreaY = 180, AreaWidth = 560, AreaHeight = 360;
    // The stick's base and knob, squares of these sides in screen pixels.
    static constexpr float BaseSize = 100, KnobSize = 40;
    // Half transparent, as a shown stick is: the stick starts as shown and changes its images'
    // alpha only when the setting differs.
    static constexpr platform::engine::Color BaseColor{0.2f, 0.6f, 1.0f, 0.5f};
    static constexpr platform::engine::Color KnobColor{1.0f, 1.0f, 1.0f, 0.5f};

    // Registers the template unless the content already has one at that path.
    static void Register(platform::engine::TemplateRegistry& templates);
};

}  // namespace app
