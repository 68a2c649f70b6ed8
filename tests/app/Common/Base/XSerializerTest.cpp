/*
 * Pins the byte form of serialized values and the rules the reader and writer keep at their edges.
 * Typed tests go through two helpers: Serialize turns one value into bytes with a fresh
 * BufferWriter, and RoundTrip feeds those bytes to a BufferReader and insists that nothing is left
 * over. Other tests hand-build the bytes or call the writer directly, to reach short input,
 * oversized counts, growth and out-of-range offsets. Numbers are little-endian; strings and most
 * containers start with a 16-bit count, while byte vectors start with a 32-bit length. Failures
 * come back as statuses with fixed texts, so many checks compare those texts.
 */
#include "app/Common/Base/XSerializer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Common/Base/BufferReader.h"
#include "app/Common/Base/BufferWriter.h"
#include "platform/engine/EngineLog.h"

using app::BufferReader;
using app::BufferWriter;
using app::DateTime;
using app::XSerializer;
namespace Errors = app::SerializerErrors;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using Bytes = std::vector<uint8_t>;

namespace {

// Copies only the written part, not the spare capacity behind it, so the result stays valid after
// the writer is changed or destroyed.
Bytes Written(const BufferWriter& w) { return Bytes(w.WrittenBytes().begin(), w.WrittenBytes().end()); }

template <typename T>
Bytes Serialize(const T& value) {
    BufferWriter w;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in void
    // functions. After a failed write the bytes written so far are still returned.
    EXPECT_TRUE(w.WriteObject(value).Ok());
    return Written(w);
}

template <typename T>
T RoundTrip(const T& value) {
    // Holds both halves to each other: the reader must succeed, report a complete read and have no
    // byte left, so a writer that adds one byte too many fails here even if the value compares
    // equal.
    BufferReader r(Serialize(value));
    auto back = r.Read<T>();
    EXPECT_TRUE(back.Ok()) << back.Error();
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.available(), 0);
    return back.Value();
}

// B has two different bytes, 0x01 and 0x02, so a swapped byte order shows up in the output as 01
// 02 instead of 02 01.
enum class Small : uint16_t { A = 1, B = 0x0102 };

}  // namespace

