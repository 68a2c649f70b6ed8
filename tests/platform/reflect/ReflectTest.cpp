/*
 * Tests compile-time reflection on a few sample types: listing, finding and visiting fields,
 * reading markers, naming and parsing enums, and mapping records to and from JSON. The macros
 * inside each type supply the field tables that the tests then query by name or index. Everything
 * gathers many field kinds in one derived record, so the same type serves the listing, lookup and
 * JSON tests.
 */
#include "platform/reflect/JsonMapping.h"
#include "platform/reflect/Reflect.h"

#include <gtest/gtest.h>

namespace reflect_test {

using namespace platform::reflect;

// Colour takes consecutive values from 0, while Rank leaves a gap between 0 and 100 to test a
// value that has no name.
REFLECT_ENUM(Colour, Red, Green, Blue)
REFLECT_ENUM_VALUES(Rank, (Low, 0), (High, 100))

struct Inner {
    int32_t a = 0;
    std::vector<int32_t> b;
    REFLECT_RECORD(Inner, a, b)
};

struct Base {
    int32_t id = 0;
    virtual ~Base() = default;
    REFLECT_RECORD(Base, id)
};

// The macro lists the 14 fields declared here and names Base, whose id comes before them. A field
// added to the struct must be added to the macro and to the expected names and count below.
struct Everything : Base {
    bool flag = false;
    int8_t tiny = 0;
    uint64_t huge = 0;
    float f = 0;
    double d = 0;
    char16_t ch = u'x';
    Colour colour = Colour::Red;
    Rank rank = Rank::Low;
    std::string text;
    std::vector<int32_t> array;
    List<std::string> list;
    Dictionary<std::string, int32_t> dict;
    Inner inner;
    Json json;
    REFLECT_DERIVED(Everything, Base, flag, tiny, huge, f, d, ch, colour, rank, text, array, list, dict, inner, json)
};

// Carries both kinds of marker: one on the type and one on payload. The field x stays unmarked for
// contrast.
struct Marked {
    REFLECT_JSON_OBJECT(Marked)
    int32_t x = 0;
    Inner payload;
    REFLECT_JSON_FIELDS(payload)
    REFLECT_RECORD(Marked, x, payload)
};

// Adds no fields or markers, so it shows that a base's type marker is not inherited.
struct MarkedChild : Marked {
    REFLECT_DERIVED(MarkedChild, Marked)
};

TEST(Reflect, FieldsInDeclarationOrderBaseFirst) {
    std::vector<std::string> names;
    for (const FieldEntry& e : FieldEntries<Everything>()) names.emplace_back(e.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"id", "flag", "tiny", "huge", "f", "d", "ch", "colour", "rank", "text",
                                               "array", "list", "dict", "inner", "json"}));
    EXPECT_EQ(FieldCount<Everything>, 15u);
}

TEST(Reflect, KindsTellArrayFromListAndRecords) {
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"flag", Kind::Bool},   {"tiny", Kind::Integer}, {"huge", Kind::Integer}, {"f", Kind::Float},
                 {"d", Kind::Double},    {"ch", Kind::Char},      {"colour", Kind::Enum},  {"text", Kind::Text},
                 {"array", Kind::Array}, {"list", Kind::List},    {"dict", Kind::Dictionary},
                 {"inner", Kind::Record}, {"json", Kind::Json}};
    for (const auto& c : cases) {
        const FieldEntry* e = FindField<Everything>(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->FieldKind, c.kind) << c.name;
    }
}

