// A reflected value to and from JSON by field name: records are objects (fields in declaration
// order), arrays and lists are arrays, dictionaries are objects keyed by the key's text, enums
// are numbers (a member name is accepted when reading), characters are one-character strings.
//
//   Json j = ToJson(value);
//   bool ok = FromJson(j, value);   // false on any mismatch; what did convert stays
//
// Reading never throws. Members without a field are ignored; fields without a member keep their
// value.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/reflect/Reflect.h"
#include "platform/reflect/Utf16Unit.h"

namespace platform::reflect {

// Converts values by recursion over their type: KindOf picks one branch at compile time, and
// containers and records call the same template again for their members. Dictionary keys take a
// separate path through a pair of helpers, because a JSON member name can only be text. Integers
// and numeric enums share one range-checked reader. On reading, a failure inside a container or
// record is remembered while the rest still converts, so the result false can come with a partly
// filled value.
template <typename T>
Json ToJson(const T& value);
template <typename T>
bool FromJson(const Json& json, T& out);

namespace detail {

template <typename T>
std::string ScalarKeyText(const T& key) {
    constexpr Kind kind = KindOf<T>();
    if constexpr (kind == Kind::Text) {
        return key;
    } else if constexpr (kind == Kind::Bool) {
        return key ? "true" : "false";
    } else if constexpr (kind == Kind::Char) {
        return Utf8FromUnit(key);
    } else if constexpr (kind == Kind::Enum) {
        // A value without a member name falls back to its number, so the entry still gets a key.
        std::string_view name = EnumName(key);
        return name.empty() ? std::to_string(static_cast<int64_t>(key)) : std::string(name);
    } else if constexpr (kind == Kind::Float || kind == Kind::Double) {
        char buf[64];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // value.
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, key);
        return ec == std::errc() ? std::string(buf, ptr) : std::string();
    } else {
        return std::to_string(key);
    }
}

// The way back from ScalarKeyText. Outside the enum branch, which leaves the matter to ParseEnum,
// `out` is written only when the text converts.
template <typename T>
bool ScalarKeyFromText(std::string_view text, T& out) {
    constexpr Kind kind = KindOf<T>();
    if constexpr (kind == Kind::Text) {
        out = std::string(text);
        return true;
    } else if constexpr (kind == Kind::Bool) {
        if (EqualsIgnoreAsciiCase(text, "true")) out = true;
        else if (EqualsIgnoreAsciiCase(text, "false")) out = false;
        else return false;
        return true;
    } else if constexpr (kind == Kind::Char) {
        auto unit = SingleUtf16Unit(text);
        if (!unit) return false;
        out = *unit;
        return true;
    } else if constexpr (kind == Kind::Enum) {
        return ParseEnum(text, out);
    } else {
        T v{};
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, v);
        // The whole text must be used up: for "12x" the parse stops at the x, ptr differs from end
        // and the key is refused. A number too large for T is refused through ec.
        if (text.empty() || ec != std::errc() || ptr != end) return false;
        out = v;
        return true;
    }
}

// Gives a number only when T can hold it exactly, and otherwise leaves `out` alone: 300 is refused
// for a uint8_t, whose maximum is 255.
template <typename T>
bool IntegerFromJson(const Json& j, T& out) {
    // Unsigned values go first because is_number_integer is true for them too, and those above the
    // int64_t maximum would not survive the signed read below.
    if (j.is_number_unsigned()) {
        const uint64_t v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
    }
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            // The sign is tested before the cast: -1 as uint64_t is 18446744073709551615, which
            // would pass the upper bound of a 64-bit T.
            if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
        } else {
            if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<T>::max()))
                return false;
        }
        out = static_cast<T>(v);
        return true;
    }
    if (j.is_number_float()) {
        // A whole number written with a fraction or exponent (2.0, 1e3) is still that number.
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) return false;
        // As a double, the int64_t maximum 9223372036854775807 rounds up to 9223372036854775808,
        // and that value would pass the test and overflow the cast. A long double with a 64-bit
        // mantissa holds the limit exactly.
        const long double ld = d;
        if (ld < static_cast<long double>(std::numeric_limits<T>::min()) ||
            ld > static_cast<long double>(std::numeric_limits<T>::max()))
            return false;
        out = static_cast<T>(d);
        return true;
    }
    return false;
}

}  // namespace detail

