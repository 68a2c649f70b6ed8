// Turning stored text of any supported encoding into valid UTF-8. Invalid or cut sequences become
// U+FFFD, so every text that leaves here is valid UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace app {

// The bytes as UTF-8, each invalid sequence (its longest valid start) replaced by U+FFFD.
std::string SanitizeUtf8(std::span<const uint8_t> bytes);

// Converts from an iconv encoding name ("CP936", "UTF-16LE") to UTF-8. `errorUnit` is how many
// bytes an invalid sequence skips (1 for byte encodings, 2 for UTF-16). nullopt with `error`
// set only when no converter for the encoding can be opened.
std::optional<std::string> ConvertToUtf8(std::span<const uint8_t> bytes, const char* encoding, size_t errorUnit,
                                         std::string& error);

}  // namespace app