TEST(Reflect, FindFieldIsExactAndVisitSetsByIndex) {
    // Lookup neither folds case nor trims spaces, unlike enum parsing, which does ignore case.
    EXPECT_EQ(FindField<Everything>("Text"), nullptr);
    EXPECT_EQ(FindField<Everything>("text "), nullptr);
    Everything e;
    const FieldEntry* text = FindField<Everything>("text");
    ASSERT_NE(text, nullptr);
    // The generic lambda is compiled for every field type, so the test must be if constexpr: a
    // plain if would try to assign a string to a bool and not compile.
    bool called = VisitField(e, text->Index, [](const auto& field, auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) value = std::string(field.Name);
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(e.text, "text");
    // With 15 fields, index 99 matches none and the visitor is not called.
    EXPECT_FALSE(VisitField(e, 99, [](const auto&, auto&) {}));
}

TEST(Reflect, JsonObjectMarkersAreOwnOnly) {
    EXPECT_TRUE(HasJsonObjectMarker<Marked>());
    EXPECT_FALSE(HasJsonObjectMarker<MarkedChild>());
    EXPECT_FALSE(HasJsonObjectMarker<Inner>());
    EXPECT_TRUE(FindField<Marked>("payload")->JsonObject);
    EXPECT_FALSE(FindField<Marked>("x")->JsonObject);
    // The marker sits on the field, not on its type: Inner has none, so the two flags differ.
    EXPECT_FALSE(FindField<Marked>("payload")->TypeJsonObject);
}

TEST(Reflect, EnumNamesAndParsing) {
    EXPECT_EQ(EnumName(Colour::Blue), "Blue");
    EXPECT_EQ(EnumName(Rank::High), "High");
    EXPECT_EQ(EnumName(static_cast<Rank>(5)), "");
    Colour c = Colour::Red;
    EXPECT_TRUE(ParseEnum("gREEN", c));
    EXPECT_EQ(c, Colour::Green);
    // A number is accepted even when no enumerator has that value, so parsing alone does not prove
    // that a value is named.
    EXPECT_TRUE(ParseEnum("7", c));
    EXPECT_EQ(static_cast<int>(c), 7);
    EXPECT_FALSE(ParseEnum("Purple", c));
    EXPECT_FALSE(ParseEnum("", c));
}

TEST(Reflect, JsonRoundTripByFieldName) {
    Everything e;
    e.id = 3;
    e.flag = true;
    e.tiny = -5;
    e.huge = 1ull << 60;
    e.f = 0.5f;
    e.d = -2.25;
    e.ch = u'\u4e2d';
    e.colour = Colour::Blue;
    e.rank = Rank::High;
    e.text = "abc";
    e.array = {1, 2};
    e.list = List<std::string>{"x", "y"};
    // Set out of alphabetical order, so that the dump below shows insertion order being kept.
    e.dict.Set("b", 2);
    e.dict.Set("a", 1);
    e.inner.a = 9;
    e.inner.b = {7};
    e.json = Json::parse(R"({"k":[1]})");
    Json j = ToJson(e);
    EXPECT_EQ(j.begin().key(), "id");
    EXPECT_EQ(j["ch"], "中");
    EXPECT_EQ(j["dict"].dump(), R"({"b":2,"a":1})");
    Everything back;
    EXPECT_TRUE(FromJson(j, back));
    // Comparing the JSON of the copy checks all the fields at once without needing an equality
    // operator on Everything.
    EXPECT_EQ(ToJson(back), j);
}

TEST(Reflect, JsonMismatchesFailWithoutThrowing) {
    // Each text breaks one rule: 300 exceeds an int8_t, 1 is not a bool, "ab" is two characters,
    // "x" is no integer, 1e300 exceeds a float, 5 is no record and 1.5 is not whole.
    const char* cases[] = {R"({"tiny": 300})", R"({"flag": 1})", R"({"ch": "ab"})", R"({"array": [1, "x"]})",
                           R"({"f": 1e300})", R"({"inner": 5})", R"({"id": 1.5})"};
    for (const char* text : cases) {
        Everything e;
        EXPECT_FALSE(FromJson(Json::parse(text), e)) << text;
    }
    Everything e;
    // The lenient side: 2.0 is whole and so fits an integer, enum names ignore case, and unknown
    // keys are skipped.
    EXPECT_TRUE(FromJson(Json::parse(R"({"id": 2.0, "colour": "green", "unknown": 1})"), e));
    EXPECT_EQ(e.id, 2);
    EXPECT_EQ(e.colour, Colour::Green);
}

}  // namespace reflect_test
