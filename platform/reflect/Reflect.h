// Field reflection: a record class lists its fields once, and the table loader, the cell notation
// and the serializer all walk that one list.
//
// Declaring a record (inside the class, after its fields):
//
//   struct Sound : Base {
//       int32_t id = 0;
//       std::string resource;
//       REFLECT_DERIVED(Sound, Base, id, resource)   // or REFLECT_RECORD(Sound, id, resource)
//   };
//
// Fields keep their exact names and declaration order, the base's fields first. A type the layer
// cannot handle fails to compile. The kinds (`Kind`): bool; 8- to 64-bit integers; float; double;
// char16_t (one UTF-16 unit); enums declared with REFLECT_ENUM; std::string (UTF-8 text);
// std::vector<T> (array); List<T> (list); Dictionary<K, V> (insertion-ordered); nested records;
// nlohmann::ordered_json (a JSON value).
//
// The JsonObject marker: REFLECT_JSON_OBJECT(Type) inside a class marks the type (not its derived
// types); REFLECT_JSON_FIELDS(a, b) inside a class marks those fields. A marked cell or value is
// JSON text.
//
// Walking:
//   ForEachField(obj, [](const auto& field, auto& value) { ... });  // compile-time, in order
//   ForEachFieldOf<T>([](const auto& field) { ... });                // the fields without a value
//   FieldEntries<T>() / FindField<T>("name")   // run-time list and exact-name map, built once
//   VisitField(obj, index, visitor)            // one field by run-time index, typed visitor call
// `field` is a `Field<Owner, M>`: `Name`, `Member`, `JsonObject` and `using Type = M`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/reflect/Containers.h"
#include "platform/reflect/Preprocessor.h"
#include "platform/reflect/ReflectEnum.h"

