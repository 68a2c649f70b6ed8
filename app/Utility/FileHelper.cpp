// The scrambled container, the text decoding rules and whole-file reads.
#include "app/Utility/FileHelper.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "app/Debug/Dbg.h"
#include "app/Utility/ScrambleKey.h"
#include "app/Utility/TextCodec.h"

namespace app {
namespace {

// Scrambles and unscrambles stored content and turns it into UTF-8 text. A container holds two
// mark bytes, a version byte, a 4-byte check from version 4 on, one extra XOR byte in version 5,
// then the body XORed with a repeating key. Table text goes from the file through CopyTo, which
// hands on unmarked bytes as they are, to a decoder chosen by the leading bytes. CopyTo and
// CopyFrom must agree on header length, key position and check, so a change in one needs its
// counterpart in the other.
constexpr uint8_t kMark0 = 0x50;  // 'P'
constexpr uint8_t kMark1 = 0x4B;  // 'K'

bool HasMark(std::span<const uint8_t> b) { return b.size() >= 2 && b[0] == kMark0 && b[1] == kMark1; }

// Rotates the check left by 8 bits and XORs the byte into the low end, so the order of the bytes
// counts: 0x12345678 with 0xFF becomes 0x34567812, then 0x345678ED.
uint32_t Roll(uint32_t check, uint8_t c) { return ((check << 8) | (check >> 24)) ^ c; }

// The starting point in the key depends on n, the body length without the header, so both
// directions must pass the same n.
uint8_t KeyAt(size_t n, size_t i) { return ScrambleKey[(n + i) % kScrambleKeyLength]; }

size_t HeaderLength(int ver) { return ver == 5 ? 8 : ver == 4 ? 7 : 3; }

std::string Decode(std::span<const uint8_t> bytes, const char* encoding, size_t errorUnit) {
    std::string error;
    std::optional<std::string> text = ConvertToUtf8(bytes, encoding, errorUnit, error);
    if (!text) {
        Dbg::LogError(error);
        return "";
    }
    return std::move(*text);
}

bool StartsWithUtf8Mark(std::string_view s) { return s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF"; }

}  // namespace

FileHelper::Bytes FileHelper::CopyTo(std::span<const uint8_t> buffer) {
    // A buffer of just "PK" comes back unchanged, since it has no version byte to read.
    if (buffer.size() <= 2 || !HasMark(buffer)) return Bytes(buffer.begin(), buffer.end());
    const int ver = buffer[2];
    const size_t h = HeaderLength(ver);
    if (buffer.size() < h) return {};
    const uint8_t x = ver == 5 ? buffer[7] : 0;
    if (ver >= 4) {
        // From version 6 on the header is 3 bytes, yet a check is still read at bytes 3 to 6.
        if (buffer.size() < 7) return {};
        uint32_t check = ScrambleCheckSeed;
        // The check covers the scrambled body, so a mismatch is found before anything is
        // unscrambled.
        for (size_t k = h; k < buffer.size(); ++k) check = Roll(check, buffer[k]);
        const uint32_t stored = static_cast<uint32_t>(buffer[3]) | (static_cast<uint32_t>(buffer[4]) << 8) |
                                (static_cast<uint32_t>(buffer[5]) << 16) | (static_cast<uint32_t>(buffer[6]) << 24);
        if (check != stored) return {};
    }
    const size_t n = buffer.size() - h;
    Bytes plain(n);
    // XOR undoes itself: with x 0x0F and a key byte of 0x30, plain 0x41 is stored as 0x7E, and
    // 0x7E gives 0x41 again here.
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<uint8_t>(x ^ buffer[h + i] ^ KeyAt(n, i));
    return plain;
}

std::optional<FileHelper::Bytes> FileHelper::CopyFrom(std::span<const uint8_t> buffer, int ver) {
    std::random_device device;
    return CopyFrom(buffer, ver, [&device] { return static_cast<uint8_t>(device() & 0xFFu); });
}

std::optional<FileHelper::Bytes> FileHelper::CopyFrom(std::span<const uint8_t> buffer, int ver,
                                                      const ScrambleDraw& draw) {
    // The version is tested before the mark, so an unsupported version gives nullopt even for a
    // buffer that is already scrambled.
    if (ver < 3 || ver > 5) return std::nullopt;
    if (buffer.size() >= 3 && HasMark(buffer)) return Bytes(buffer.begin(), buffer.end());
    // For versions 3 and 4 draw is not called, and x = 0 drops out of the XOR below.
    const uint8_t x = ver == 5 ? draw() : 0;
    const size_t h = HeaderLength(ver);
    const size_t n = buffer.size();
    Bytes out(h + n, 0);
    out[0] = kMark0;
    out[1] = kMark1;
    out[2] = static_cast<uint8_t>(ver);
    uint32_t check = ScrambleCheckSeed;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<uint8_t>(x ^ buffer[i] ^ KeyAt(n, i));
        out[h + i] = c;
        check = Roll(check, c);
    }
    if (ver >= 4) {
        // Low byte first, as CopyTo reads it: a check of 0x11223344 is written as 44 33 22 11.
        for (int k = 0; k < 4; ++k) out[3 + k] = static_cast<uint8_t>(check >> (8 * k));
    }
    if (ver == 5) out[7] = x;
    return out;
}

std::string FileHelper::ComputeHash(std::string_view str) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(str.data(), str.size(), digest, &length, EVP_md5(), nullptr) != 1 || length < 12) return "";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 4; i < 12; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

