// The binary form in which the application keeps values: tagless and little-endian, every value
// written by its type and read back by the type the reader asks for. There are no names, lengths
// of records or versions, so the reader must ask for the same types in the same order as the
// writer wrote them. BufferWriter collects bytes, BufferReader reads them.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Common/Base/SerializerErrors.h"
#include "app/Common/Base/SerializerTraits.h"
#include "app/Common/Base/XStatus.h"
#include "platform/reflect/JsonMapping.h"
#include "platform/reflect/Reflect.h"

namespace app {

// One slice of a buffer.
struct Fragment {
    int32_t begin = 0;
    int32_t length = 0;
};

class XSerializer {
public:
    // The 16-bit counts of strings (in UTF-8 bytes), arrays, lists and dictionaries hold at most this.
    static constexpr int64_t MaxCount = 65535;
    // No buffer, and so no byte array, grows past this.
    static constexpr int64_t MaxBytes = 2147483647;
    // The text encoding of strings: always UTF-8.
    static constexpr std::string_view encoding = "utf-8";

    // The number of bytes WriteObject would write for value (strings in UTF-8); -1 when it could
    // not be written. Defined with BufferWriter (include BufferWriter.h to use it).
    template <typename T>
    static int64_t SizeOf(const T& value);

    virtual ~XSerializer() = default;

    // A new array of up to readLen bytes; no value (and no failure) when no byte can be read.
    virtual XResult<std::optional<std::vector<uint8_t>>> ReadBytes(int32_t readLen) = 0;
    // Copies up to readLen bytes into bytes (a negative readLen asks for the whole target) and
    // gives the count copied.
    virtual XResult<int32_t> ReadBytes(std::span<uint8_t> bytes, int32_t readLen) = 0;
    // Appends writeLen bytes of bytes from offset (a negative or too large writeLen: all after
    // offset) and gives the count written.
    virtual XResult<int32_t> WriteBytes(std::span<const uint8_t> bytes, int32_t offset, int32_t writeLen) = 0;
    // The backing bytes, with the slices of them that hold data.
    virtual XResult<std::span<const uint8_t>> GetBuffer(std::vector<Fragment>& fragments) const = 0;
    virtual int32_t available() const = 0;
    virtual XResult<int32_t> readPosition() const = 0;
    virtual XStatus readPosition(int32_t value) = 0;
    virtual XResult<int32_t> writePosition() const = 0;
    virtual XStatus writePosition(int32_t value) = 0;
    // Whether the last read got every byte it asked for.
    virtual bool complete() const = 0;
    virtual void complete(bool value) = 0;

    // Writes value by its type. A string of more than 65,535 UTF-8 bytes, a collection of more than
    // 65,535 elements or a buffer past 2,147,483,647 bytes fails loudly; a failed call leaves the
    // written bytes as they were before it.
    template <typename T>
    XStatus WriteObject(const T& value);

    template <typename T>
        requires serializer_detail::FixedValue<T> || serializer_detail::ThreeFloatVector<T> ||
                 std::is_same_v<T, DateTime>
    XStatus Write(T value) {
        return WriteObject(value);
    }
    XStatus Write(std::string_view value) { return WriteObject(value); }
    // The other serializer's data bytes, raw, with no count.
    XStatus Write(const XSerializer& other) { return WriteObject(other); }

    // A new value of type T read from the current position.
    template <typename T>
    XResult<T> Read();
    // Fills the fields of an existing record in field order, reading them as the fields of TType
    // (the object's own type unless given; a base of it otherwise).
    template <typename TType = void, typename TObj>
        requires std::is_class_v<TObj>
    XStatus Read(TObj& object);

    XResult<uint16_t> ReadUShort();
    XResult<uint32_t> ReadUInt();
    XResult<uint8_t> Readbyte();

    // As the matching Read, then the read position is put back; position receives the position
    // after the value.
    template <typename T>
    XResult<T> Peek();
    template <typename T>
    XResult<T> Peek(int32_t& position);
    template <typename TType = void, typename TObj>
        requires std::is_class_v<TObj>
    XStatus Peek(TObj& object);
    template <typename TType = void, typename TObj>
        requires std::is_class_v<TObj>
    XStatus Peek(TObj& object, int32_t& position);