namespace platform::reflect {

using Json = nlohmann::ordered_json;

enum class Kind { Bool, Integer, Float, Double, Char, Enum, Text, Array, List, Dictionary, Record, Json };

template <typename Owner, typename M>
struct Field {
    using OwnerType = Owner;
    using Type = M;
    std::string_view Name;
    M Owner::*Member;
    bool JsonObject = false;
};

// The description of a record: `Base` (void for none), `Name`, `OwnFields()`. Filled by the
// declaration macros; the primary template is empty (not a record).
template <typename T>
struct Describe {};

template <typename T>
    requires requires { typename T::ReflectSelf_; } && std::is_same_v<typename T::ReflectSelf_, T>
struct Describe<T> {
    using Base = typename T::ReflectBase_;
    static constexpr std::string_view Name = T::ReflectName_;
    template <typename V>
    static constexpr void VisitOwn(V&& visitor) {
        T::ReflectOwnFields_(visitor);
    }
};

template <typename T>
concept Record = std::is_class_v<T> && requires { Describe<T>::Name; };

namespace detail {
template <typename T> struct IsVector : std::false_type {};
template <typename T> struct IsVector<std::vector<T>> : std::true_type {};
template <typename T> struct IsList : std::false_type {};
template <typename T> struct IsList<List<T>> : std::true_type {};
template <typename T> struct IsDictionary : std::false_type {};
template <typename K, typename V> struct IsDictionary<Dictionary<K, V>> : std::true_type {};

template <typename T>
constexpr bool IsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                           !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                           !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>;

template <typename T>
constexpr bool OwnJsonMarker() {
    if constexpr (requires { typename T::ReflectJsonObjectOwner_; }) {
        return std::is_same_v<typename T::ReflectJsonObjectOwner_, T>;
    } else {
        return false;
    }
}

template <typename T>
constexpr bool FieldMarked(std::string_view name) {
    if constexpr (requires { T::ReflectJsonFields_; }) {
        for (std::string_view n : T::ReflectJsonFields_)
            if (n == name) return true;
    }
    return false;
}

template <typename Owner, typename M>
constexpr Field<Owner, M> MakeField(std::string_view name, M Owner::*member) {
    return Field<Owner, M>{name, member, FieldMarked<Owner>(name)};
}

}  // namespace detail

template <typename T>
constexpr Kind KindOf();

template <typename T>
constexpr bool IsSupported() {
    if constexpr (std::is_same_v<T, bool> || detail::IsInteger<T> || std::is_same_v<T, float> ||
                  std::is_same_v<T, double> || std::is_same_v<T, char16_t> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, Json>) {
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        return NamedEnum<T>;
    } else if constexpr (detail::IsVector<T>::value || detail::IsList<T>::value) {
        return IsSupported<typename T::value_type>();
    } else if constexpr (detail::IsDictionary<T>::value) {
        using K = typename T::key_type;
        constexpr bool scalarKey = std::is_same_v<K, bool> || detail::IsInteger<K> || std::is_same_v<K, float> ||
                                   std::is_same_v<K, double> || std::is_same_v<K, char16_t> ||
                                   std::is_same_v<K, std::string> || NamedEnum<K>;
        return scalarKey && IsSupported<typename T::mapped_type>();
    } else {
        return Record<T>;
    }
}

template <typename T>
constexpr Kind KindOf() {
    static_assert(IsSupported<T>(), "this type has no reflection kind: declare it or use a supported type");
    if constexpr (std::is_same_v<T, bool>) return Kind::Bool;
    else if constexpr (detail::IsInteger<T>) return Kind::Integer;
    else if constexpr (std::is_same_v<T, float>) return Kind::Float;
    else if constexpr (std::is_same_v<T, double>) return Kind::Double;
    else if constexpr (std::is_same_v<T, char16_t>) return Kind::Char;
    else if constexpr (std::is_enum_v<T>) return Kind::Enum;
    else if constexpr (std::is_same_v<T, std::string>) return Kind::Text;
    else if constexpr (std::is_same_v<T, Json>) return Kind::Json;
    else if constexpr (detail::IsVector<T>::value) return Kind::Array;
    else if constexpr (detail::IsList<T>::value) return Kind::List;
    else if constexpr (detail::IsDictionary<T>::value) return Kind::Dictionary;
    else return Kind::Record;
}

// True when the type itself carries the JsonObject marker (inherited markers do not count).
template <typename T>
constexpr bool HasJsonObjectMarker() {
    if constexpr (std::is_class_v<T>) return detail::OwnJsonMarker<T>();
    else return false;
}

// Calls visitor(field) for every field of a record, base fields first, in declaration order;
// `field` is a `Field<Owner, M>`.
template <Record T, typename V>
constexpr void ForEachFieldOf(V&& visitor) {
    using Base = typename Describe<T>::Base;
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>, "the declared base is not a base class");
        ForEachFieldOf<Base>(visitor);
    }
    Describe<T>::VisitOwn(visitor);
}

namespace detail {
template <Record T>
constexpr size_t CountFields() {
    size_t n = 0;
    ForEachFieldOf<T>([&](const auto&) { ++n; });
    return n;
}
}  // namespace detail

template <Record T>
inline constexpr size_t FieldCount = detail::CountFields<T>();

// Compile-time walk over every field: visitor(field, value) with value a (const) reference.
template <typename T, typename V>
    requires Record<std::remove_const_t<T>>
void ForEachField(T& obj, V&& visitor) {
    ForEachFieldOf<std::remove_const_t<T>>([&](const auto& f) { visitor(f, obj.*(f.Member)); });
}

// One field's run-time facts, for binding columns and keys by name.
struct FieldEntry {
    std::string_view Name;
    size_t Index;
    Kind FieldKind;
    bool JsonObject;      // the field carries the marker
    bool TypeJsonObject;  // the field's type carries the marker
};

