// Stored content files turned into plain bytes and text: the scrambled container (versions 3, 4
// and 5), the encoding rule of tables (UTF-16LE after FF FE, UTF-8 after EF BB BF, GBK
// otherwise) and the UTF-8 rule of settings files and scripts. Every text returned is valid
// UTF-8; invalid input becomes U+FFFD.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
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

    // --- Plain file utilities of the device stores.

    // How OpenWriter opens a file: CreateNew fails when it exists, Create makes or truncates it,
    // Open needs it and writes from its start, OpenOrCreate makes it when missing and writes from
    // its start, Truncate needs it and empties it, Append makes it when missing and writes at its
    // end.
    enum class FileMode { CreateNew = 1, Create, Open, OpenOrCreate, Truncate, Append };

    // A UTF-8 text reader over the file's text decoded from encoding (an iconv name; UTF-8 when
    // empty), a leading byte-order mark dropped; null with the error "OpenTextReaderError : " and
    // the reason logged.
    static std::unique_ptr<std::istream> OpenReader(const std::string& path, std::string_view encoding = {});
    // A UTF-8 text writer over the file opened with mode; null with the error
    // "OpenTextWriterError : " and the reason logged.
    static std::unique_ptr<std::ostream> OpenWriter(const std::string& path, FileMode mode);

    // The whole file, or nullopt with `error` set: "Reading more than 2GB with this call is not
    // supported" for a larger file, "Unexpected end of stream" when it ends early, else the
    // system's text.
    static std::optional<Bytes> ReadAllBytes(const std::string& path, std::string& error);
    // Every file below the folder, at any depth, whose name ends with extension; a folder's own
    // files (by name) before those of its sub-folders. Empty when the folder does not exist.
    static std::vector<std::string> GetFileList(const std::string& directory, std::string_view extension);
    // The file read as UTF-8 as it is (no unscrambling; a byte-order mark is kept), "" when it
    // cannot be read.
    static std::string GetTextUTF8(const std::string& path);

    // Replaces the file with bytes so that it is never seen half written: the bytes go to a
    // temporary file beside it (TempMarker in its name), which is flushed to the disk and renamed
    // over the old file. On any failure the old file is as it was, the temporary file is gone and
    // `error` says why ("Disk full" for a full disk). The folder must exist.
    static bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
    // Names holding it are never valid store names, so temporary files cannot meet a stored one.
    static constexpr std::string_view TempMarker = "\\";
    // The longest file name a store accepts, in UTF-8 bytes per "/" segment (the file systems' own
    // limit).
    static constexpr size_t MaxSegmentBytes = 255;
    // The temporary file beside `path` that ReplaceFile and downloads write first: in the same
    // folder, holding TempMarker, and within MaxSegmentBytes whatever the name's length.
    static std::string TempPathFor(const std::string& path);
    // Whether a key or file name of a device store stays inside its folder: not empty, not
    // absolute, no empty, "." or ".." segment between the "/" separators, no segment longer than
    // MaxSegmentBytes, no backslash, no NUL. `error` names the rule broken.
    static bool CheckStoreName(std::string_view name, std::string& error);
};

}  // namespace app
