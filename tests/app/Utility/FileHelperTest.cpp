// The scrambled container and the text decoding rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Utility/FileHelper.h"
#include "app/Utility/ScrambleKey.h"
#include "app/Utility/TextCodec.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using Bytes = FileHelper::Bytes;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

// A literal is measured up to its first zero byte, so data with zeros inside, such as the UTF-16
// text below, has to be given as a byte list.
Bytes B(std::string_view s) { return {s.begin(), s.end()}; }
std::string S(const Bytes& b) { return {b.begin(), b.end()}; }

Bytes Pattern(size_t size) {
    Bytes data(size);
    // 7 is odd, so any 256 consecutive bytes take every value once; i = 36 gives 255 and i = 37
    // wraps to 6.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    return data;
}

FileHelper::ScrambleDraw Fixed(uint8_t x) {
    return [x] { return x; };
}

// A refused version fails the test and yields an empty buffer. The payload must not be "PK" plus
// at least one more byte, since CopyFrom hands such a buffer back without adding a header.
Bytes Scramble(const Bytes& plain, int ver, uint8_t x = 0x5C) {
    std::optional<Bytes> out = FileHelper::CopyFrom(plain, ver, Fixed(x));
    EXPECT_TRUE(out.has_value());
    return out.value_or(Bytes{});
}

TEST(FileHelperScramble, RoundTripsEveryVersionAndSize) {
    // The two-byte "PK" is too short to count as marked, so it still gets a header. The last two
    // sizes follow the key length: exactly one key, and two keys with 77 bytes left over.
    const std::vector<Bytes> payloads = {{}, B("a"), B("PK"), B("Id\tName\n1\tFire\n"), Pattern(kScrambleKeyLength),
                                         Pattern(kScrambleKeyLength * 2 + 77)};
    for (int ver : {3, 4, 5}) {
        for (const Bytes& plain : payloads) {
            Bytes stored = Scramble(plain, ver);
            // Header length: "PK" and the version byte make 3, version 4 adds four bytes for the
            // check, and version 5 adds the drawn byte at index 7, which makes 8.
            const size_t h = ver == 5 ? 8 : ver == 4 ? 7 : 3;
            ASSERT_EQ(stored.size(), plain.size() + h);
            EXPECT_EQ(stored[0], 'P');
            EXPECT_EQ(stored[1], 'K');
            EXPECT_EQ(stored[2], ver);
            EXPECT_EQ(FileHelper::CopyTo(stored), plain) << "version " << ver << " size " << plain.size();
        }
    }
}

TEST(FileHelperScramble, OneChangedByteFailsTheCheckedVersionsOnly) {
    const Bytes plain = Pattern(3000);
    for (int ver : {3, 4, 5}) {
        Bytes stored = Scramble(plain, ver);
        const size_t h = ver == 5 ? 8 : ver == 4 ? 7 : 3;
        // Counting from behind the header hits payload byte 1234 in each version: index 1237 for
        // version 3, 1241 for version 4, 1242 for version 5.
        stored[h + 1234] ^= 0x01;
        Bytes back = FileHelper::CopyTo(stored);
        // Version 3 carries no check, so the damage comes back as data, wrong in that one byte and
        // in no other.
        if (ver == 3) {
            ASSERT_EQ(back.size(), plain.size());
            for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(back[i] != plain[i], i == 1234) << i;
        } else {
            EXPECT_TRUE(back.empty()) << "version " << ver;
        }
    }
    Bytes stored = Scramble(plain, 4);
    stored[5] ^= 0x80;  // the stored check itself
    EXPECT_TRUE(FileHelper::CopyTo(stored).empty());
}

TEST(FileHelperScramble, CopyToEdgeCases) {
    struct Case {
        Bytes In;
        Bytes Out;
    };
    // Buffers without the mark or under three bytes come back unchanged; a marked one that is cut
    // short or has no payload gives an empty result. The version 5 row has its full 8 header bytes
    // and nothing behind them.
    const std::vector<Case> cases = {
        {B(""), B("")},
        {B("P"), B("P")},
        {B("PK"), B("PK")},                   // too short to be a container
        {B("PK\x03"), B("")},                 // empty version 3 payload
        {B("plain text"), B("plain text")},   // no mark
        {B("PK\x04\x01\x02\x03"), B("")},     // shorter than the version 4 header
        {B("PK\x05\x01\x02\x03\x04\x05"), B("")},
        {B("PK\x06\x01\x02"), B("")},         // version 6 or more, fewer than 7 bytes
        {B("PK\x09\x01"), B("")},
    };
    // The input sizes all differ, so the printed size is enough to find the failing row.
    for (const Case& c : cases) EXPECT_EQ(FileHelper::CopyTo(c.In), c.Out) << S(c.In).size();
}

