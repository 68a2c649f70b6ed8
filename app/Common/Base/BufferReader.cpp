/*
 * Copies bytes out of a buffer from the position begin, which moves on by what was copied. A
 * request for more than is left succeeds with the rest and clears complete_, so callers that need
 * everything must check that flag. The writing half of the interface only returns failures.
 */
#include "app/Common/Base/BufferReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace app {

int32_t BufferReader::available() const {
    const int64_t size = std::min<int64_t>(static_cast<int64_t>(buffer.size()), std::numeric_limits<int32_t>::max());
    // A position outside the buffer counts as nothing left.
    if (begin < 0 || begin > size) return 0;
    return static_cast<int32_t>(size - begin);
}

XResult<std::optional<std::vector<uint8_t>>> BufferReader::ReadBytes(int32_t readLen) {
    const int32_t n = std::min(available(), readLen);
    if (n <= 0) return std::optional<std::vector<uint8_t>>{};
    // Never more than the bytes that are left, whatever length the data declares.
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    // Passes readLen, not n, so that complete_ tells whether the full request was met.
    auto read = ReadBytes(std::span<uint8_t>(bytes), readLen);
    if (!read) return read.Status();
    return std::optional<std::vector<uint8_t>>(std::move(bytes));
}

XResult<int32_t> BufferReader::ReadBytes(std::span<uint8_t> bytes, int32_t readLen) {
    const int32_t targetLength =
        static_cast<int32_t>(std::min<size_t>(bytes.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max())));
    // A negative length means "fill the span".
    if (readLen < 0) {
        if (targetLength == 0) return XStatus::Failure(std::string(SerializerErrors::EmptyBuffer));
        readLen = targetLength;
    }
    const int32_t left = available();
    // With 3 bytes left, a request for 5 into a 5-byte span copies 3, returns 3 and sets complete_
    // to false.
    complete_ = left >= readLen;
    // Fails only when bytes were wanted and none are left; a request for 0 at the end returns 0.
    if (left < readLen && left <= 0) return XStatus::Failure(std::string(SerializerErrors::IndexOverflow));
    const int32_t n = std::min({left, readLen, targetLength});
    if (n > 0) std::memcpy(bytes.data(), buffer.data() + begin, static_cast<size_t>(n));
    begin += n;
    return n;
}

XResult<int32_t> BufferReader::WriteBytes(std::span<const uint8_t>, int32_t, int32_t) {
    return XStatus::Failure(std::string(SerializerErrors::ReaderCanNotWrite));
}

XResult<std::span<const uint8_t>> BufferReader::GetBuffer(std::vector<Fragment>&) const {
    return XStatus::Failure(std::string(SerializerErrors::ReaderCanNotGetBuffer));
}

XResult<int32_t> BufferReader::writePosition() const {
    return XStatus::Failure(std::string(SerializerErrors::ReaderCanNotWrite));
}

XStatus BufferReader::writePosition(int32_t) { return XStatus::Failure(std::string(SerializerErrors::ReaderCanNotWrite)); }

}  // namespace app
