// Stored content files turned into plain bytes and text: the scrambled container (versions 3, 4
// and 5), the encoding rule of tables (UTF-16LE after FF FE, UTF-8 after EF BB BF, GBK
// otherwise) and the UTF-8 rule of settings files and scripts. Every text returned is valid
// UTF-8; invalid input becomes U+FFFD.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class FileHelper {
public:
    using Bytes = std::vector<uint8_t>;
    // Where version 5 takes its XOR byte from.
    using ScrambleDraw = std::function<uint8_t()>;

    // The plain bytes: the buffer itself when it has no "PK" mark, empty when the container is
    // damaged (too short for its header, or a check that does not match).
    static Bytes CopyTo(std::span<const uint8_t> buffer);
    // The scrambled container of `buffer`; the buffer itself when it already begins with "PK".
    // nullopt for a version other than 3, 4 or 5. The version 5 XOR byte is drawn at random,
    // or from `draw`.
    static std::optional<Bytes> CopyFrom(std::span<const uint8_t> buffer, int ver);
    static std::optional<Bytes> CopyFrom(std::span<const uint8_t> buffer, int ver, const ScrambleDraw& draw);
    // Bytes 4 to 11 of the MD5 of the text, as 16 upper-case hex digits.
    static std::string ComputeHash(std::string_view str);

    // Unscrambles, then decodes by the leading bytes; the byte-order mark is dropped. "" (and an
    // error line) only when no converter can be opened.
    static std::string DecodeText(std::span<const uint8_t> bytes);
    // Unscrambles, then reads UTF-8, dropping a leading EF BB BF when there are more than 2 bytes.
    static std::string DecodeUTF8CopyTo(std::span<const uint8_t> bytes);
    // The bytes read as UTF-8 as they are (no unscrambling, a byte-order mark kept).
    static std::string DecodeUTF8(std::span<const uint8_t> bytes);

    // The whole file, or nullopt with the error "GetBytesFromFile Error:" logged.
    static std::optional<Bytes> GetBytesFromFile(const std::string& fileName);
    // DecodeText of the file, or "" when it cannot be read.
    static std::string GetTableTextFromFile(const std::string& fileName);
};

}  // namespace app
