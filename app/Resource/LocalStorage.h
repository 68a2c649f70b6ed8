// The application's key-value store: one file per key in the storage folder, each holding exactly
// the serializer's bytes for the value (no header, key or type tag), so the reader must ask for
// the type that was written. Keys come from downloadable scripts: a key may name a sub-folder
// with "/" (which must exist), but one that would leave the folder is refused. Writes replace a
// file atomically, so a failed write keeps the old value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Common/Base/BufferReader.h"
#include "app/Common/Base/BufferWriter.h"

namespace app {

class LocalStorage {
public:
    // XPath::StoragePath; the folder is created on first use (a failure is ignored).
    static const std::string& storagePath();

    static bool Write(std::string_view key, std::string_view value) { return WriteObj(key, value); }
    // A null value (nullptr, an empty optional, a null pointer) deletes the key's file; otherwise
    // the file is replaced by the value's bytes. False, with an error line, when the key is
    // refused, the value cannot be serialized or the file cannot be written; the old file stays.
    template <typename T>
    static bool WriteObj(std::string_view key, const T& value);
    static bool WriteObj(std::string_view key, std::nullptr_t);

    // The stored string, or none (with the error line "LocalStorage Read Error:" and the reason).
    static std::optional<std::string> Read(std::string_view key);
    // The value read as T, or none with that error line.
    template <typename T>
    static std::optional<T> Read(std::string_view key, std::in_place_type_t<T>);
    // The value read as T, or T's default: silently when the key has no file, with the error line
    // when the read failed.
    template <typename T>
    static T Read(std::string_view key);

    static bool Contains(std::string_view key);
    // Deletes the key's file; whether it existed.
    static bool Remove(std::string_view key);
    // Deletes every file and sub-folder of the storage folder; the folder stays.
    static void Clear();
    // Deletes every file and sub-folder of the storage folder whose name contains key.
    static void ClearByKey(std::string_view key);

private:
    static std::optional<std::string> PathOf(std::string_view key, std::string_view errorPrefix);
    static bool Store(std::string_view key, std::span<const uint8_t> bytes);
    static std::optional<std::vector<uint8_t>> Load(std::string_view key);
    static void LogReadError(std::string_view text);
    static void LogWriteError(std::string_view text);
};

template <typename T>
bool LocalStorage::WriteObj(std::string_view key, const T& value) {
    if constexpr (serializer_detail::Nullable<T>) {
        if (serializer_detail::IsNull(value)) return WriteObj(key, nullptr);
    }
    if (!PathOf(key, "LocalStorage Write Error:")) return false;
    BufferWriter writer;
    if (XStatus status = writer.WriteObject(value); !status) {
        LogWriteError(status.Error());
        return false;
    }
    // A value of no bytes (a record without fields) leaves the file as it is.
    if (writer.available() == 0) return true;
    return Store(key, writer.WrittenBytes());
}

template <typename T>
std::optional<T> LocalStorage::Read(std::string_view key, std::in_place_type_t<T>) {
    std::optional<std::vector<uint8_t>> bytes = Load(key);
    if (!bytes) return std::nullopt;
    BufferReader reader(std::move(*bytes));
    XResult<T> value = reader.Read<T>();
    if (!value) {
        LogReadError(value.Error());
        return std::nullopt;
    }
    return std::move(value).Value();
}

template <typename T>
T LocalStorage::Read(std::string_view key) {
    if (!Contains(key)) return T{};
    std::optional<T> value = Read(key, std::in_place_type<T>);
    return value ? std::move(*value) : T{};
}

}  // namespace app
