// Measures text for layout: the pixel size a UTF-8 string takes at a font size. The engine holds
// one; a renderer that owns real fonts installs its own.
#pragma once

#include <functional>
#include <string_view>

#include "platform/engine/VectorTypes.h"

namespace platform::engine {

using TextMeasurer = std::function<float2(std::string_view text, float fontSize)>;

}  // namespace platform::engine
