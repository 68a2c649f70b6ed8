/*
 * Holds the non-template half of the serializer: counts, strings, byte arrays, raw copies, peeks
 * and failure texts. The templates in the header pick a form by type and end up here, where writes
 * pass through WriteRaw to the virtual WriteBytes and reads go to the virtual ReadBytes. Failures
 * travel back as XStatus, and WriteObject then resets the write position, so the helpers here need
 * no rollback of their own.
 */
#include "app/Common/Base/XSerializer.h"

#include <fmt/format.h>

#include "app/Debug/Dbg.h"
#include "app/Utility/TextCodec.h"

namespace app {

namespace serializer_detail {

XStatus CountTooLarge(std::string_view where, size_t count, bool utf8Bytes) {
    std::string text =
        utf8Bytes ? fmt::format("netSerializer write {0}: a string of {1} UTF-8 bytes does not fit its 16-bit count "
                                "(at most 65535)",
                                where, count)
                  : fmt::format("netSerializer write {0}: {1} elements do not fit the 16-bit count (at most 65535)",
                                where, count);
    Dbg::LogError(text);
    return XStatus::Failure(std::move(text));
}

// Reached for a null outside a record field, such as a list element; WriteFields replaces null
// fields with a default before they get here.
XStatus NullValue(std::string_view where) {
    return XStatus::Failure(fmt::format("netSerializer write {0}: null value", where));
}

// The 200 in the text repeats MaxDepth, so the two must change together.
XStatus TooDeep(std::string_view where) {
    return XStatus::Failure(fmt::format("netSerializer: {0} is nested more than 200 levels deep", where));
}

void WarnNullField(std::string_view typeName, std::string_view fieldName) {
    Dbg::LogWarning(fmt::format("netSerializer write {0} {1} null obj", typeName, fieldName));
}

XStatus JsonFailure(std::string_view what) { return XStatus::Failure(std::string(what)); }

}  // namespace serializer_detail

// The size is checked before it is narrowed to int32_t, where a larger one would turn negative and
// WriteBytes would take it as "all".
XStatus XSerializer::WriteRaw(const void* data, size_t size) {
    if (size == 0) return XStatus::Success();
    if (static_cast<int64_t>(size) > MaxBytes) {
        return serializer_detail::CountTooLarge("bytes", size, false);
    }
    auto written = WriteBytes(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size), 0,
                              static_cast<int32_t>(size));
    return written.Status();
}

// 65535 still fits; 65536 would wrap to 0 in the cast and the reader would lose its place.
XStatus XSerializer::WriteCount(size_t count, std::string_view where, bool utf8Bytes) {
    if (count > static_cast<size_t>(MaxCount)) return serializer_detail::CountTooLarge(where, count, utf8Bytes);
    return WriteFixed(static_cast<uint16_t>(count));
}

// The count is in bytes, not characters: "é" is written as 02 00 C3 A9.
XStatus XSerializer::WriteString(std::string_view value, std::string_view where) {
    if (auto s = WriteCount(value.size(), where, true); !s) return s;
    return WriteRaw(value.data(), value.size());
}

// Empty or out-of-range fragments are skipped without failing, so a BufferWriter that holds
// nothing adds no bytes.
XStatus XSerializer::WriteSerializer(const XSerializer& other) {
    std::vector<Fragment> fragments;
    auto buffer = other.GetBuffer(fragments);
    if (!buffer) return buffer.Status();
    for (const Fragment& f : fragments) {
        if (f.begin < 0 || f.length <= 0 || static_cast<size_t>(f.begin) + static_cast<size_t>(f.length) > buffer.Value().size()) {
            continue;
        }
        if (auto s = WriteRaw(buffer.Value().data() + f.begin, static_cast<size_t>(f.length)); !s) return s;
    }
    return XStatus::Success();
}

// The number of bytes copied is dropped, so a short read still succeeds here and shows only in
// complete().
XStatus XSerializer::ReadInto(std::span<uint8_t> target) {
    auto read = ReadBytes(target, static_cast<int32_t>(target.size()));
    return read.Status();
}

XStatus XSerializer::ReadString(std::string& value) {
    uint16_t count = 0;
    if (auto s = ReadFixed(count); !s) return s;
    // An empty string has no bytes after its count. Asking ReadBytes for them could give no value,
    // which below counts as an overflow.
    if (count == 0) {
        value.clear();
        return XStatus::Success();
    }
    auto bytes = ReadBytes(count);
    if (!bytes) return bytes.Status();
    if (!bytes.Value()) return XStatus::Failure(std::string(SerializerErrors::IndexOverflow));
    value = SanitizeUtf8(*bytes.Value());
    return XStatus::Success();
}

// Length 0 gives an empty array that is present, distinct from no value. The length is a signed
// 32-bit number, unlike the 16-bit count of strings.
XStatus XSerializer::ReadByteArray(std::optional<std::vector<uint8_t>>& value) {
    int32_t length = 0;
    if (auto s = ReadFixed(length); !s) return s;
    if (length == 0) {
        value.emplace();
        return XStatus::Success();
    }
    // A negative length, or one whose bytes are all missing, reads as no array.
    auto bytes = ReadBytes(length);
    if (!bytes) return bytes.Status();
    value = std::move(bytes.Value());
    return XStatus::Success();
}

XResult<uint16_t> XSerializer::ReadUShort() { return Read<uint16_t>(); }
XResult<uint32_t> XSerializer::ReadUInt() { return Read<uint32_t>(); }
XResult<uint8_t> XSerializer::Readbyte() { return Read<uint8_t>(); }

// The position is put back even when the read fails, but complete() keeps what the peek left
// there.
XResult<std::optional<std::vector<uint8_t>>> XSerializer::PeekBytes(int32_t peekLen) {
    auto start = readPosition();
    if (!start) return start.Status();
    auto result = ReadBytes(peekLen);
    (void)readPosition(start.Value());
    return result;
}

XResult<int32_t> XSerializer::PeekBytes(std::span<uint8_t> bytes, int32_t peekLen) {
    int32_t position = 0;
    return PeekBytes(bytes, position, peekLen);
}

XResult<int32_t> XSerializer::PeekBytes(std::span<uint8_t> bytes, int32_t& position, int32_t peekLen) {
    auto start = readPosition();
    if (!start) return start.Status();
    auto result = ReadBytes(bytes, peekLen);
    // Taken before the position is put back: a peek of 4 bytes from 10 sets position to 14 and
    // leaves the reader at 10.
    position = readPosition().Value();
    (void)readPosition(start.Value());
    return result;
}

}  // namespace app
