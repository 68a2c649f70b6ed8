// The flip-book settings of a material carrier template (under "Entities/AutoMaterial/"). The
// battle's template baking reads maxFrame and isLoop for entity-drawn material effects.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace platform::engine {
class TemplateRegistry;
}

namespace app {

class MaterialDetail : public platform::engine::Component {
public:
    MaterialDetail() = default;
    MaterialDetail(const MaterialDetail&) = default;

    int32_t maxFrame = 0;       // frames of the flip-book
    bool isLoop = false;        // the shader loops by itself
    bool hybridRenderer = false;
    int32_t frameRate = 0;      // frames per second

    // Lets template descriptions name {"type": "MaterialDetail", "maxFrame": n, "isLoop": b, ...}.
    static void RegisterTemplateReader(platform::engine::TemplateRegistry& registry);
};

}  // namespace app