    XResult<std::optional<std::vector<uint8_t>>> PeekBytes(int32_t peekLen);
    XResult<int32_t> PeekBytes(std::span<uint8_t> bytes, int32_t peekLen);
    XResult<int32_t> PeekBytes(std::span<uint8_t> bytes, int32_t& position, int32_t peekLen);

protected:
    XSerializer() = default;
    XSerializer(const XSerializer&) = default;
    XSerializer& operator=(const XSerializer&) = default;

private:
    // Nested collections and records deeper than this fail instead of exhausting the stack (a
    // record type that holds a list of itself could otherwise be nested as deep as the data goes).
    static constexpr int32_t MaxDepth = 200;
    template <typename T>
    static constexpr bool IsCompound = serializer_detail::ElementArray<T> || serializer_detail::Dictionary<T> ||
                                       serializer_detail::Record<T> || serializer_detail::Nullable<T>;

    template <typename T>
    XStatus WriteValue(const T& value, std::string_view where);
    template <typename T>
    XStatus WriteValueOf(const T& value, std::string_view where);
    template <typename T>
    XStatus ReadValue(T& value);
    template <typename T>
    XStatus ReadValueOf(T& value);

    XStatus WriteRaw(const void* data, size_t size);
    XStatus WriteCount(size_t count, std::string_view where, bool utf8Bytes);
    XStatus WriteString(std::string_view value, std::string_view where);
    XStatus WriteSerializer(const XSerializer& other);
    XStatus WriteJsonText(std::string text, std::string_view where) { return WriteString(text, where); }

    // Reads width bytes into target. A short read leaves the target's missing bytes as they were,
    // which is why the unsigned 16- and 32-bit reads go through the scratch arrays below.
    XStatus ReadInto(std::span<uint8_t> target);
    XStatus ReadString(std::string& value);
    XStatus ReadByteArray(std::optional<std::vector<uint8_t>>& value);
    XStatus ReadJsonText(std::string& text) { return ReadString(text); }

    template <typename T>
    XStatus WriteFields(const T& record);
    template <typename T>
    XStatus ReadFields(T& record);

    template <typename T>
    XStatus ReadFixed(T& value);
    template <typename T>
    XStatus WriteFixed(T value);

