/*
 * Opens one font file at whatever pixel sizes are asked for and measures UTF-8 text with it. A
 * float size is first turned into a whole pixel size, which keys the cache of opened fonts. Text
 * is then decoded one code point at a time and the glyph advances are added up. When SDL_ttf does
 * not start or no file was found, fonts come back null and measurements are zero.
 */
#include "platform/render/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/engine/EngineLog.h"
#include "platform/engine/NumericCast.h"

namespace platform::render {

std::string FontLibrary::DefaultFontFile() {
    static constexpr const char* kFiles[] = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    };
    // The error_code overload keeps an unreadable path from throwing; it just counts as not found.
    std::error_code ec;
    for (const char* f : kFiles)
        if (std::filesystem::is_regular_file(f, ec)) return f;
    return {};
}

FontLibrary::FontLibrary(std::string fontFile) : File_(std::move(fontFile)) {
    if (TTF_Init() != 0) {
        engine::EngineLog::Error(std::string("text: SDL_ttf cannot start: ") + TTF_GetError());
        return;
    }
    Ok_ = true;
    if (File_.empty()) engine::EngineLog::Error("text: no font file found (install fonts-wqy-microhei)");
}

FontLibrary::~FontLibrary() {
    // Fonts must be closed while SDL_ttf is still running, so this precedes TTF_Quit. Sizes that
    // failed to open are stored as null and skipped.
    for (auto& [size, font] : Fonts_)
        if (font) TTF_CloseFont(font);
    if (Ok_) TTF_Quit();
}

int FontLibrary::PixelSize(float fontSize) {
    // Halves round away from zero, so 12.5 gives 13; a size of 2 is then raised to 4.
    const int px = engine::SaturatingCast<int32_t>(std::round(fontSize));
    return std::clamp(px, 4, 256);
}

TTF_Font* FontLibrary::Font(int pixelSize) {
    if (!Ok_ || File_.empty()) return nullptr;
    // The entry is made before opening, so a failure stays cached as null and is logged once per
    // size, not on every call.
    auto [it, isNew] = Fonts_.try_emplace(pixelSize, nullptr);
    if (isNew) {
        // Face 0 of the collection is the proportional Latin + Chinese face.
        it->second = TTF_OpenFontIndex(File_.c_str(), pixelSize, 0);
        if (it->second == nullptr)
            engine::EngineLog::Error("text: cannot open " + File_ + ": " + TTF_GetError());
    }
    return it->second;
}

// Needs i < text.size(). At least one byte is consumed, so a caller's loop always ends.
char32_t FontLibrary::NextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
        // The offending byte is not consumed: E4 41 gives U+FFFD, and the next call reads 41 as
        // 'A'.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    return cp;
}

int FontLibrary::Advance(TTF_Font* font, char32_t codePoint) {
    int minx, maxx, miny, maxy, advance = 0;
    if (TTF_GlyphMetrics32(font, static_cast<Uint32>(codePoint), &minx, &maxx, &miny, &maxy, &advance) != 0) return 0;
    return advance;
}

engine::float2 FontLibrary::Measure(std::string_view text, float fontSize) {
    TTF_Font* font = Font(PixelSize(fontSize));
    if (font == nullptr) return {};
    const float lineHeight = static_cast<float>(TTF_FontLineSkip(font));
    int width = 0, line = 0, lines = 1;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        if (cp == U'\n') {
            width = std::max(width, line);
            line = 0;
            ++lines;
            continue;
        }
        line += Advance(font, cp);
    }
    // The last line has no newline to close it, so it is compared here. Empty text still measures
    // one line high, and "a\n" two.
    width = std::max(width, line);
    return {static_cast<float>(width), lineHeight * static_cast<float>(lines)};
}

}  // namespace platform::render
