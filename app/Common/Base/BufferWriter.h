// Collects the serializer's binary form in a growable byte array. It grows by half its size at a
// time, never past 2,147,483,647 bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/Common/Base/XSerializer.h"

namespace app {

class BufferWriter final : public XSerializer {
public:
    BufferWriter() = default;

    XResult<std::optional<std::vector<uint8_t>>> ReadBytes(int32_t readLen) override;
    XResult<int32_t> ReadBytes(std::span<uint8_t> bytes, int32_t readLen) override;
    // Fails, writing nothing, when end + n would pass 2,147,483,647 bytes; an offset outside the
    // source writes nothing and gives 0.
    XResult<int32_t> WriteBytes(std::span<const uint8_t> bytes, int32_t offset, int32_t writeLen) override;
    // The backing array and the one fragment {0, end} that holds data.
    XResult<std::span<const uint8_t>> GetBuffer(std::vector<Fragment>& fragments) const override;
    int32_t available() const override { return end; }
    XResult<int32_t> readPosition() const override;
    XStatus readPosition(int32_t value) override;
    XResult<int32_t> writePosition() const override { return end; }
    // A position outside 0..capacity is refused: the bytes before end must exist.
    XStatus writePosition(int32_t value) override;
    bool complete() const override { return true; }
    void complete(bool) override {}

    int32_t capacity() const { return static_cast<int32_t>(buffer.size()); }
    // Grows the backing array to max(length, capacity + capacity / 2), capped at 2,147,483,647.
    XStatus Reserve(int64_t length);
    void Clear() {
        end = 0;
        encodeType = 0;
    }
    // The whole backing array, spare capacity included.
    const std::vector<uint8_t>& GetData() const { return buffer; }
    // The bytes written so far.
    std::span<const uint8_t> WrittenBytes() const { return std::span<const uint8_t>(buffer.data(), static_cast<size_t>(end)); }

    // Puts the little-endian form of a number (bool and 8-bit integers 1 byte, char16_t and 16-bit
    // integers 2, 32-bit integers and float 4, 64-bit integers and double 8) at offset without
    // moving end. A negative offset or length, a length over the value's width or a range past the
    // backing array fails.
    template <typename T>
        requires serializer_detail::FixedValue<T>
    XStatus OverrideBytes(T value, int32_t offset, int32_t writeLen);

    // The size rules, in 64 bits so that nothing wraps near the limit.
    static int64_t GrownCapacity(int64_t capacity, int64_t length);
    static bool FitsLimit(int64_t end, int64_t count) { return end + count <= MaxBytes; }

    using XSerializer::ReadBytes;

private:
    XStatus OverrideRaw(const uint8_t* bytes, int32_t width, int32_t offset, int32_t writeLen);

    std::vector<uint8_t> buffer;  // its size is the capacity
    int32_t end = 0;
    uint32_t encodeType = 0;
};

template <typename T>
    requires serializer_detail::FixedValue<T>
XStatus BufferWriter::OverrideBytes(T value, int32_t offset, int32_t writeLen) {
    const auto bytes = serializer_detail::LittleEndianBytes(value);
    return OverrideRaw(bytes.data(), static_cast<int32_t>(sizeof(T)), offset, writeLen);
}

template <typename T>
int64_t XSerializer::SizeOf(const T& value) {
    BufferWriter w;
    if (!w.WriteObject(value).Ok()) return -1;
    return w.available();
}

}  // namespace app
