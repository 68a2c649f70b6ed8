// UTF-8 checking and iconv conversion with replacement characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Utility/TextCodec.h"

namespace app {
namespace {

std::vector<uint8_t> B(std::string_view s) { return {s.begin(), s.end()}; }

// The replacement character U+FFFD as its three UTF-8 bytes.
constexpr const char* R = "\xEF\xBF\xBD";

TEST(TextCodec, SanitizeUtf8ReplacesEachBadSequence) {
    // A byte that cannot belong to a valid sequence costs one replacement of its own, so ED A0 80
    // gives three. A correct beginning that is cut short counts as one: E2 82 gives a single
    // replacement, and the letter after it is kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xE5\x90\x8D\xF0\x9F\x98\x80", "\xE5\x90\x8D\xF0\x9F\x98\x80"},  // valid 3- and 4-byte
        {"\xC0\x80", std::string(R) + R},                                   // overlong
        {"\xED\xA0\x80", std::string(R) + R + R},                           // surrogate
        {"\xE2\x82" "a", std::string(R) + "a"},                             // cut, then ASCII
        {"\xF4\x90\x80\x80", std::string(R) + R + R + R},                   // above U+10FFFF
        {"\x80x", std::string(R) + "x"},
        {"a\xF0\x9F\x98", std::string("a") + R},                            // cut at the end
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(SanitizeUtf8(B(in)), out) << in;
}

TEST(TextCodec, ConvertsAndReportsAnUnknownEncoding) {
    std::string error;
    // The literal is split before the letter because a hex escape takes in every hex digit that
    // follows, and "a" is one.
    auto gbk = ConvertToUtf8(B("\xC3\xFB" "a"), "CP936", 1, error);
    ASSERT_TRUE(gbk.has_value());
    EXPECT_EQ(*gbk, "\xE5\x90\x8D" "a");
    auto none = ConvertToUtf8(B("x"), "NO-SUCH-ENCODING", 1, error);
    EXPECT_FALSE(none.has_value());
    EXPECT_NE(error.find("NO-SUCH-ENCODING"), std::string::npos);
}

TEST(TextCodec, LongInputCrossesTheConversionBuffer) {
    std::vector<uint8_t> gbk;
    // 5000 characters of two bytes each make 10000 bytes of input; each becomes three bytes of
    // UTF-8, hence 15000.
    for (int i = 0; i < 5000; ++i) gbk.insert(gbk.end(), {0xBB, 0xF0});
    std::string error;
    auto text = ConvertToUtf8(gbk, "CP936", 1, error);
    ASSERT_TRUE(text.has_value());
    ASSERT_EQ(text->size(), 15000u);
    // The last character begins at 15000 - 3 = 14997, so the end is shown to be whole.
    EXPECT_EQ(text->substr(14997), "\xE7\x81\xAB");
}

}  // namespace
}  // namespace app
