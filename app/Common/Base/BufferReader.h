// Reads the serializer's binary form from one byte array, bound to it for its life.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/Common/Base/XSerializer.h"

namespace app {

class BufferReader final : public XSerializer {
public:
    BufferReader() = default;
    explicit BufferReader(std::vector<uint8_t> buffer) : buffer(std::move(buffer)) {}
    explicit BufferReader(std::span<const uint8_t> bytes) : buffer(bytes.begin(), bytes.end()) {}

    // A short read copies the bytes there are and clears complete; only a read with no byte left
    // fails, with the "[index overflow]" text.
    XResult<std::optional<std::vector<uint8_t>>> ReadBytes(int32_t readLen) override;
    XResult<int32_t> ReadBytes(std::span<uint8_t> bytes, int32_t readLen) override;
    XResult<int32_t> WriteBytes(std::span<const uint8_t> bytes, int32_t offset, int32_t writeLen) override;
    XResult<std::span<const uint8_t>> GetBuffer(std::vector<Fragment>& fragments) const override;
    // The bytes after the read position; none when the position lies outside the buffer.
    int32_t available() const override;
    XResult<int32_t> readPosition() const override { return begin; }
    XStatus readPosition(int32_t value) override {
        begin = value;
        return XStatus::Success();
    }
    XResult<int32_t> writePosition() const override;
    XStatus writePosition(int32_t value) override;
    bool complete() const override { return complete_; }
    void complete(bool value) override { complete_ = value; }

    const std::vector<uint8_t>& GetData() const { return buffer; }

    using XSerializer::ReadBytes;

private:
    std::vector<uint8_t> buffer;
    int32_t begin = 0;
    bool complete_ = true;
};

}  // namespace app