TEST(XSerializer, WireBytesOfEachKind) {
    EXPECT_EQ(Serialize(std::string("abc")), (Bytes{0x03, 0x00, 0x61, 0x62, 0x63}));
    EXPECT_EQ(Serialize(std::string()), (Bytes{0x00, 0x00}));
    EXPECT_EQ(Serialize(int32_t{1}), (Bytes{0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Serialize(true), (Bytes{0x01}));
    EXPECT_EQ(Serialize(false), (Bytes{0x00}));
    // The count comes first, on 16 bits, then each element in its own width: 02 00 for two items,
    // then 01 00 and 02 00.
    EXPECT_EQ(Serialize(std::vector<uint16_t>{1, 2}), (Bytes{0x02, 0x00, 0x01, 0x00, 0x02, 0x00}));
    // A vector of uint8_t has a four-byte length, unlike the vector above with its two-byte count.
    // Both forms must stay apart, or existing data can't be read back.
    EXPECT_EQ(Serialize(Bytes{}), (Bytes{0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Serialize(Bytes{7, 8}), (Bytes{0x02, 0x00, 0x00, 0x00, 7, 8}));
    EXPECT_EQ(Serialize(int8_t{-1}), (Bytes{0xFF}));
    EXPECT_EQ(Serialize(int16_t{-2}), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(Serialize(uint64_t{0x0102030405060708}), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    // 1.0f is 0x3F800000 in IEEE 754, written low byte first. The double below is
    // 0xC000000000000000, so only its last byte is non-zero.
    EXPECT_EQ(Serialize(1.0f), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(Serialize(-2.0), (Bytes{0, 0, 0, 0, 0, 0, 0x00, 0xC0}));
    EXPECT_EQ(Serialize(u'\u4E2D'), (Bytes{0x2D, 0x4E}));
    EXPECT_EQ(Serialize(Small::B), (Bytes{0x02, 0x01}));
    EXPECT_EQ(Serialize(DateTime{0x10}), (Bytes{0x10, 0, 0, 0, 0, 0, 0, 0}));
    // A vector type of the engine is three bare floats, 12 bytes, with no count in front.
    EXPECT_EQ(Serialize(platform::engine::Vector3(1, 0, 0)), (Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Entries follow the key order of std::map, not the order of the initializer: key 1 with its
    // empty string (count 00 00) comes before key 2 with "x".
    EXPECT_EQ(Serialize(std::map<uint8_t, std::string>{{2, "x"}, {1, ""}}),
              (Bytes{0x02, 0x00, 1, 0x00, 0x00, 2, 0x01, 0x00, 'x'}));
    // The count is in UTF-8 bytes, not characters: this single character takes three bytes, so the
    // count is 3.
    EXPECT_EQ(Serialize(std::string("中")), (Bytes{0x03, 0x00, 0xE4, 0xB8, 0xAD}));
}

TEST(XSerializer, SizeOfIsTheLengthOfTheWrittenFormInUtf8) {
    EXPECT_EQ(XSerializer::encoding, "utf-8");
    EXPECT_EQ(XSerializer::SizeOf(int32_t{7}), 4);
    // Comparing with the real output ties the two together: "h" is one byte and "é" two, so with
    // the count both sides give 5. The list below gives 2 + 3 * 4 = 14.
    EXPECT_EQ(XSerializer::SizeOf(std::string("h\xC3\xA9")), static_cast<int64_t>(Serialize(std::string("h\xC3\xA9")).size()));
    const std::vector<int32_t> list{1, 2, 3};
    EXPECT_EQ(XSerializer::SizeOf(list), static_cast<int64_t>(Serialize(list).size()));
    LogCapture quiet;
    EXPECT_EQ(XSerializer::SizeOf(std::string(70000, 'x')), -1);  // past the 16-bit count
}

TEST(XSerializer, EveryKindRoundTrips) {
    EXPECT_EQ(RoundTrip(std::string("héllo 世界")), "héllo 世界");
    EXPECT_EQ(RoundTrip(int64_t{-5}), -5);
    EXPECT_EQ(RoundTrip(uint32_t{0xFFFFFFFF}), 0xFFFFFFFFu);
    EXPECT_EQ(RoundTrip(int16_t{-300}), -300);
    EXPECT_EQ(RoundTrip(uint8_t{200}), 200);
    // A lone surrogate is not valid text, but a char16_t travels as a raw 16-bit number, so it
    // must come back unchanged rather than as a replacement character.
    EXPECT_EQ(RoundTrip(char16_t{0xD800}), char16_t{0xD800});
    EXPECT_EQ(RoundTrip(3.25f), 3.25f);
    EXPECT_EQ(RoundTrip(-1e300), -1e300);
    EXPECT_EQ(RoundTrip(Small::A), Small::A);
    EXPECT_EQ(RoundTrip(DateTime{638000000000000000}), DateTime{638000000000000000});
    EXPECT_EQ(RoundTrip(platform::engine::float3(1, -2, 3)), platform::engine::float3(1, -2, 3));
    EXPECT_EQ(RoundTrip(Bytes{0, 255, 3}), (Bytes{0, 255, 3}));
    EXPECT_EQ(RoundTrip(std::vector<std::string>{"a", "", "b"}), (std::vector<std::string>{"a", "", "b"}));
    // The empty list in the middle checks that a zero count consumes only itself and the next list
    // starts at the right byte.
    EXPECT_EQ(RoundTrip(std::vector<std::vector<int32_t>>{{1}, {}, {2, 3}}),
              (std::vector<std::vector<int32_t>>{{1}, {}, {2, 3}}));
    // std::vector<bool> packs its bits and hands out proxy objects instead of bool references, so
    // generic element code can break on it.
    EXPECT_EQ(RoundTrip(std::vector<bool>{true, false}), (std::vector<bool>{true, false}));
    EXPECT_EQ(RoundTrip(std::vector<Bytes>{{1}, {}}), (std::vector<Bytes>{{1}, {}}));
    std::map<std::string, std::vector<double>> dict{{"k", {1.5}}, {"", {}}};
    EXPECT_EQ(RoundTrip(dict), dict);
    nlohmann::json json = {{"a", 1}, {"b", {true, "x"}}};
    EXPECT_EQ(RoundTrip(json), json);
    EXPECT_EQ(RoundTrip(std::optional<int32_t>(4)), std::optional<int32_t>(4));
}

TEST(XSerializer, NullByteArraysAndNegativeLengths) {
    // Here complete is what the reader should report after the read, which isn't the same as
    // having used all the bytes.
    struct Case {
        Bytes data;
        std::optional<Bytes> expected;
        bool complete;
    };
    // Each row starts with the four-byte length. A length of -1 gives null and counts as complete
    // even with two bytes left behind it. A length of 5 with nothing behind it also gives null,
    // but a length of 3 with one byte there gives that byte and an incomplete read.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, Bytes{}, true},
        {{0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, std::nullopt, true},  // negative length
        {{5, 0, 0, 0}, std::nullopt, true},                    // every byte missing
        {{3, 0, 0, 0, 9}, Bytes{9}, false},
    };
    for (const Case& c : cases) {
        BufferReader r(c.data);
        // Reading into an optional keeps null apart from an empty array; the first two rows differ
        // only in that.
        auto v = r.Read<std::optional<Bytes>>();
        ASSERT_TRUE(v.Ok()) << v.Error();
        EXPECT_EQ(v.Value(), c.expected);
        EXPECT_EQ(r.complete(), c.complete);
    }
}

TEST(XSerializer, HugeDeclaredByteArrayReadsOnlyTheBytesThere) {
    BufferWriter w;
    // The length is written by hand and WriteBytes then adds the ten bytes raw, with no length of
    // its own; its count of -1 means up to the end of the source.
    ASSERT_TRUE(w.Write(int32_t{2000000000}).Ok());
    const Bytes ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(w.WriteBytes(ten, 0, -1).Ok());
    BufferReader r(Written(w));
    auto v = r.Read<Bytes>();
    ASSERT_TRUE(v.Ok());
    // The result has the ten bytes present, not two billion. The shortfall shows only in
    // complete(), so callers that need the full array must check it.
    EXPECT_EQ(v.Value(), ten);
    EXPECT_FALSE(r.complete());
}

TEST(XSerializer, ShortReadsKeepThePartialBytes) {
    {
        // Two of the four bytes are there: 0x34 is the low byte and 0x12 the next, the missing
        // high bytes count as zero, and the result is 0x1234.
        BufferReader r(Bytes{0x34, 0x12});
        auto v = r.Read<int32_t>();
        ASSERT_TRUE(v.Ok());
        EXPECT_EQ(v.Value(), 0x1234);
        EXPECT_FALSE(r.complete());
        // With no byte left at all, the read fails instead of giving zero. A partial value is a
        // success, an absent one is not.
        auto none = r.Read<int32_t>();
        EXPECT_FALSE(none.Ok());
        EXPECT_EQ(none.Error(), Errors::IndexOverflow);
    }
    {
        // A u16 with one byte left keeps the high byte of the previous u16 read; a signed 16-bit
        // read gets zeros instead.
        BufferReader r(Bytes{0xCD, 0xAB, 0x01});
        EXPECT_EQ(r.ReadUShort().Value(), 0xABCD);
        EXPECT_EQ(r.ReadUShort().Value(), 0xAB01);
        EXPECT_FALSE(r.complete());
        BufferReader s(Bytes{0xCD, 0xAB, 0x01});
        EXPECT_EQ(s.ReadUShort().Value(), 0xABCD);
        EXPECT_EQ(s.Read<int16_t>().Value(), 0x0001);
    }
    {
        // A string's count is an unsigned 16-bit read too.
        BufferReader r(Bytes{0x02, 0x00, 'h', 'i', 0x05});
        EXPECT_EQ(r.Read<std::string>().Value(), "hi");
        // The last byte gives the low half of the count and the high half stays 0x00 from the
        // count before, so the count is 5 with no text behind it, and the read fails.
        auto cut = r.Read<std::string>();
        EXPECT_FALSE(cut.Ok());
        EXPECT_EQ(cut.Error(), Errors::IndexOverflow);
    }
    {
        BufferReader r(Bytes{0x05, 0x00, 'a', 'b'});
        // The count promises five bytes and two are there: the text is cut to "ab" and the read
        // still succeeds, but is marked incomplete.
        EXPECT_EQ(r.Read<std::string>().Value(), "ab");
        EXPECT_FALSE(r.complete());
    }
}

TEST(XSerializer, ReadFailuresCarryTheirTexts) {
    BufferReader empty;
    // A default-built reader has no buffer. A typed read reports that as an overflow, while the
    // raw ReadBytes below has its own text for it.
    EXPECT_EQ(empty.Read<uint8_t>().Error(), Errors::IndexOverflow);
    std::vector<uint8_t> none;
    EXPECT_EQ(empty.ReadBytes(std::span<uint8_t>(none), -1).Error(), Errors::EmptyBuffer);
    // Reader and writer share one interface, and each refuses the calls that belong to the other
    // with a text of its own.
    EXPECT_EQ(empty.WriteObject(1).Error(), Errors::ReaderCanNotWrite);
    std::vector<app::Fragment> fragments;
    EXPECT_EQ(empty.GetBuffer(fragments).Error(), Errors::ReaderCanNotGetBuffer);
    BufferWriter w;
    EXPECT_EQ(w.Read<int32_t>().Error(), Errors::WriterCanNotRead);
    EXPECT_EQ(w.Peek<int32_t>().Error(), Errors::WriterCanNotRead);
    std::string s;
    // The two zero bytes are a valid empty string for Read<std::string>(), so the failure comes
    // from this form of the call and not from the data.
    EXPECT_EQ(BufferReader(Bytes{0, 0}).Read(s).Error(), Errors::TypeError);
    // The type name follows the text with no space between them, and the comparison is exact.
    EXPECT_EQ(w.WriteObject(static_cast<const void*>(nullptr)).Error(), std::string("invalid typeconst void*"));
    EXPECT_EQ(BufferReader(Bytes{0}).Read<const void*>().Error(), Errors::InvalidType);
    // None of the failed calls above left a byte in the writer.
    EXPECT_EQ(w.available(), 0);
}

TEST(XSerializer, PositionsOutsideTheBufferLeaveNoByte) {
    // The buffer has two bytes, so 3 is past its end. Setting such a position succeeds; the error
    // appears only at the next read.
    for (int32_t position : {-1, 3, 1000}) {
        BufferReader r(Bytes{1, 2});
        ASSERT_TRUE(r.readPosition(position).Ok());
        EXPECT_EQ(r.available(), 0);
        EXPECT_EQ(r.Read<uint8_t>().Error(), Errors::IndexOverflow);
    }
}

TEST(XSerializer, PeekPutsThePositionBack) {
    BufferReader r(Serialize(std::string("abc")));
    // Starts at -1 so that the 5 below (two count bytes and three letters) must come from the
    // call. The reader's own position stays at 0.
    int32_t after = -1;
    EXPECT_EQ(r.Peek<std::string>(after).Value(), "abc");
    EXPECT_EQ(after, 5);
    EXPECT_EQ(r.readPosition().Value(), 0);
    std::array<uint8_t, 2> two{};
    EXPECT_EQ(r.PeekBytes(two, 2).Value(), 2);
    EXPECT_EQ(r.readPosition().Value(), 0);
    EXPECT_EQ(r.Read<std::string>().Value(), "abc");
}

TEST(XSerializer, IllFormedUtf8ReadsAsReplacementCharacters) {
    BufferReader r(Bytes{0x05, 0x00, 'a', 0xFF, 0xE4, 0xB8, 'b'});
    // 0xFF gives one replacement character; E4 B8 begins a three-byte sequence that 'b' cuts short
    // and gives one more for both bytes. The literal is split because "\xBDb" would take the b as
    // another hex digit.
    EXPECT_EQ(r.Read<std::string>().Value(), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

TEST(XSerializer, OversizedCountsFailAndLeaveTheWriterUnchanged) {
    struct Case {
        std::function<app::XStatus(BufferWriter&)> write;
        std::string name;
    };
    // The second row first writes five bytes, which take 4 + 5 = 9 with their length, and then
    // overflows with int8_t items, since uint8_t vectors have a 32-bit length. In the third row
    // the first string fits and the second does not, so the part already written must be taken
    // back.
    const std::vector<Case> cases = {
        {[](BufferWriter& w) { return w.WriteObject(std::string(65536, 'x')); }, "std::string"},
        {[](BufferWriter& w) { return w.WriteObject(std::vector<uint8_t>(5, 0)).Ok()
                                          ? w.WriteObject(std::vector<int8_t>(65536, 1))
                                          : app::XStatus::Failure("setup"); },
         "std::vector<int8_t>"},
        {[](BufferWriter& w) { return w.WriteObject(std::vector<std::string>{"a", std::string(70000, 'y')}); },
         "std::vector<std::string>"},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        BufferWriter w;
        app::XStatus s = c.write(w);
        EXPECT_FALSE(s.Ok());
        EXPECT_NE(s.Error().find(c.name), std::string::npos) << s.Error();
        // One error line per failed call, also when the failure starts in an element of a list.
        EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
        EXPECT_EQ(w.available(), c.name == "std::vector<int8_t>" ? 9 : 0);
    }
    // 65,535 is the last count that fits.
    BufferWriter w;
    ASSERT_TRUE(w.WriteObject(std::string(65535, 'x')).Ok());
    // Two count bytes, both 0xFF, and 65,535 letters.
    EXPECT_EQ(w.available(), 65537);
    EXPECT_EQ(w.WrittenBytes()[0], 0xFF);
    EXPECT_EQ(w.WrittenBytes()[1], 0xFF);
}

TEST(BufferWriter, GrowsByHalfItsSize) {
    BufferWriter w;
    EXPECT_EQ(w.capacity(), 0);
    const Bytes bytes(31, 1);
    // The new capacity is the larger of what is needed and one and a half times the old one: 10
    // from empty, then 30 because 15 is too small, then 45 because 30 + 15 exceeds the needed 31.
    ASSERT_EQ(w.WriteBytes(bytes, 0, 10).Value(), 10);
    EXPECT_EQ(w.capacity(), 10);
    ASSERT_EQ(w.WriteBytes(bytes, 0, 20).Value(), 20);
    EXPECT_EQ(w.capacity(), 30);
    ASSERT_EQ(w.WriteBytes(bytes, 0, 1).Value(), 1);
    EXPECT_EQ(w.capacity(), 45);
    std::vector<app::Fragment> fragments;
    auto buffer = w.GetBuffer(fragments);
    ASSERT_EQ(fragments.size(), 1u);
    EXPECT_EQ(fragments[0].begin, 0);
    // The returned buffer spans the whole capacity of 45, so only the fragment tells which 31
    // bytes hold data.
    EXPECT_EQ(fragments[0].length, 31);
    EXPECT_EQ(buffer.Value().size(), 45u);
    // Clearing drops the contents and keeps the memory for the next use.
    w.Clear();
    EXPECT_EQ(w.available(), 0);
    EXPECT_EQ(w.capacity(), 45);
}

TEST(BufferWriter, SizeRuleAtTheThirtyTwoBitEdge) {
    // The size rules are static functions on plain numbers, so the limits are tested without
    // allocating gigabytes.
    constexpr int64_t max = XSerializer::MaxBytes;
    EXPECT_EQ(BufferWriter::GrownCapacity(10, 30), 30);
    EXPECT_EQ(BufferWriter::GrownCapacity(30, 31), 45);
    // capacity + capacity / 2 passes 32 bits here; the result is capped, not wrapped.
    EXPECT_EQ(BufferWriter::GrownCapacity(1500000000, 1500000001), max);
    EXPECT_EQ(BufferWriter::GrownCapacity(max - 1, max), max);
    // Reaching the limit exactly is allowed; one byte more is not.
    EXPECT_TRUE(BufferWriter::FitsLimit(max - 10, 10));
    EXPECT_FALSE(BufferWriter::FitsLimit(max - 10, 11));
    EXPECT_FALSE(BufferWriter::FitsLimit(max, max));
}

TEST(BufferWriter, WriteBytesBounds) {
    BufferWriter w;
    const Bytes src{1, 2, 3, 4};
    // An offset past the end, before the start or exactly at the end writes nothing and returns 0
    // as a success. A count that is too large is cut to what is there: from offset 1, a count of
    // 100 gives 3.
    EXPECT_EQ(w.WriteBytes(src, 5, 1).Value(), 0);
    EXPECT_EQ(w.WriteBytes(src, -1, 1).Value(), 0);
    EXPECT_EQ(w.WriteBytes(src, 4, -1).Value(), 0);
    EXPECT_EQ(w.WriteBytes(src, 1, 100).Value(), 3);
    EXPECT_EQ(w.WriteBytes(src, 3, -1).Value(), 1);
    EXPECT_EQ(Written(w), (Bytes{2, 3, 4, 4}));
}

TEST(BufferWriter, OverrideBytesInPlace) {
    BufferWriter w;
    ASSERT_TRUE(w.Write(int32_t{0}).Ok());
    // Puts the value's bytes 01 02 over positions 1 and 2, leaving the length at 4.
    ASSERT_TRUE(w.OverrideBytes(uint16_t{0x0201}, 1, 2).Ok());
    EXPECT_EQ(Written(w), (Bytes{0, 1, 2, 0}));
    EXPECT_EQ(w.available(), 4);
    struct Bad {
        int32_t offset, length;
    };
    // In order: an offset before the start, a negative length, three bytes from a two-byte value,
    // and a range ending at 5 when four bytes are written. Each must fail without touching the
    // buffer.
    for (Bad b : {Bad{-1, 1}, Bad{0, -1}, Bad{0, 3}, Bad{3, 2}}) {
        EXPECT_FALSE(w.OverrideBytes(uint16_t{7}, b.offset, b.length).Ok()) << b.offset << " " << b.length;
    }
    EXPECT_EQ(Written(w), (Bytes{0, 1, 2, 0}));
}

TEST(BufferWriter, WritesAnotherSerializerRaw) {
    BufferWriter inner;
    ASSERT_TRUE(inner.Write(std::string_view("ab")).Ok());
    BufferWriter outer;
    ASSERT_TRUE(outer.Write(uint8_t{9}).Ok());
    // The inner writer's bytes are appended as they are, with no length around them; the 2, 0 in
    // the result is the string's own count.
    ASSERT_TRUE(outer.Write(inner).Ok());
    EXPECT_EQ(Written(outer), (Bytes{9, 2, 0, 'a', 'b'}));
    BufferReader reader(Bytes{1});
    EXPECT_EQ(outer.Write(reader).Error(), Errors::ReaderCanNotGetBuffer);
    EXPECT_EQ(outer.available(), 5);
}