template <Record T>
const std::vector<FieldEntry>& FieldEntries() {
    static const std::vector<FieldEntry> entries = [] {
        std::vector<FieldEntry> list;
        size_t index = 0;
        ForEachFieldOf<T>([&](const auto& f) {
            using M = typename std::decay_t<decltype(f)>::Type;
            list.push_back(FieldEntry{f.Name, index++, KindOf<M>(), f.JsonObject, HasJsonObjectMarker<M>()});
        });
        return list;
    }();
    return entries;
}

// The field of exactly this name (case-sensitive), or null. A derived field hides a base field
// of the same name. The map is built on first use and shared.
template <Record T>
const FieldEntry* FindField(std::string_view name) {
    static const std::unordered_map<std::string_view, size_t> byName = [] {
        std::unordered_map<std::string_view, size_t> map;
        for (const FieldEntry& e : FieldEntries<T>()) map[e.Name] = e.Index;
        return map;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &FieldEntries<T>()[it->second];
}

// Calls visitor(field, value) for the field at `index` (an index of FieldEntries); an index out
// of range calls nothing and gives false.
template <typename T, typename V>
    requires Record<std::remove_const_t<T>>
bool VisitField(T& obj, size_t index, V&& visitor) {
    size_t i = 0;
    bool found = false;
    ForEachFieldOf<std::remove_const_t<T>>([&](const auto& f) {
        if (i++ == index) {
            visitor(f, obj.*(f.Member));
            found = true;
        }
    });
    return found;
}

// A readable type name for messages: "int32", "float", "List<int32>", a record's declared name.
template <typename T>
std::string TypeName() {
    constexpr Kind kind = KindOf<T>();
    if constexpr (kind == Kind::Bool) return "bool";
    else if constexpr (kind == Kind::Integer)
        return std::string(std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * 8);
    else if constexpr (kind == Kind::Float) return "float";
    else if constexpr (kind == Kind::Double) return "double";
    else if constexpr (kind == Kind::Char) return "char";
    else if constexpr (kind == Kind::Enum) return "enum";
    else if constexpr (kind == Kind::Text) return "string";
    else if constexpr (kind == Kind::Json) return "json";
    else if constexpr (kind == Kind::Array) return TypeName<typename T::value_type>() + "[]";
    else if constexpr (kind == Kind::List) return "List<" + TypeName<typename T::value_type>() + ">";
    else if constexpr (kind == Kind::Dictionary)
        return "Dictionary<" + TypeName<typename T::key_type>() + "," + TypeName<typename T::mapped_type>() + ">";
    else return std::string(Describe<T>::Name);
}

}  // namespace platform::reflect

#define PR_RECORD_FIELD(ctx, name) visitor(::platform::reflect::detail::MakeField(#name, &ReflectSelf_::name));

#define PR_RECORD_BODY(Type, BaseType, ...)                                                      \
    using ReflectSelf_ = Type;                                                                   \
    using ReflectBase_ = BaseType;                                                               \
    static constexpr std::string_view ReflectName_ = #Type;                                      \
    template <typename ReflectVisitor_>                                                          \
    static constexpr void ReflectOwnFields_([[maybe_unused]] ReflectVisitor_& visitor) {         \
        PR_FOR_EACH(PR_RECORD_FIELD, _, __VA_ARGS__)                                             \
    }

// A record without a reflected base.
#define REFLECT_RECORD(Type, ...) PR_RECORD_BODY(Type, void, __VA_ARGS__)
// A record whose reflected base's fields come first.
#define REFLECT_DERIVED(Type, Base, ...) PR_RECORD_BODY(Type, Base, __VA_ARGS__)
// The JsonObject marker on the type (not inherited).
#define REFLECT_JSON_OBJECT(Type) using ReflectJsonObjectOwner_ = Type;
// The JsonObject marker on these fields of the class.
#define PR_JSON_FIELD_NAME(ctx, name) #name,
#define REFLECT_JSON_FIELDS(...) \
    static constexpr std::string_view ReflectJsonFields_[] = {PR_FOR_EACH(PR_JSON_FIELD_NAME, _, __VA_ARGS__)};