    // The unsigned 16- and 32-bit reads (counts among them) and the byte reads reuse these, so a
    // short read keeps the bytes of the previous read of the same width.
    std::array<uint8_t, 2> Scratch2_{};
    std::array<uint8_t, 4> Scratch4_{};
    std::array<uint8_t, 1> Scratch1_{};
    int32_t Depth_ = 0;
};

namespace serializer_detail {
// Error results that also go to the log: an oversized count names the field or type involved.
XStatus CountTooLarge(std::string_view where, size_t count, bool utf8Bytes);
XStatus NullValue(std::string_view where);
XStatus TooDeep(std::string_view where);
XStatus JsonFailure(std::string_view what);
void WarnNullField(std::string_view typeName, std::string_view fieldName);
}  // namespace serializer_detail

// ---------------------------------------------------------------------------------------------
// Templates.

namespace serializer_detail {
// The wire form of a fixed-width value: its bytes, least significant first; bool is one byte 0 or 1.
template <typename T>
std::array<uint8_t, sizeof(T)> LittleEndianBytes(T value) {
    using U = std::conditional_t<sizeof(T) == 1, uint8_t,
              std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    U bits;
    if constexpr (std::is_same_v<T, bool>) {
        bits = value ? 1 : 0;
    } else {
        bits = std::bit_cast<U>(value);
    }
    std::array<uint8_t, sizeof(T)> bytes{};
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    return bytes;
}
}  // namespace serializer_detail

template <typename T>
XStatus XSerializer::WriteFixed(T value) {
    const auto bytes = serializer_detail::LittleEndianBytes(value);
    return WriteRaw(bytes.data(), bytes.size());
}

template <typename T>
XStatus XSerializer::ReadFixed(T& value) {
    using U = std::conditional_t<sizeof(T) == 1, uint8_t,
              std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    std::array<uint8_t, sizeof(T)> local{};
    std::span<uint8_t> target = local;
    if constexpr (sizeof(T) == 1) {
        target = Scratch1_;
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        target = Scratch2_;
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        target = Scratch4_;
    }
    if (auto s = ReadInto(target); !s) return s;
    U bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(static_cast<U>(target[i]) << (8 * i));
    if constexpr (std::is_same_v<T, bool>) {
        value = bits != 0;
    } else {
        value = std::bit_cast<T>(bits);
    }
    return XStatus::Success();
}

template <typename T>
XStatus XSerializer::WriteObject(const T& value) {
    auto mark = writePosition();
    if (!mark) return mark.Status();
    XStatus status = WriteValue(value, serializer_detail::TypeName<T>());
    if (!status) {
        (void)writePosition(mark.Value());
    }
    return status;
}

template <typename T>
XStatus XSerializer::WriteValue(const T& value, std::string_view where) {
    if constexpr (IsCompound<T>) {
        if (Depth_ >= MaxDepth) return serializer_detail::TooDeep(where);
        ++Depth_;
        XStatus status = WriteValueOf(value, where);
        --Depth_;
        return status;
    } else {
        return WriteValueOf(value, where);
    }
}

template <typename T>
XStatus XSerializer::ReadValue(T& value) {
    if constexpr (IsCompound<T>) {
        if (Depth_ >= MaxDepth) return serializer_detail::TooDeep(serializer_detail::TypeName<T>());
        ++Depth_;
        XStatus status = ReadValueOf(value);
        --Depth_;
        return status;
    } else {
        return ReadValueOf(value);
    }
}

template <typename T>
XStatus XSerializer::WriteValueOf(const T& value, std::string_view where) {
    using namespace serializer_detail;
    if constexpr (std::is_enum_v<T>) {
        return WriteValue(static_cast<std::underlying_type_t<T>>(value), where);
    } else if constexpr (FixedValue<T>) {
        return WriteFixed(value);
    } else if constexpr (ThreeFloatVector<T>) {
        if (auto s = WriteFixed(value.x); !s) return s;
        if (auto s = WriteFixed(value.y); !s) return s;
        return WriteFixed(value.z);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return WriteFixed(value.Ticks);
    } else if constexpr (ByteArray<T>) {
        if (static_cast<int64_t>(value.size()) > MaxBytes) return CountTooLarge(where, value.size(), false);
        if (auto s = WriteFixed(static_cast<int32_t>(value.size())); !s) return s;
        return WriteRaw(value.data(), value.size());
    } else if constexpr (JsonValue<T>) {
        std::string text;
        try {
            text = value.dump();
        } catch (const std::exception& ex) {
            return JsonFailure(ex.what());
        }
        return WriteJsonText(std::move(text), where);
    } else if constexpr (StringLike<T>) {
        if constexpr (std::is_pointer_v<T>) {
            if (value == nullptr) return NullValue(where);
        }
        return WriteString(std::string_view(value), where);
    } else if constexpr (ElementArray<T>) {
        using E = typename VectorOf<T>::Element;
        if (auto s = WriteCount(value.size(), where, false); !s) return s;
        for (const E& element : value) {
            if (auto s = WriteValue(element, where); !s) return s;
        }
        return XStatus::Success();
    } else if constexpr (Dictionary<T>) {
        if (auto s = WriteCount(value.size(), where, false); !s) return s;
        for (const auto& [key, item] : value) {
            if (auto s = WriteValue(key, where); !s) return s;
            if (auto s = WriteValue(item, where); !s) return s;
        }
        return XStatus::Success();
    } else if constexpr (Serializer<T>) {
        return WriteSerializer(value);
    } else if constexpr (Nullable<T>) {
        if (IsNull(value)) return NullValue(where);
        return WriteValue(Deref(value), where);
    } else if constexpr (JsonObjectRecord<T>) {
        std::string text;
        try {
            text = platform::reflect::ToJson(value).dump();
        } catch (const std::exception& ex) {
            return JsonFailure(ex.what());
        }
        return WriteJsonText(std::move(text), where);
    } else if constexpr (Record<T>) {
        return WriteFields(value);
    } else {
        return XStatus::Failure(std::string(SerializerErrors::InvalidType) + TypeName<T>());
    }
}

template <typename T>
XResult<T> XSerializer::Read() {
    T value{};
    if (auto s = ReadValue(value); !s) return s;
    return value;
}

template <typename TType, typename TObj>
    requires std::is_class_v<TObj>
XStatus XSerializer::Read(TObj& object) {
    using Type = std::conditional_t<std::is_void_v<TType>, TObj, TType>;
    if constexpr (serializer_detail::Record<Type> && std::is_base_of_v<Type, TObj>) {
        return ReadFields<Type>(static_cast<Type&>(object));
    } else {
        (void)object;
        return XStatus::Failure(std::string(SerializerErrors::TypeError));
    }
}

template <typename T>
XStatus XSerializer::WriteFields(const T& record) {
    using namespace serializer_detail;
    XStatus status;
    platform::reflect::ForEachField(record, [&](const auto& field, const auto& value) {
        if (!status) return;
        using M = typename std::decay_t<decltype(field)>::Type;
        if constexpr (Nullable<M>) {
            if (IsNull(value)) {
                WarnNullField(TypeName<M>(), field.Name);
                status = WriteValue(NullFieldDefault<typename NullableOf<M>::Value>(), field.Name);
                return;
            }
        }
        status = WriteValue(value, field.Name);
    });
    return status;
}

template <typename T>
XStatus XSerializer::ReadFields(T& record) {
    XStatus status;
    platform::reflect::ForEachField(record, [&](const auto&, auto& value) {
        if (!status) return;
        status = ReadValue(value);
    });
    return status;
}

template <typename T>
XStatus XSerializer::ReadValueOf(T& value) {
    using namespace serializer_detail;
    if constexpr (std::is_same_v<T, std::string>) {
        return ReadString(value);
    } else if constexpr (FixedValue<T>) {
        return ReadFixed(value);
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (auto s = ReadValue(raw); !s) return s;
        value = static_cast<T>(raw);
        return XStatus::Success();
    } else if constexpr (JsonValue<T>) {
        std::string text;
        if (auto s = ReadJsonText(text); !s) return s;
        try {
            value = T::parse(text);
        } catch (const std::exception& ex) {
            return JsonFailure(ex.what());
        }
        return XStatus::Success();
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return ReadFixed(value.Ticks);
    } else if constexpr (ByteArray<T>) {
        std::optional<std::vector<uint8_t>> bytes;
        if (auto s = ReadByteArray(bytes); !s) return s;
        value = bytes ? std::move(*bytes) : std::vector<uint8_t>{};
        return XStatus::Success();
    } else if constexpr (std::is_same_v<T, std::optional<std::vector<uint8_t>>>) {
        return ReadByteArray(value);
    } else if constexpr (ElementArray<T>) {
        uint16_t count = 0;
        if (auto s = ReadFixed(count); !s) return s;
        T items;
        // Grows with the elements actually read: a count is never trusted for an allocation.
        for (uint32_t i = 0; i < count; ++i) {
            typename VectorOf<T>::Element element{};
            if (auto s = ReadValue(element); !s) return s;
            items.push_back(std::move(element));
        }
        value = std::move(items);
        return XStatus::Success();
    } else if constexpr (Dictionary<T>) {
        uint16_t count = 0;
        if (auto s = ReadFixed(count); !s) return s;
        T items;
        for (uint32_t i = 0; i < count; ++i) {
            typename T::key_type key{};
            typename T::mapped_type item{};
            if (auto s = ReadValue(key); !s) return s;
            if (auto s = ReadValue(item); !s) return s;
            if (!AddEntry(items, std::move(key), std::move(item))) {
                return XStatus::Failure("duplicate key in dictionary " + TypeName<T>());
            }
        }
        value = std::move(items);
        return XStatus::Success();
    } else if constexpr (ThreeFloatVector<T>) {
        if (auto s = ReadFixed(value.x); !s) return s;
        if (auto s = ReadFixed(value.y); !s) return s;
        return ReadFixed(value.z);
    } else if constexpr (JsonObjectRecord<T>) {
        std::string text;
        if (auto s = ReadJsonText(text); !s) return s;
        platform::reflect::Json json;
        try {
            json = platform::reflect::Json::parse(text);
        } catch (const std::exception& ex) {
            return JsonFailure(ex.what());
        }
        if (!platform::reflect::FromJson(json, value)) {
            return XStatus::Failure("netSerializer read: the JSON text does not fit " + TypeName<T>());
        }
        return XStatus::Success();
    } else if constexpr (Record<T>) {
        return ReadFields(value);
    } else if constexpr (Nullable<T>) {
        using U = typename NullableOf<T>::Value;
        if constexpr (std::is_same_v<T, std::optional<U>>) {
            U inner{};
            if (auto s = ReadValue(inner); !s) return s;
            value = std::move(inner);
        } else {
            auto inner = std::make_unique<U>();
            if (auto s = ReadValue(*inner); !s) return s;
            value = T(inner.release());
        }
        return XStatus::Success();
    } else {
        return XStatus::Failure(std::string(SerializerErrors::InvalidType));
    }
}

template <typename T>
XResult<T> XSerializer::Peek() {
    int32_t position = 0;
    return Peek<T>(position);
}

template <typename T>
XResult<T> XSerializer::Peek(int32_t& position) {
    auto start = readPosition();
    if (!start) return start.Status();
    XResult<T> result = Read<T>();
    auto after = readPosition();
    position = after.Value();
    (void)readPosition(start.Value());
    return result;
}

template <typename TType, typename TObj>
    requires std::is_class_v<TObj>
XStatus XSerializer::Peek(TObj& object) {
    int32_t position = 0;
    return Peek<TType>(object, position);
}

template <typename TType, typename TObj>
    requires std::is_class_v<TObj>
XStatus XSerializer::Peek(TObj& object, int32_t& position) {
    auto start = readPosition();
    if (!start) return start.Status();
    XStatus status = Read<TType>(object);
    position = readPosition().Value();
    (void)readPosition(start.Value());
    return status;
}

}  // namespace app