TEST(FileHelperScramble, CopyFromRefusesUnknownVersionsAndKeepsMarkedBuffers) {
    EXPECT_FALSE(FileHelper::CopyFrom(B("abc"), 2).has_value());
    EXPECT_FALSE(FileHelper::CopyFrom(B("abc"), 6).has_value());
    // A plain file that begins with "PK" is taken for a scrambled one.
    EXPECT_EQ(FileHelper::CopyFrom(B("PKG list"), 4), B("PKG list"));
    // The mark already present wins over the requested version: the buffer stays as it is although
    // 5 is asked for.
    EXPECT_EQ(FileHelper::CopyFrom(B("PK\x03"), 5), B("PK\x03"));
}

TEST(FileHelperScramble, VersionFiveDependsOnlyOnItsDrawnByte) {
    const Bytes plain = Pattern(500);
    EXPECT_EQ(Scramble(plain, 5, 0x21), Scramble(plain, 5, 0x21));
    Bytes a = Scramble(plain, 5, 0x21);
    Bytes b = Scramble(plain, 5, 0xA7);
    EXPECT_EQ(a[7], 0x21);
    EXPECT_EQ(b[7], 0xA7);
    // The drawn byte enters every payload byte by XOR, so two draws differ by one constant mask,
    // here 0x21 ^ 0xA7 = 0x86.
    for (size_t i = 8; i < a.size(); ++i) EXPECT_EQ(a[i] ^ b[i], 0x21 ^ 0xA7);
    EXPECT_EQ(FileHelper::CopyTo(a), FileHelper::CopyTo(b));
    // The unseeded form draws its own byte and still round-trips.
    EXPECT_EQ(FileHelper::CopyTo(FileHelper::CopyFrom(plain, 5).value()), plain);
}

TEST(FileHelperHash, BytesFourToElevenOfTheDigestInUpperCase) {
    // Eight of the sixteen MD5 bytes become sixteen hex digits; for "abc" the leading 90015098 and
    // the trailing 28E17F72 are dropped.
    EXPECT_EQ(FileHelper::ComputeHash("abc"), "3CD24FB0D6963F7D");
    EXPECT_EQ(FileHelper::ComputeHash(""), "8F00B204E9800998");
}

// "Id\t名字\n1\t火焰\n" in the four stored forms of a table.
const std::string kText = "Id\t\xE5\x90\x8D\xE5\xAD\x97\n1\t\xE7\x81\xAB\xE7\x84\xB0\n";
// The low byte comes first after the FF FE mark: 0x0D, 0x54 is U+540D, which kText spells as E5 90
// 8D.
const Bytes kUtf16 = {0xFF, 0xFE, 'I', 0, 'd', 0, '\t', 0, 0x0D, 0x54, 0x57, 0x5B, '\n', 0,
                      '1', 0, '\t', 0, 0x6B, 0x70, 0x30, 0x71, '\n', 0};
// GBK has no mark of its own; DecodeText falls back to it when it finds neither Unicode mark.
const Bytes kGbk = {'I', 'd', '\t', 0xC3, 0xFB, 0xD7, 0xD6, '\n', '1', '\t', 0xBB, 0xF0, 0xD1, 0xE6, '\n'};

TEST(FileHelperDecode, EveryStoredFormGivesTheSameText) {
    // For the scrambled forms the container is opened first, and the encoding is then chosen from
    // the mark of the payload inside.
    const std::vector<Bytes> forms = {kUtf16, B("\xEF\xBB\xBF" + kText), kGbk, Scramble(kGbk, 4),
                                      Scramble(kUtf16, 5), Scramble(B("\xEF\xBB\xBF" + kText), 3)};
    for (const Bytes& form : forms) EXPECT_EQ(FileHelper::DecodeText(form), kText);
    EXPECT_EQ(FileHelper::DecodeText(B("Id\tName\n1\tFire\n")), "Id\tName\n1\tFire\n");
}

