// Enumerations with member names, declared once. The declaration gives the enum, its member table
// (`EnumMembers`, for parsing by name) and `EnumName` (the name of a value, empty when it has none),
// both found by argument-dependent lookup, so logging and the table loader see every enum alike.
//
//   REFLECT_ENUM(ESkillCast, None, Imminently, Bullet, DelayCast)          // numbered 0, 1, 2...
//   REFLECT_ENUM_VALUES(EDamageCalc, (RoleDamage, 0), (EnemyMaxHp, 1), (None, 100))
//
// Both declare `enum class Name : int32_t` in the current namespace.
#pragma once

#include <charconv>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/reflect/Preprocessor.h"

namespace platform::reflect {

struct EnumMember {
    int64_t Value;
    std::string_view Name;
};

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { EnumMembers(e) } -> std::convertible_to<std::span<const EnumMember>>;
};

template <NamedEnum E>
constexpr std::span<const EnumMember> MembersOf() {
    return EnumMembers(E{});
}

constexpr bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A member by name (ASCII case-insensitive, exactly as given: no trimming) or by number (any
// value of the underlying type, named or not). False leaves `out` alone.
template <NamedEnum E>
bool ParseEnum(std::string_view text, E& out) {
    for (const EnumMember& m : MembersOf<E>()) {
        if (EqualsIgnoreAsciiCase(m.Name, text)) {
            out = static_cast<E>(m.Value);
            return true;
        }
    }
    std::underlying_type_t<E> number{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, number);
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    out = static_cast<E>(number);
    return true;
}

}  // namespace platform::reflect

#define PR_ENUM_SEQ_DECL(ctx, name) name,
#define PR_ENUM_SEQ_ENTRY(ctx, name) {static_cast<int64_t>(ctx::name), #name},
#define PR_ENUM_VAL_DECL(ctx, pair) PR_ENUM_VAL_DECL_I pair
#define PR_ENUM_VAL_DECL_I(name, value) name = value,
#define PR_ENUM_VAL_ENTRY(ctx, pair) PR_ENUM_VAL_ENTRY_I pair
#define PR_ENUM_VAL_ENTRY_I(name, value) {static_cast<int64_t>(value), #name},

#define PR_ENUM_FUNCTIONS(EnumType_)                                                                  \
    constexpr std::span<const ::platform::reflect::EnumMember> EnumMembers(EnumType_) {               \
        return EnumType_##ReflectMembers_;                                                            \
    }                                                                                            \
    constexpr std::string_view EnumName(EnumType_ value) {                                            \
        for (const auto& m : EnumType_##ReflectMembers_)                                              \
            if (m.Value == static_cast<int64_t>(value)) return m.Name;                           \
        return {};                                                                               \
    }

#define REFLECT_ENUM(EnumType_, ...)                                                                  \
    enum class EnumType_ : int32_t { PR_FOR_EACH(PR_ENUM_SEQ_DECL, EnumType_, __VA_ARGS__) };            \
    inline constexpr ::platform::reflect::EnumMember EnumType_##ReflectMembers_[] = {                 \
        PR_FOR_EACH(PR_ENUM_SEQ_ENTRY, EnumType_, __VA_ARGS__)};                                       \
    PR_ENUM_FUNCTIONS(EnumType_)

#define REFLECT_ENUM_VALUES(EnumType_, ...)                                                           \
    enum class EnumType_ : int32_t { PR_FOR_EACH(PR_ENUM_VAL_DECL, EnumType_, __VA_ARGS__) };            \
    inline constexpr ::platform::reflect::EnumMember EnumType_##ReflectMembers_[] = {                 \
        PR_FOR_EACH(PR_ENUM_VAL_ENTRY, EnumType_, __VA_ARGS__)};                                       \
    PR_ENUM_FUNCTIONS(EnumType_)
