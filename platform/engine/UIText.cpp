/*
 * Sizes text with the engine's measurer if one is set, otherwise by counting code points.
 */
#include "platform/engine/UIText.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {

float2 UIText::PreferredSize() const {
    const TextMeasurer& measure = GetEngine().GetTextMeasurer();
    return measure ? measure(Text, FontSize) : EstimateSize(Text, FontSize);
}

float2 UIText::EstimateSize(std::string_view text, float fontSize) {
    float width = 0, line = 0;
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, non-ASCII bytes would be negative and pass the ASCII test below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            width = std::max(width, line);
            line = 0;
            ++lines;
        } else if (c < 0x80) {
            line += 0.5f;
        } else if ((c & 0xC0) != 0x80) {  // the lead byte of a multi-byte code point
            line += 1.0f;
        }
    }
    // The last line has no '\n' to close it. "ab\nc" at size 20 gives 20 by 50.
    width = std::max(width, line);
    return {width * fontSize, static_cast<float>(lines) * 1.25f * fontSize};
}

}  // namespace platform::engine