TEST(FileHelperDecode, MarksAloneAndBadInput) {
    struct Case {
        Bytes In;
        std::string Out;
    };
    // Some expected literals are split in two because a following 'a' or 'b' is a hex digit and
    // would be taken into the \xBD escape.
    const std::vector<Case> cases = {
        {{}, ""},
        {{0xFF, 0xFE}, ""},                        // the mark is dropped after conversion
        {{0xEF, 0xBB, 0xBF}, ""},
        {{0xEF, 0xBB}, "\xE9\x94\x98"},            // two bytes are read as GBK
        {{'a', 0x81}, "a\xEF\xBF\xBD"},            // GBK cut in its last character
        {{'a', 0xFF, 'b'}, "a\xEF\xBF\xBD" "b"},   // no GBK byte
        {{0xFF, 0xFE, 'a', 0, 'b'}, "a\xEF\xBF\xBD"},              // odd UTF-16 length
        {{0xFF, 0xFE, 0x00, 0xD8, 'a', 0}, "\xEF\xBF\xBD" "a"},    // lone surrogate
        {{0xEF, 0xBB, 0xBF, 'a', 0xC0, 0x80}, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileHelper::DecodeText(c.In), c.Out) << c.In.size();
    Bytes damaged = Scramble(kGbk, 4);
    // This hits the payload, so the version 4 check fails and the caller gets empty text instead
    // of wrong characters.
    damaged.back() ^= 1;
    EXPECT_EQ(FileHelper::DecodeText(damaged), "");
}

TEST(FileHelperDecode, UnmarkedUtf8IsReadAsGbkAndStaysValid) {
    std::string text = FileHelper::DecodeText(B(kText));
    EXPECT_NE(text, kText);
    // Sanitising leaves valid UTF-8 alone, so equality shows that the misread text is still well
    // formed.
    EXPECT_EQ(SanitizeUtf8(B(text)), text);
    EXPECT_EQ(text.substr(0, 3), "Id\t");
}

TEST(FileHelperDecode, Utf8Readers) {
    EXPECT_EQ(FileHelper::DecodeUTF8CopyTo(B("\xEF\xBB\xBF{\"a\":1}")), "{\"a\":1}");
    EXPECT_EQ(FileHelper::DecodeUTF8CopyTo(B("\xEF\xBB\xBF")), "");
    EXPECT_EQ(FileHelper::DecodeUTF8CopyTo(B("\xEF\xBB")), "\xEF\xBF\xBD");  // kept, and cut
    // Unlike DecodeText, this reader takes unmarked bytes as UTF-8, so the Chinese characters
    // survive.
    EXPECT_EQ(FileHelper::DecodeUTF8CopyTo(B(kText)), kText);
    EXPECT_EQ(FileHelper::DecodeUTF8CopyTo(Scramble(B("\xEF\xBB\xBF" + kText), 5)), kText);
    EXPECT_EQ(FileHelper::DecodeUTF8CopyTo(B("a\xFF")), "a\xEF\xBF\xBD");
    EXPECT_EQ(FileHelper::DecodeUTF8(B("\xEF\xBB\xBFx")), "\xEF\xBB\xBFx");
    Bytes stored = Scramble(B("x"), 3);
    EXPECT_EQ(FileHelper::DecodeUTF8(stored), SanitizeUtf8(stored));  // no unscrambling
}

TEST(FileHelperFiles, WholeFilesAndTheirErrors) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("filehelper_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "t.tab").string();
    {
        // Binary mode stops newline translation, and the end of the block closes the stream, so
        // the bytes are on file before they are read back.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(kGbk.data()), static_cast<std::streamsize>(kGbk.size()));
    }
    EXPECT_EQ(FileHelper::GetBytesFromFile(file), kGbk);
    EXPECT_EQ(FileHelper::GetTableTextFromFile(file), kText);

    LogCapture cap;
    for (const std::string& bad : {(dir / "missing.tab").string(), dir.string()}) {
        cap.Clear();
        EXPECT_FALSE(FileHelper::GetBytesFromFile(bad).has_value());
        EXPECT_EQ(FileHelper::GetTableTextFromFile(bad), "");
        auto errors = cap.Texts(LogLevel::Error);
        // Each of the two calls logs one error for the path; without the Clear above, the second
        // path would count four.
        ASSERT_EQ(errors.size(), 2u);
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(errors[0].rfind("GetBytesFromFile Error:" + bad, 0), 0u) << errors[0];
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace app
