// A character field holds one UTF-16 unit; text is UTF-8. These convert between the two.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::reflect {

// The single UTF-16 unit that this UTF-8 text encodes, or none when the text is not exactly one
// code point of the Basic Multilingual Plane (malformed bytes, surrogates and longer texts fail).
std::optional<char16_t> SingleUtf16Unit(std::string_view utf8);

// The UTF-8 form of one unit; a lone surrogate, which has none, reads as U+FFFD.
std::string Utf8FromUnit(char16_t unit);

}  // namespace platform::reflect
