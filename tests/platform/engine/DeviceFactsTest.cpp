/*
 * Checks how a locale string is turned into a language name and how a machine id is turned into a
 * device identifier. Both are plain functions of their argument, so the tests need no set-up.
 */
#include "platform/engine/DeviceFacts.h"

#include <gtest/gtest.h>

namespace platform::engine {
namespace {

TEST(DeviceFacts, LanguageOfLocale) {
    // An encoding after the dot or a modifier after the @ does not change the answer, while the
    // region does for Chinese: CN gives simplified, HK traditional. A language that is not known
    // gives "Unknown", not English.
    const std::pair<const char*, const char*> cases[] = {
        {"", "English"},          {"C", "English"},          {"C.UTF-8", "English"},
        {"POSIX", "English"},     {"de_DE.UTF-8", "German"}, {"fr", "French"},
        {"zh_CN.UTF-8", "ChineseSimplified"},                {"zh_HK", "ChineseTraditional"},
        {"ja_JP@euro", "Japanese"}, {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(DeviceFacts::LanguageOfLocale(locale), language) << locale;
}

TEST(DeviceFacts, IdentifierIsStableAndHidesTheMachineId) {
    const std::string id = DeviceFacts::IdentifierOf("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id, DeviceFacts::IdentifierOf("0123456789abcdef0123456789abcdef"));
    EXPECT_NE(id, "0123456789abcdef0123456789abcdef");
    // Only the last digit differs, f against e, and the identifier must still change. An empty id
    // stays empty, so a missing one can be told from a real one.
    EXPECT_NE(id, DeviceFacts::IdentifierOf("0123456789abcdef0123456789abcdee"));
    EXPECT_EQ(DeviceFacts::IdentifierOf(""), "");
}

}  // namespace
}  // namespace platform::engine
