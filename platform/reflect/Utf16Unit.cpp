/*
 * Converts between one UTF-16 unit and the one to three UTF-8 bytes that encode it, rejecting bad
 * input on the way in and substituting on the way out.
 */
#include "platform/reflect/Utf16Unit.h"

namespace platform::reflect {

std::optional<char16_t> SingleUtf16Unit(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(s[0]);
    size_t len;
    char32_t cp;
    if (b0 < 0x80) {
        len = 1;
        cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else {
        return std::nullopt;  // four-byte forms are beyond one unit
    }
    // This also keeps the loop inside the text, so it must come first; trailing bytes fail here as
    // well.
    if (s.size() != len) return std::nullopt;
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms and encoded surrogates are not valid UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800)) return std::nullopt;
    if (cp >= 0xD800 && cp <= 0xDFFF) return std::nullopt;
    return static_cast<char16_t>(cp);
}

std::string Utf8FromUnit(char16_t unit) {
    char32_t cp = unit;
    // The replacement is one-way: unit 0xD800 becomes EF BF BD, which SingleUtf16Unit reads back
    // as 0xFFFD.
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

}  // namespace platform::reflect
