// Reading the developer's texts (panel fields, channel commands): trimmed whole numbers, pieces
// split on one character.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace app::preview_text {

inline std::string_view Trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole number with optional blanks around it and an optional sign; false for anything else
// (empty text, fractions, overflow).
inline bool ParseWhole(std::string_view text, int32_t& value) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// Pieces of text split on one character, as many as there are.
inline std::vector<std::string_view> Split(std::string_view text, char on) {
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        const size_t end = text.find(on, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

}  // namespace app::preview_text
