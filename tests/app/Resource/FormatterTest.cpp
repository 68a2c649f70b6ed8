/*
 * Checks how Formatter turns table text into typed values, through ParseScalar for one value,
 * ToObject for bracketed notation and AssignObject for a field that already holds something.
 * ConvertStatus separates two outcomes: Failed marks text that did not fully convert, while a
 * non-empty Fatal marks a value that could not be stored. The tests reset the status between
 * groups of cases so that a flag from one group cannot leak into the next.
 */
#include "app/Resource/TableT/Formatter.h"

#include <gtest/gtest.h>

namespace {

using app::ConvertStatus;
using app::Formatter;
using platform::reflect::Dictionary;
using platform::reflect::List;

REFLECT_ENUM(Mood, Calm, Angry)

struct Pair {
    int32_t a = 0;
    std::vector<int32_t> b;
    // The non-empty default shows whether a key missing from the text leaves its field alone.
    std::string note = "default";
    REFLECT_RECORD(Pair, a, b, note)
};

template <typename T>
std::optional<T> Convert(std::string_view text, ConvertStatus& status) {
    return Formatter::ToObject<T>(text, status);
}

TEST(Formatter, ScalarCases) {
    // Surrounding white space, even a vertical tab or form feed, is dropped, and one sign is
    // allowed. 2147483648 is one above the int32_t maximum, so it fails instead of wrapping.
    const struct {
        const char* text;
        bool ok;
        int32_t value;
    } ints[] = {{" 5 ", true, 5},      {"+5", true, 5},   {"+-5", false, 0}, {"-7", true, -7},
                {"1.5", false, 0},     {"2147483648", false, 0}, {"", false, 0}, {"5x", false, 0},
                {"\t\v\f12\r\n", true, 12}};
    for (const auto& c : ints) {
        int32_t v = 0;
        EXPECT_EQ(Formatter::ParseScalar(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Commas before the decimal point are skipped without checking group sizes, so "1,5" reads as
    // 15, while a comma after the point fails. 1e39 is rejected because the largest float is about
    // 3.4e38.
    const struct {
        const char* text;
        bool ok;
        float value;
    } floats[] = {{"1.5", true, 1.5f},  {"1,5", true, 15.0f}, {"1,000.25", true, 1000.25f}, {"1.2,5", false, 0},
                  {"inf", false, 0},    {"-Infinity", false, 0}, {"NaN", false, 0},         {"1e39", false, 0},
                  {"+.5", true, 0.5f},  {" -2e3 ", true, -2000.0f}, {"0x10", false, 0}};
    for (const auto& c : floats) {
        float v = 0;
        EXPECT_EQ(Formatter::ParseScalar(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    bool b = false;
    EXPECT_TRUE(Formatter::ParseScalar(" TRUE ", b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(Formatter::ParseScalar("1", b));
    char16_t ch = 0;
    // A char16_t takes exactly one UTF-16 unit and its text is not trimmed: " a" has two, and the
    // emoji needs a surrogate pair.
    EXPECT_TRUE(Formatter::ParseScalar("中", ch));
    EXPECT_EQ(ch, u'中');
    EXPECT_FALSE(Formatter::ParseScalar(" a", ch));
    EXPECT_FALSE(Formatter::ParseScalar("😀", ch));
    Mood m = Mood::Calm;
    EXPECT_TRUE(Formatter::ParseScalar(" angry ", m));
    EXPECT_EQ(m, Mood::Angry);
    // A number is accepted for an enum even when no member has that value.
    EXPECT_TRUE(Formatter::ParseScalar("+7", m));
    EXPECT_EQ(static_cast<int>(m), 7);
}

TEST(Formatter, NotationCases) {
    ConvertStatus s;
    EXPECT_EQ(Convert<std::vector<int32_t>>("[1, 2 ,3]", s), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_FALSE(s.Failed);

    s = {};
    // Conversion stops at the first bad element, which stays in the result as 0, so the 2 after it
    // is lost.
    EXPECT_EQ(Convert<std::vector<int32_t>>("[1,,2]", s), (std::vector<int32_t>{1, 0}));
    EXPECT_TRUE(s.Failed);

    s = {};
    // A backslash before a quote keeps the quote as text; before b or at the end of the text it is
    // itself kept. The last element also shows that a missing closing quote and bracket are
    // tolerated.
    EXPECT_EQ(Convert<std::vector<std::string>>(R"(["a\"b", "a\b", "x\)", s),
              (std::vector<std::string>{"a\"b", "a\\b", "x\\"}));

    s = {};
    // The unknown key c is skipped without a failure, and note, which the text does not mention,
    // keeps its default.
    auto pair = Convert<Pair>("{a = 1, b = [2,3], c = 4}", s);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->a, 1);
    EXPECT_EQ(pair->b, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(pair->note, "default");
    EXPECT_FALSE(s.Failed);

    s = {};
    EXPECT_EQ(Convert<List<int32_t>>("[]", s), List<int32_t>{});
    EXPECT_EQ((Convert<Dictionary<std::string, int32_t>>("{}", s)), (Dictionary<std::string, int32_t>{}));
    EXPECT_EQ(Convert<std::vector<int32_t>>("[1,2] x", s), (std::vector<int32_t>{1, 2}));
    // Only the comma separates elements here, so the space leaves a single element.
    EXPECT_EQ(Convert<std::vector<std::string>>("[1 2]", s), (std::vector<std::string>{"1 2"}));
    EXPECT_EQ(Convert<List<List<int32_t>>>("[[1,2],[3]]", s), (List<List<int32_t>>{{1, 2}, {3}}));
    EXPECT_EQ(Convert<List<List<int32_t>>>("[[1][2]]", s), (List<List<int32_t>>{{1}, {2}}));
    // A plain value where an inner list is expected gives an empty list and does not set Failed.
    EXPECT_EQ(Convert<List<List<int32_t>>>("[1,2]", s), (List<List<int32_t>>{{}, {}}));
    EXPECT_EQ(Convert<List<List<int32_t>>>("[[],[1]]", s), (List<List<int32_t>>{{}, {1}}));
    EXPECT_FALSE(s.Failed);
    EXPECT_TRUE(s.Fatal.empty());

    s = {};
    auto dict = Convert<Dictionary<int32_t, std::string>>("{2 = b, 1 = a, 2 = c}", s);
    ASSERT_TRUE(dict);
    // A repeated key replaces the value but keeps its first position: the order is 2, 1 and key 2
    // holds "c".
    EXPECT_EQ(dict->begin()->first, 2);
    EXPECT_EQ(*dict->Find(2), "c");
    EXPECT_EQ(Convert<std::vector<Mood>>("[angry, 0, , x]", s), (std::vector<Mood>{Mood::Angry, Mood::Calm, Mood::Calm}));
    EXPECT_TRUE(s.Failed);
}

TEST(Formatter, ValuesThatCannotBeStoredAreFatal) {
    // The cases are a list cut off before its element, a key with an empty value, and two keys
    // that differ as text but both convert to 1. A key repeated with the same spelling, as in the
    // test above, is merely replaced.
    const char* cases[] = {"[", "{a=}", "{01 = 1, 1 = 2}"};
    ConvertStatus s;
    Convert<List<int32_t>>(cases[0], s);
    EXPECT_FALSE(s.Fatal.empty()) << cases[0];
    s = {};
    Convert<Dictionary<std::string, int32_t>>(cases[1], s);
    EXPECT_FALSE(s.Fatal.empty()) << cases[1];
    s = {};
    Convert<Dictionary<int32_t, int32_t>>(cases[2], s);
    EXPECT_FALSE(s.Fatal.empty()) << cases[2];
    // Lists of texts store a missing element as empty.
    s = {};
    EXPECT_EQ(Convert<List<std::string>>("[a, [", s), (List<std::string>{"a", ""}));
    EXPECT_TRUE(s.Fatal.empty());
}

TEST(Formatter, DeepNestingReadsAsNoneAndFails) {
    // The parser limits its nesting: 600 levels must end in Failed, while three levels pass
    // without tooDeep.
    std::string deep(600, '[');
    deep += "1";
    deep += std::string(600, ']');
    ConvertStatus s;
    auto value = Convert<List<List<int32_t>>>(deep, s);
    EXPECT_TRUE(s.Failed);
    std::string shallow = "[[[1]]]";
    s = {};
    size_t next = 0;
    bool tooDeep = false;
    Formatter::Format(shallow, 0, next, tooDeep);
    EXPECT_FALSE(tooDeep);
    // next is the position after the parsed value, so equality with the size (7) means that the
    // whole text was consumed.
    EXPECT_EQ(next, shallow.size());
}

TEST(Formatter, FieldFormTakesScalarsWhole) {
    ConvertStatus s;
    // The starting 9 proves that a failed assignment leaves the field as it was.
    int32_t i = 9;
    EXPECT_FALSE(Formatter::AssignObject(i, std::string_view("[5]"), s));
    EXPECT_EQ(i, 9);
    Mood m = Mood::Angry;
    // Empty text is a success that changes nothing, so the enum keeps Angry.
    EXPECT_TRUE(Formatter::AssignObject(m, std::string_view(""), s));
    EXPECT_EQ(m, Mood::Angry);
    std::string text;
    EXPECT_TRUE(Formatter::AssignObject(text, std::string_view(" a,b "), s));
    EXPECT_EQ(text, " a,b ");
    std::vector<int32_t> arr;
    EXPECT_TRUE(Formatter::AssignObject(arr, std::string_view("[4,5]"), s));
    EXPECT_EQ(arr, (std::vector<int32_t>{4, 5}));
}

}  // namespace
