/*
 * Appends bytes to an array whose size is the capacity, while end marks how much of it holds data.
 * WriteBytes clamps the request, checks the size limit, has Reserve enlarge the array when the
 * spare room is too small, then copies and moves end. OverrideRaw patches bytes in place and
 * leaves end alone. The read calls fail with the WriterCanNotRead text.
 */
#include "app/Common/Base/BufferWriter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <fmt/format.h>

#include "app/Debug/Dbg.h"

namespace app {

// Capacity 100 with length 120 gives 150, and with length 400 gives 400. At capacity 1 the half
// rounds down to 0, so length decides.
int64_t BufferWriter::GrownCapacity(int64_t capacity, int64_t length) {
    return std::min(std::max(length, capacity + capacity / 2), MaxBytes);
}

XStatus BufferWriter::Reserve(int64_t length) {
    const int64_t grown = GrownCapacity(static_cast<int64_t>(buffer.size()), length);
    if (grown <= static_cast<int64_t>(buffer.size())) return XStatus::Success();
    try {
        // The larger array is complete before it replaces buffer, so a failed allocation leaves
        // the written bytes and end untouched.
        std::vector<uint8_t> larger(static_cast<size_t>(grown));
        if (end > 0) std::memcpy(larger.data(), buffer.data(), static_cast<size_t>(end));
        buffer = std::move(larger);
    } catch (const std::bad_alloc&) {
        std::string text = fmt::format("netSerializer write: no memory for a buffer of {0} bytes", grown);
        Dbg::LogError(text);
        return XStatus::Failure(std::move(text));
    }
    return XStatus::Success();
}

XResult<int32_t> BufferWriter::WriteBytes(std::span<const uint8_t> bytes, int32_t offset, int32_t writeLen) {
    const int64_t length = static_cast<int64_t>(bytes.size());
    if (offset < 0 || offset > length) return 0;
    const int64_t after = length - offset;
    // With 10 source bytes and offset 4, a writeLen of 20 or -1 becomes 6.
    const int64_t n = (writeLen < 0 || writeLen > after) ? after : writeLen;
    if (n <= 0) return 0;
    // Must come before Reserve, which caps its size at MaxBytes without failing; it also keeps end
    // within 32 bits.
    if (!FitsLimit(end, n)) {
        std::string text = fmt::format("netSerializer write: {0} more bytes would take the buffer past {1} bytes", n, MaxBytes);
        Dbg::LogError(text);
        return XStatus::Failure(std::move(text));
    }
    if (static_cast<int64_t>(buffer.size()) - end < n) {
        if (auto s = Reserve(end + n); !s) return s;
    }
    std::memcpy(buffer.data() + end, bytes.data() + offset, static_cast<size_t>(n));
    end += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

XResult<std::span<const uint8_t>> BufferWriter::GetBuffer(std::vector<Fragment>& fragments) const {
    fragments.assign(1, Fragment{0, end});
    return std::span<const uint8_t>(buffer);
}

XResult<std::optional<std::vector<uint8_t>>> BufferWriter::ReadBytes(int32_t) {
    return XStatus::Failure(std::string(SerializerErrors::WriterCanNotRead));
}

XResult<int32_t> BufferWriter::ReadBytes(std::span<uint8_t>, int32_t) {
    return XStatus::Failure(std::string(SerializerErrors::WriterCanNotRead));
}

XResult<int32_t> BufferWriter::readPosition() const {
    return XStatus::Failure(std::string(SerializerErrors::WriterCanNotRead));
}

XStatus BufferWriter::readPosition(int32_t) { return XStatus::Failure(std::string(SerializerErrors::WriterCanNotRead)); }

// Moving end back lets the next write overwrite what follows; WriteObject undoes a failed write
// this way.
XStatus BufferWriter::writePosition(int32_t value) {
    if (value < 0 || value > capacity()) {
        return XStatus::Failure(fmt::format("write position {0} outside 0..{1}", value, capacity()));
    }
    end = value;
    return XStatus::Success();
}

// The range is checked against the capacity, not end. Since bytes is little-endian, a shorter
// writeLen keeps the low bytes: 0x01020304 with writeLen 2 stores 04 03.
XStatus BufferWriter::OverrideRaw(const uint8_t* bytes, int32_t width, int32_t offset, int32_t writeLen) {
    if (offset < 0 || writeLen < 0 || writeLen > width ||
        static_cast<int64_t>(offset) + writeLen > static_cast<int64_t>(buffer.size())) {
        return XStatus::Failure(
            fmt::format("OverrideBytes: {0} bytes at {1} do not fit a value of {2} bytes in a buffer of {3}", writeLen,
                        offset, width, buffer.size()));
    }
    if (writeLen > 0) std::memcpy(buffer.data() + offset, bytes, static_cast<size_t>(writeLen));
    return XStatus::Success();
}

}  // namespace app
