// The text font (SDL2_ttf over a packaged font covering Latin and Chinese) by pixel size, its glyph
// metrics and the layout of a UTF-8 line. Needs no video: text layout works headless.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/VectorTypes.h"

typedef struct _TTF_Font TTF_Font;

namespace platform::render {

class FontLibrary {
public:
    // The first of the known font files that exists; empty when none does.
    static std::string DefaultFontFile();

    explicit FontLibrary(std::string fontFile = DefaultFontFile());
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    bool Ok() const { return Ok_; }
    // Sizes are whole pixels from 4 to 256; null when the font cannot be opened.
    TTF_Font* Font(int pixelSize);
    static int PixelSize(float fontSize);
    // Width of the widest line and the height of all lines ('\n' separates lines).
    engine::float2 Measure(std::string_view text, float fontSize);
    int Advance(TTF_Font* font, char32_t codePoint);
    // Decodes one code point at text[i], moving i past it; U+FFFD for a broken sequence.
    static char32_t NextCodePoint(std::string_view text, size_t& i);

private:
    std::string File_;
    bool Ok_ = false;
    std::map<int, TTF_Font*> Fonts_;
};

}  // namespace platform::render
