/*
 * Pins the byte layout that BufferWriter gives to records described by the REFLECT macros, and
 * checks that BufferReader turns the bytes back into equal values. The bytes carry no field names
 * or type marks, so writer and reader must agree on the fields and their order, with base fields
 * first. The later tests cover null fields, types sent as JSON, cut input, oversized strings and
 * deep nesting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Common/Base/BufferReader.h"
#include "app/Common/Base/BufferWriter.h"
#include "platform/engine/EngineLog.h"
#include "platform/reflect/Reflect.h"

using app::BufferReader;
using app::BufferWriter;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using Bytes = std::vector<uint8_t>;

namespace {

struct Point {
    int16_t x = 0;
    int16_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    REFLECT_RECORD(Point, x, y)
};

struct Named {
    int32_t id = 0;
    std::string name;
    friend bool operator==(const Named&, const Named&) = default;
    REFLECT_RECORD(Named, id, name)
};

// Combines the field kinds that are encoded differently: a base record, a single byte, counted
// lists, a byte blob, nested records and a dictionary. The macro names the base and the fields, so
// a field missing from its list would be unknown to the serializer.
struct Unit : Named {
    uint8_t level = 0;
    std::vector<int16_t> values;
    platform::reflect::List<std::string> tags;
    Bytes blob;
    Point at;
    std::vector<Point> path;
    platform::reflect::Dictionary<std::string, int32_t> counts;
    friend bool operator==(const Unit&, const Unit&) = default;
    REFLECT_DERIVED(Unit, Named, level, values, tags, blob, at, path, counts)
};

// Holds four fields that can be null, followed by a plain byte. If a null field wrote too few or
// too many bytes, that last byte would end up in the wrong place.
struct Nullables {
    std::optional<std::string> text;
    std::optional<std::vector<int32_t>> numbers;
    std::optional<platform::reflect::List<int32_t>> list;
    std::shared_ptr<Point> point;
    uint8_t last = 0;
    REFLECT_RECORD(Nullables, text, numbers, list, point, last)
};

// The second macro makes the whole record travel as one JSON string instead of field by field.
struct Settings {
    int32_t volume = 0;
    std::string lang;
    friend bool operator==(const Settings&, const Settings&) = default;
    REFLECT_RECORD(Settings, volume, lang)
    REFLECT_JSON_OBJECT(Settings)
};

struct Empty {
    REFLECT_RECORD(Empty)
};

// Contains itself, so each nesting level costs only a two-byte count.
struct Node {
    std::vector<Node> children;
    REFLECT_RECORD(Node, children)
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The bytes are
// copied out since the writer ends with the call.
template <typename T>
Bytes Serialize(const T& value) {
    BufferWriter w;
    EXPECT_TRUE(w.WriteObject(value).Ok());
    return Bytes(w.WrittenBytes().begin(), w.WrittenBytes().end());
}

}  // namespace

TEST(XSerializerRecords, BaseFieldsFirstThenDeclarationOrder) {
    Unit u;
    u.id = 7;
    u.name = "ab";
    u.level = 3;
    u.values = {-1};
    u.tags = platform::reflect::List<std::string>(std::vector<std::string>{"t"});
    u.blob = {9};
    u.at = {1, 2};
    u.counts.Set("k", 5);
    // Numbers are stored low byte first, so -1 as int16_t is 0xFF, 0xFF. Strings, lists and
    // dictionaries start with a two-byte count, but the byte blob has a four-byte length. The
    // empty path takes just its count, and the whole record takes 38 bytes.
    const Bytes expected = {7, 0, 0, 0,                 // id
                            2, 0, 'a', 'b',             // name
                            3,                          // level
                            1, 0, 0xFF, 0xFF,           // values
                            1, 0, 1, 0, 't',            // tags
                            1, 0, 0, 0, 9,              // blob
                            1, 0, 2, 0,                 // at
                            0, 0,                       // path
                            1, 0, 1, 0, 'k', 5, 0, 0, 0};  // counts
    EXPECT_EQ(Serialize(u), expected);

    BufferReader r(expected);
    auto back = r.Read<Unit>();
    ASSERT_TRUE(back.Ok()) << back.Error();
    EXPECT_EQ(back.Value(), u);
    EXPECT_EQ(r.available(), 0);
}

TEST(XSerializerRecords, NestedRecordsRoundTrip) {
    Unit u;
    u.name = "世界";
    u.path = {{1, 2}, {3, 4}};
    // "b" is added before "a", so a dictionary that sorted its keys on the way would fail the last
    // check.
    u.counts.Set("b", 2);
    u.counts.Set("a", 1);
    std::vector<Unit> units{u, Unit{}};
    BufferReader r(Serialize(units));
    auto back = r.Read<std::vector<Unit>>();
    ASSERT_TRUE(back.Ok()) << back.Error();
    EXPECT_EQ(back.Value(), units);
    EXPECT_EQ(back.Value()[0].counts.begin()->first, "b");  // enumeration order kept
}

// Null does not survive a round trip. A null array becomes one zero element, six bytes in all, and
// reads back as {0}, while a null string reads back as an empty one. Each null field logs one
// warning with its type and name.
TEST(XSerializerRecords, NullFieldsAreWrittenAsDefaultsWithAWarning) {
    LogCapture cap;
    Nullables n;
    n.last = 0xAA;
    const Bytes expected = {0, 0,              // text: the empty string
                            1, 0, 0, 0, 0, 0,  // numbers: a one-element array
                            0, 0,              // list: an empty list
                            0, 0, 0, 0,        // point: a default record
                            0xAA};
    EXPECT_EQ(Serialize(n), expected);
    const auto warnings = cap.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_EQ(warnings[0], "netSerializer write std::string text null obj");
    EXPECT_EQ(warnings[1], "netSerializer write std::vector<int32_t> numbers null obj");

    BufferReader r(expected);
    auto back = r.Read<Nullables>();
    ASSERT_TRUE(back.Ok()) << back.Error();
    EXPECT_EQ(back.Value().text, std::string());
    EXPECT_EQ(back.Value().numbers, (std::vector<int32_t>{0}));
    ASSERT_TRUE(back.Value().point);
    EXPECT_EQ(*back.Value().point, Point{});
    EXPECT_EQ(back.Value().last, 0xAA);
}

TEST(XSerializerRecords, MarkedTypeTravelsAsJsonText) {
    Settings s{3, "en"};
    const std::string json = R"({"volume":3,"lang":"en"})";
    // The JSON text has 24 characters, so the prefix is 24, 0. Writing the length as one byte and
    // a fixed zero works only for texts shorter than 256.
    Bytes expected{static_cast<uint8_t>(json.size()), 0};
    expected.insert(expected.end(), json.begin(), json.end());
    EXPECT_EQ(Serialize(s), expected);
    BufferReader r(expected);
    EXPECT_EQ(r.Read<Settings>().Value(), s);
}

TEST(XSerializerRecords, FillingAnExistingObject) {
    Unit u;
    u.id = 1;
    u.name = "n";
    u.level = 9;
    const Bytes bytes = Serialize(Named{5, "x"});
    BufferReader r(bytes);
    // Reads into the Named part of a Unit, so id and name change while level keeps its 9.
    ASSERT_TRUE(r.Read<Named>(u).Ok());
    EXPECT_EQ(u.id, 5);
    EXPECT_EQ(u.name, "x");
    EXPECT_EQ(u.level, 9);

    Unit copy = u;
    BufferReader p(bytes);
    int32_t after = 0;
    ASSERT_TRUE(p.Peek<Named>(copy, after).Ok());
    // The record takes 4 bytes for id, 2 for the string length and 1 for "x", so a read would end
    // at 7. Peek reports that position but leaves the reader at 0.
    EXPECT_EQ(after, 7);
    EXPECT_EQ(p.readPosition().Value(), 0);

    std::vector<int32_t> list;
    // Only the error is of interest: filling an existing vector this way is refused by its type.
    EXPECT_EQ(p.Read(list).Error(), app::SerializerErrors::TypeError);
}

TEST(XSerializerRecords, CutRecordsFailAndEmptyRecordsTakeNoBytes) {
    Bytes bytes = Serialize(Named{5, "x"});
    // The four bytes of id are complete, so the failure comes from the missing length of the name.
    bytes.resize(4);  // cut before the name
    BufferReader r(bytes);
    EXPECT_EQ(r.Read<Named>().Error(), app::SerializerErrors::IndexOverflow);

    EXPECT_TRUE(Serialize(Empty{}).empty());
    // The count 0xFF, 0xFF asks for 65535 elements that take no bytes. A reader that rejected
    // counts larger than the bytes left would wrongly fail here.
    BufferReader many(Bytes{0xFF, 0xFF});
    auto empties = many.Read<std::vector<Empty>>();
    ASSERT_TRUE(empties.Ok());
    EXPECT_EQ(empties.Value().size(), 65535u);
}

// A string of 65536 bytes exceeds the two-byte length. The error has to name the field, and the
// writer must end up empty although id comes before the name, so a failed record leaves no partial
// bytes.
TEST(XSerializerRecords, OversizedFieldNamesTheField) {
    LogCapture cap;
    Named n{1, std::string(65536, 'z')};
    BufferWriter w;
    auto s = w.WriteObject(n);
    ASSERT_FALSE(s.Ok());
    EXPECT_NE(s.Error().find("name"), std::string::npos) << s.Error();
    EXPECT_EQ(w.available(), 0);
    ASSERT_EQ(cap.Count(LogLevel::Error), 1u);
}

// Each pair 1, 0 opens one more level, 100000 in all. The input also ends too early, so the test
// looks for "nested" in the message to be sure that the depth limit stopped the read.
TEST(XSerializerRecords, DeepNestingFailsInsteadOfExhaustingTheStack) {
    Bytes deep;
    for (int i = 0; i < 100000; ++i) {
        deep.push_back(1);
        deep.push_back(0);
    }
    BufferReader r(deep);
    auto node = r.Read<Node>();
    ASSERT_FALSE(node.Ok());
    EXPECT_NE(node.Error().find("nested"), std::string::npos);

    // Three counts: the root has one child, that child has one child, and the innermost has none.
    // This small depth must still be accepted and must serialize back to the same six bytes.
    Bytes shallow = {1, 0, 1, 0, 0, 0};
    BufferReader s(shallow);
    auto ok = s.Read<Node>();
    ASSERT_TRUE(ok.Ok()) << ok.Error();
    ASSERT_EQ(ok.Value().children.size(), 1u);
    EXPECT_EQ(ok.Value().children[0].children.size(), 1u);
    EXPECT_EQ(Serialize(ok.Value()), shallow);
}