template <typename T>
[[gnu::noinline]] Json ToJson(const T& value) {
    constexpr Kind kind = KindOf<T>();
    if constexpr (kind == Kind::Float) {
        // The shortest decimal that reads back as this float, so 0.6f is written 0.6.
        char buf[32];
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
        // Widening 0.6f directly gives about 0.6000000238; parsing its short text as a double
        // gives 0.6. Infinities and NaN skip the parse and keep the plain widening.
        double widened = value;
        if (ec == std::errc() && std::isfinite(value)) std::from_chars(buf, ptr, widened);
        return Json(widened);
    } else if constexpr (kind == Kind::Bool || kind == Kind::Integer || kind == Kind::Double || kind == Kind::Text) {
        return Json(value);
    } else if constexpr (kind == Kind::Char) {
        return Json(Utf8FromUnit(value));
    } else if constexpr (kind == Kind::Enum) {
        return Json(static_cast<int64_t>(value));
    } else if constexpr (kind == Kind::Json) {
        return value;
    } else if constexpr (kind == Kind::Array || kind == Kind::List) {
        Json arr = Json::array();
        // Naming value_type converts whatever the iterator yields, such as a std::vector<bool>
        // proxy, to the element type first.
        for (const auto& item : value) arr.push_back(ToJson<typename T::value_type>(item));
        return arr;
    } else if constexpr (kind == Kind::Dictionary) {
        Json obj = Json::object();
        // Assignment through [] overwrites, so of two keys with the same text the later value
        // stands.
        for (const auto& [k, v] : value) obj[detail::ScalarKeyText(k)] = ToJson(v);
        return obj;
    } else {
        Json obj = Json::object();
        ForEachField(value, [&](const auto& field, const auto& v) { obj[std::string(field.Name)] = ToJson(v); });
        return obj;
    }
}

// What a failure leaves in `out` depends on the kind. A JSON value of the wrong type leaves a
// container or record as it was; once the type fits, a container is replaced as a whole, even if
// some items failed, while a record is updated field by field in place.
template <typename T>
[[gnu::noinline]] bool FromJson(const Json& j, T& out) {
    constexpr Kind kind = KindOf<T>();
    if constexpr (kind == Kind::Bool) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (kind == Kind::Integer) {
        return detail::IntegerFromJson(j, out);
    } else if constexpr (kind == Kind::Float || kind == Kind::Double) {
        if (!j.is_number()) return false;
        const double d = j.get<double>();
        if constexpr (kind == Kind::Float) {
            // Narrowing a finite double beyond the float range is undefined, so 1e39 is refused
            // here; an infinity may pass, since float has one.
            if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
        }
        out = static_cast<T>(d);
        return true;
    } else if constexpr (kind == Kind::Char) {
        if (!j.is_string()) return false;
        auto unit = SingleUtf16Unit(j.get_ref<const std::string&>());
        if (!unit) return false;
        out = *unit;
        return true;
    } else if constexpr (kind == Kind::Enum) {
        if (j.is_string()) return ParseEnum(j.get_ref<const std::string&>(), out);
        // Any number that fits int32_t is taken, whether or not a member has that value.
        int32_t v = 0;
        if (!detail::IntegerFromJson(j, v)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (kind == Kind::Text) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (kind == Kind::Json) {
        out = j;
        return true;
    } else if constexpr (kind == Kind::Array || kind == Kind::List) {
        if (!j.is_array()) return false;
        bool ok = true;
        T result;
        for (const Json& item : j) {
            typename T::value_type v{};
            // FromJson stands left of && so that it still runs after an earlier failure. A failed
            // item is pushed all the same, which keeps the later ones at their index: [1,"x",3]
            // read as integers gives 1, 0, 3 and false.
            ok = FromJson(item, v) && ok;
            result.push_back(std::move(v));
        }
        out = std::move(result);
        return ok;
    } else if constexpr (kind == Kind::Dictionary) {
        if (!j.is_object()) return false;
        bool ok = true;
        T result;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::key_type key{};
            // An entry whose key cannot be read is dropped, whereas one whose value fails stays,
            // with whatever part of the value did convert.
            if (!detail::ScalarKeyFromText(it.key(), key)) {
                ok = false;
                continue;
            }
            typename T::mapped_type v{};
            ok = FromJson(it.value(), v) && ok;
            // Different names can read as one key, such as "1" and "01" for an integer. Add keeps
            // the first and the duplicate counts as a mismatch.
            if (!result.Add(std::move(key), std::move(v))) ok = false;
        }
        out = std::move(result);
        return ok;
    } else {
        if (!j.is_object()) return false;
        bool ok = true;
        // Each field is read over its present value, so a nested record also keeps the fields its
        // object lacks. Records inside a list or dictionary start from a fresh value instead.
        ForEachField(out, [&](const auto& field, auto& v) {
            auto it = j.find(std::string(field.Name));
            if (it != j.end()) ok = FromJson(*it, v) && ok;
        });
        return ok;
    }
}

}  // namespace platform::reflect
