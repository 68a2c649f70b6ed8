// How the serializer sorts C++ types into the kinds of its wire format, and the readable type names
// its warnings and errors carry.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Common/Base/DateTime.h"
#include "platform/engine/VectorTypes.h"
#include "platform/reflect/Containers.h"
#include "platform/reflect/Reflect.h"

namespace app {
class XSerializer;
}

namespace app::serializer_detail {

template <typename T>
inline constexpr bool IsCharacter =
    std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

// Integers of 1, 2, 4 or 8 bytes, signed or not; bool and the character types are kinds of their own.
template <typename T>
concept FixedInteger = std::integral<T> && !std::is_same_v<T, bool> && !IsCharacter<T> &&
                       (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

template <typename T>
concept FixedValue = FixedInteger<T> || std::is_same_v<T, bool> || std::is_same_v<T, char16_t> ||
                     std::is_same_v<T, float> || std::is_same_v<T, double>;

template <typename T>
concept ThreeFloatVector = std::is_same_v<T, platform::engine::Vector3> || std::is_same_v<T, platform::engine::float3>;

template <typename T>
concept JsonValue = std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>;

template <typename T>
concept StringLike = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                     std::is_same_v<T, const char*> || std::is_same_v<T, char*> ||
                     (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>);

template <typename T>
concept ByteArray = std::is_same_v<T, std::vector<uint8_t>>;

template <typename T>
struct VectorOf : std::false_type {};
template <typename E, typename A>
struct VectorOf<std::vector<E, A>> : std::true_type {
    using Element = E;
    static constexpr bool IsList = false;
};
template <typename E>
struct VectorOf<platform::reflect::List<E>> : std::true_type {
    using Element = E;
    static constexpr bool IsList = true;
};
// Arrays and lists share one form: a 16-bit count, then the elements.
template <typename T>
concept ElementArray = VectorOf<T>::value && !ByteArray<T>;

template <typename T>
struct MapOf : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct MapOf<std::map<K, V, C, A>> : std::true_type {};
template <typename K, typename V, typename H, typename E, typename A>
struct MapOf<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <typename K, typename V>
struct MapOf<platform::reflect::Dictionary<K, V>> : std::true_type {};
template <typename T>
concept Dictionary = MapOf<T>::value;

// The kinds of "no value": an empty optional and a null owning pointer.
template <typename T>
struct NullableOf : std::false_type {};
template <typename U>
struct NullableOf<std::optional<U>> : std::true_type {
    using Value = U;
};
template <typename U>
struct NullableOf<std::shared_ptr<U>> : std::true_type {
    using Value = U;
};
template <typename U, typename D>
struct NullableOf<std::unique_ptr<U, D>> : std::true_type {
    using Value = U;
};
template <typename T>
concept Nullable = NullableOf<T>::value;

template <typename T>
bool IsNull(const T& value) {
    if constexpr (requires { value.has_value(); }) {
        return !value.has_value();
    } else {
        return value == nullptr;
    }
}

template <typename T>
const auto& Deref(const T& value) {
    return *value;
}

// Adds a read entry; false when the key is already there.
template <typename M, typename K, typename V>
bool AddEntry(M& map, K&& key, V&& value) {
    if constexpr (requires { map.Add(std::forward<K>(key), std::forward<V>(value)); }) {
        return map.Add(std::forward<K>(key), std::forward<V>(value));
    } else {
        return map.emplace(std::forward<K>(key), std::forward<V>(value)).second;
    }
}

template <typename T>
concept Record = platform::reflect::Record<T>;

// A type that carries the JSON-object marker itself is stored as its JSON text.
template <typename T>
concept JsonObjectRecord = Record<T> && platform::reflect::HasJsonObjectMarker<T>();

// What a null field is written as: a one-element array for an array, else a new default value.
template <typename U>
U NullFieldDefault() {
    if constexpr (VectorOf<U>::value) {
        if constexpr (!VectorOf<U>::IsList) return U(1);
        else return U{};
    } else {
        return U{};
    }
}

template <typename T>
concept Serializer = std::derived_from<T, XSerializer>;

// The compiler's own spelling of a type, for types without a short name of ours.
template <typename T>
constexpr std::string_view CompilerTypeName() {
    std::string_view p = __PRETTY_FUNCTION__;
    const size_t start = p.find("T = ");
    if (start == std::string_view::npos) return p;
    p.remove_prefix(start + 4);
    const size_t stop = p.find_first_of(";]");
    return stop == std::string_view::npos ? p : p.substr(0, stop);
}

template <typename T>
std::string TypeName() {
    if constexpr (std::is_same_v<T, std::string>) return "std::string";
    else if constexpr (std::is_same_v<T, std::string_view>) return "std::string_view";
    else if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, char16_t>) return "char16_t";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else if constexpr (std::is_same_v<T, double>) return "double";
    else if constexpr (FixedInteger<T>)
        return std::string(std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * 8) + "_t";
    else if constexpr (std::is_same_v<T, DateTime>) return "app::DateTime";
    else if constexpr (ByteArray<T>) return "std::vector<uint8_t>";
    else if constexpr (ElementArray<T>)
        return std::string(VectorOf<T>::IsList ? "platform::reflect::List<" : "std::vector<") +
               TypeName<typename VectorOf<T>::Element>() + ">";
    else if constexpr (Nullable<T>) return TypeName<typename NullableOf<T>::Value>();
    else return std::string(CompilerTypeName<T>());
}

}  // namespace app::serializer_detail