std::string FileHelper::DecodeText(std::span<const uint8_t> bytes) {
    const Bytes plain = CopyTo(bytes);
    std::string text;
    if (plain.size() >= 2 && plain[0] == 0xFF && plain[1] == 0xFE) {
        // The FF FE mark is converted along with the text and arrives as EF BB BF, which is why
        // the mark is removed after decoding.
        text = Decode(plain, "UTF-16LE", 2);
    } else if (plain.size() >= 3 && plain[0] == 0xEF && plain[1] == 0xBB && plain[2] == 0xBF) {
        text = SanitizeUtf8(plain);
    } else {
        text = Decode(plain, "CP936", 1);
    }
    if (StartsWithUtf8Mark(text)) text.erase(0, 3);
    return text;
}

std::string FileHelper::DecodeUTF8CopyTo(std::span<const uint8_t> bytes) {
    const Bytes plain = CopyTo(bytes);
    std::span<const uint8_t> body(plain);
    if (plain.size() > 2 && plain[0] == 0xEF && plain[1] == 0xBB && plain[2] == 0xBF) body = body.subspan(3);
    return SanitizeUtf8(body);
}

std::string FileHelper::DecodeUTF8(std::span<const uint8_t> bytes) { return SanitizeUtf8(bytes); }

std::optional<FileHelper::Bytes> FileHelper::GetBytesFromFile(const std::string& fileName) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) {
        Dbg::LogError("GetBytesFromFile Error:" + fileName + ": " + std::strerror(errno));
        return std::nullopt;
    }
    Bytes data;
    uint8_t chunk[65536];
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, file);
        data.insert(data.end(), chunk, chunk + n);
        // A short read means end of file or an error, told apart by ferror below. A file of
        // exactly 65536 bytes needs a second read, which returns 0.
        if (n < sizeof chunk) break;
    }
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may overwrite errno.
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        Dbg::LogError("GetBytesFromFile Error:" + fileName + ": " + std::strerror(readErrno));
        return std::nullopt;
    }
    return data;
}

std::string FileHelper::GetTableTextFromFile(const std::string& fileName) {
    std::optional<Bytes> bytes = GetBytesFromFile(fileName);
    if (!bytes) return "";
    return DecodeText(*bytes);
}

}  // namespace app
