// The cell value notation: quoted texts, [lists], {key = value} dictionaries and bare tokens,
// parsed into a tree of `ParsedValue`s and converted into a reflected field type.
//
// Conversions report two kinds of trouble through `ConvertStatus`: `Failed` (a scalar did not
// convert; the caller logs a mismatch line and goes on) and `Fatal` (a value that cannot be
// stored at all, such as a missing element of a list of numbers; the whole table load fails).
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/reflect/Reflect.h"
#include "platform/reflect/Utf16Unit.h"

namespace app {

// Values and entries contain each other. The vector in ParsedValue may name the incomplete type,
// but it has to be complete before any vector member is used.
struct ParsedEntry;

// Only the member that belongs to `Kind` is filled. None means that no value stood there, which
// differs from a quoted empty text: that is a Text with an empty string.
struct ParsedValue {
    enum class Shape { None, Text, List, Dictionary };
    Shape Kind = Shape::None;
    std::string Text;
    std::vector<ParsedValue> Items;    // a list, in written order
    std::vector<ParsedEntry> Entries;  // a dictionary, in first-written order

    static ParsedValue MakeText(std::string text);
    bool IsNone() const { return Kind == Shape::None; }
};

struct ParsedEntry {
    std::string first;
    ParsedValue second;
};

// Defined after ParsedEntry because creating and returning a ParsedValue needs the complete
// element type of `Entries`.
inline ParsedValue ParsedValue::MakeText(std::string text) {
    ParsedValue v;
    v.Kind = Shape::Text;
    v.Text = std::move(text);
    return v;
}

// The flags gather over one conversion. Once `Fatal` is filled, further ConvertType calls return
// false at once, but an enclosing array or record may still return true, so callers must look at
// `Fatal` itself and not only at the result.
struct ConvertStatus {
    bool Failed = false;
    std::string Fatal;  // non-empty: the value cannot be stored; the load as a whole fails
};

// A cell takes one of two ways through AssignObject. Text, scalars and JSON are converted straight
// from the cell text; lists, arrays, dictionaries and records go through ToObject, which builds a
// ParsedValue tree with Format and walks it with ConvertType. The tree walk returns to ParseScalar
// for its keys and leaves, and to the dictionary form of AssignObject for records.
class Formatter {
public:
    struct Token {
        static constexpr char ListStart = '[';
        static constexpr char ListEnd = ']';
        static constexpr char StringScope = '"';
        static constexpr char StringEscape = '\\';
        static constexpr char DictionaryStart = '{';
        static constexpr char DictionaryEnd = '}';
        static constexpr char FragmentSeparator = ',';
        static constexpr char DictionarySeparator = '=';
    };

    // Lists and dictionaries nested deeper than this read as none, with the rest of the text.
    static constexpr int MaxNesting = 256;

    // Blank, TAB, LF, CR, VT, FF.
    static bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static std::string_view TrimWhiteSpace(std::string_view text);

    // The first value of the text. `tooDeep` is set when the nesting limit cut the text short.
    static ParsedValue Format(std::string_view text);
    static ParsedValue Format(std::string_view text, size_t start, size_t& next, bool& tooDeep);

    // Scalar conversion of a text: integers, floats, truth values, characters, enums, text.
    template <typename T>
    static bool ParseScalar(std::string_view text, T& out);

    // Converts a parsed value; true when it gave a value (false: none).
    template <typename T>
    static bool ConvertType(const ParsedValue& value, T& out, ConvertStatus& status);

    // Parses the first value of the text and converts it; an empty or blank text gives none.
    template <typename T>
    static std::optional<T> ToObject(std::string_view text, ConvertStatus& status);

    // The field form: one cell text into a field of type M. Returns the success flag (no scalar
    // failure); a fatal problem is left in `status.Fatal`.
    template <typename M>
    static bool AssignObject(M& field, std::string_view text, ConvertStatus& status);

    // The dictionary form: a parsed dictionary's entries into a record's fields.
    template <typename T>
    static bool AssignObject(T& record, const ParsedValue& dictionary, ConvertStatus& status);

private:
    static bool ParseIntegerText(std::string_view text, int64_t& out, int64_t lo, int64_t hi);
    static bool ParseUnsignedText(std::string_view text, uint64_t& out, uint64_t hi);
    template <typename F>
    static bool ParseFloatingText(std::string_view text, F& out);
    static std::string_view DropPlus(std::string_view text);
    static bool IsNonFinite(std::string_view text);
    static std::string StripIntegerPartCommas(std::string_view text, bool& ok);

    // The kinds for which a missing list element or dictionary value is fatal. Texts, records,
    // containers and JSON get a default value there instead. The cell form of AssignObject also
    // uses this to choose direct scalar parsing.
    template <typename T>
    static constexpr bool IsPlain() {
        constexpr auto k = platform::reflect::KindOf<T>();
        using platform::reflect::Kind;
        return k == Kind::Bool || k == Kind::Integer || k == Kind::Float || k == Kind::Double || k == Kind::Char ||
               k == Kind::Enum;
    }
};

// ---- templates ----

template <typename F>
bool Formatter::ParseFloatingText(std::string_view text, F& out) {
    // "+1,234.5" loses its plus, then its comma, and "1234.5" is parsed.
    std::string_view t = DropPlus(TrimWhiteSpace(text));
    if (t.empty() || IsNonFinite(t)) return false;
    bool ok = true;
    std::string digits = StripIntegerPartCommas(t, ok);
    // `digits` is empty when the text held nothing but commas.
    if (!ok || digits.empty()) return false;
    F v{};
    const char* end = digits.data() + digits.size();
    // Parsing straight into F rounds only once, and a number outside F's range, such as "1e999",
    // fails instead of becoming infinite.
    auto [ptr, ec] = std::from_chars(digits.data(), end, v, std::chars_format::general);
    if (ec != std::errc() || ptr != end) return false;
    out = v;
    return true;
}

// `out` is written only when the result is true, so a failed cell leaves the field's earlier
// value. Text is taken exactly as it stands, while numbers, truth values and enum names are
// trimmed first.
template <typename T>
bool Formatter::ParseScalar(std::string_view text, T& out) {
    using platform::reflect::Kind;
    constexpr Kind kind = platform::reflect::KindOf<T>();
    if constexpr (kind == Kind::Text) {
        out = std::string(text);
        return true;
    } else if constexpr (kind == Kind::Bool) {
        std::string_view t = TrimWhiteSpace(text);
        if (platform::reflect::EqualsIgnoreAsciiCase(t, "true")) out = true;
        else if (platform::reflect::EqualsIgnoreAsciiCase(t, "false")) out = false;
        else return false;
        return true;
    } else if constexpr (kind == Kind::Char) {
        // Handed over untrimmed, so that a blank can itself be the character.
        auto unit = platform::reflect::SingleUtf16Unit(text);
        if (!unit) return false;
        out = *unit;
        return true;
    } else if constexpr (kind == Kind::Float || kind == Kind::Double) {
        return ParseFloatingText(text, out);
    } else if constexpr (kind == Kind::Integer) {
        if constexpr (std::is_signed_v<T>) {
            int64_t v = 0;
            // The limits of T are checked on the 64-bit value, so the cast below cannot cut
            // anything off: "40000" is refused for a signed 16-bit T.
            if (!ParseIntegerText(text, v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(v);
        } else {
            uint64_t v = 0;
            if (!ParseUnsignedText(text, v, std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(v);
        }
        return true;
    } else if constexpr (kind == Kind::Enum) {
        std::string_view t = TrimWhiteSpace(text);
        // Names are tried before numbers, ignoring case, and the first match wins. A number need
        // not belong to a named member; it only has to lie within the limits passed below.
        for (const auto& m : platform::reflect::MembersOf<T>()) {
            if (platform::reflect::EqualsIgnoreAsciiCase(m.Name, t)) {
                out = static_cast<T>(m.Value);
                return true;
            }
        }
        int64_t v = 0;
        using U = std::underlying_type_t<T>;
        if (!ParseIntegerText(t, v, std::numeric_limits<U>::min(), std::numeric_limits<U>::max())) return false;
        out = static_cast<T>(v);
        return true;
    } else {
        static_assert(kind == Kind::Text, "not a scalar type");
        return false;
    }
}

// False means that `out` was left alone, since results are built aside and moved in at the end. A
// value of the wrong shape for a list, dictionary, record or text gives false without setting a
// flag, and the caller decides what stands in for it.
template <typename T>
bool Formatter::ConvertType(const ParsedValue& value, T& out, ConvertStatus& status) {
    using platform::reflect::Kind;
    constexpr Kind kind = platform::reflect::KindOf<T>();
    if (!status.Fatal.empty()) return false;
    if constexpr (kind == Kind::Array) {
        if (value.Kind != ParsedValue::Shape::List) return false;
        T result(value.Items.size());
        for (size_t i = 0; i < value.Items.size(); ++i) {
            typename T::value_type element{};
            // An array keeps its length and positions: [1,x,3] into an array of integers has three
            // slots, the middle one stays as the constructor made it, and `Failed` is set.
            if (ConvertType(value.Items[i], element, status)) result[i] = std::move(element);
        }
        out = std::move(result);
        return true;
    } else if constexpr (kind == Kind::List) {
        using E = typename T::value_type;
        if (value.Kind != ParsedValue::Shape::List) return false;
        T result;
        for (const ParsedValue& item : value.Items) {
            E element{};
            if (!ConvertType(item, element, status)) {
                if constexpr (IsPlain<E>()) {
                    if (status.Fatal.empty())
                        status.Fatal = "a " + platform::reflect::TypeName<T>() + " element has no value";
                    return false;
                }
                // The empty element keeps later elements at their written index.
                element = E{};
            }
            result.push_back(std::move(element));
        }
        out = std::move(result);
        return true;
    } else if constexpr (kind == Kind::Dictionary) {
        using K = typename T::key_type;
        using V = typename T::mapped_type;
        if (value.Kind != ParsedValue::Shape::Dictionary) return false;
        T result;
        for (const auto& [keyText, item] : value.Entries) {
            K key{};
            // A key that does not convert costs only its own entry; the others are still read.
            if (!ParseScalar(keyText, key)) {
                status.Failed = true;
                continue;
            }
            V element{};
            if (!ConvertType(item, element, status)) {
                if constexpr (IsPlain<V>()) {
                    if (status.Fatal.empty())
                        status.Fatal = "a " + platform::reflect::TypeName<T>() + " value has no value: " + keyText;
                    return false;
                }
                element = V{};
            }
            // The parser has already merged keys with the same text, but different texts can
            // convert to one key: "1" and "+1" are both 1 for an integer key.
            if (!result.Add(std::move(key), std::move(element))) {
                status.Fatal = "two keys of a " + platform::reflect::TypeName<T>() + " are the same: " + keyText;
                return false;
            }
        }
        out = std::move(result);
        return true;
    } else if constexpr (kind == Kind::Text) {
        if (value.Kind != ParsedValue::Shape::Text) return false;
        out = value.Text;
        return true;
    } else if constexpr (kind == Kind::Enum) {
        // An empty text counts as no value and not as a failure, in line with the cell form, where
        // an empty enum cell succeeds.
        if (value.Kind != ParsedValue::Shape::Text || value.Text.empty()) return false;
        if (ParseScalar(value.Text, out)) return true;
        status.Failed = true;
        return false;
    } else if constexpr (kind == Kind::Record) {
        if (value.Kind != ParsedValue::Shape::Dictionary) return false;
        T result{};
        // The result can be ignored because a failure is already recorded in `status`; the fields
        // that did convert are still used.
        AssignObject(result, value, status);
        out = std::move(result);
        return true;
    } else if constexpr (kind == Kind::Json) {
        // JSON inside a list or dictionary has to be quoted when it contains braces or commas,
        // since bare ones would be read as this notation.
        if (value.Kind != ParsedValue::Shape::Text) return false;
        auto parsed = platform::reflect::Json::parse(value.Text, nullptr, false);
        if (parsed.is_discarded()) {
            status.Failed = true;
            return false;
        }
        out = std::move(parsed);
        return true;
    } else {
        // Unlike the container kinds, a plain value that is absent also counts as a failure.
        if (value.Kind == ParsedValue::Shape::Text && ParseScalar(value.Text, out)) return true;
        status.Failed = true;
        return false;
    }
}

template <typename T>
bool Formatter::AssignObject(T& record, const ParsedValue& dictionary, ConvertStatus& status) {
    static_assert(platform::reflect::Record<T>, "the dictionary form assigns records only");
    if (dictionary.Kind != ParsedValue::Shape::Dictionary) return false;
    // The earlier failure is set aside so that the result speaks for this record alone, then
    // merged back at the end.
    const bool failedBefore = status.Failed;
    status.Failed = false;
    platform::reflect::ForEachField(record, [&](const auto& field, auto& member) {
        using M = std::decay_t<decltype(member)>;
        // Entries that name no field are passed over without a report. An entry without a value
        // leaves the field as it was, but one that does not convert resets it to M{}.
        for (const auto& [key, item] : dictionary.Entries) {
            if (key != field.Name || item.IsNone()) continue;
            M converted{};
            if (ConvertType(item, converted, status)) member = std::move(converted);
            else member = M{};
        }
    });
    const bool ok = !status.Failed;
    status.Failed = status.Failed || failedBefore;
    return ok;
}

template <typename T>
std::optional<T> Formatter::ToObject(std::string_view text, ConvertStatus& status) {
    size_t next = 0;
    bool tooDeep = false;
    // Anything after the first value is ignored. Text cut short by the nesting limit is marked as
    // failed, yet the part that was read is still converted.
    ParsedValue parsed = Format(text, 0, next, tooDeep);
    if (tooDeep) status.Failed = true;
    T out{};
    if (!ConvertType(parsed, out, status)) return std::nullopt;
    return out;
}

template <typename M>
bool Formatter::AssignObject(M& field, std::string_view text, ConvertStatus& status) {
    using platform::reflect::Kind;
    constexpr Kind kind = platform::reflect::KindOf<M>();
    if constexpr (kind == Kind::Text) {
        field = std::string(text);
        return true;
    } else if constexpr (kind == Kind::Enum) {
        // An empty enum cell keeps the field's value and succeeds, whereas an empty number or
        // truth value cell fails.
        if (text.empty()) return true;
        return ParseScalar(text, field);
    } else if constexpr (IsPlain<M>()) {
        return ParseScalar(text, field);
    } else if constexpr (kind == Kind::Json) {
        auto parsed = platform::reflect::Json::parse(text, nullptr, false);
        if (parsed.is_discarded()) return false;
        field = std::move(parsed);
        return true;
    } else {
        // A fresh status keeps failures of earlier cells out of this cell's result. The scalar and
        // JSON branches above report failure through the return value only.
        ConvertStatus local;
        std::optional<M> value = ToObject<M>(text, local);
        // Checked before the value is used, because a conversion can give a value and still have
        // filled `Fatal`.
        if (!local.Fatal.empty()) {
            status.Fatal = local.Fatal;
            return false;
        }
        // A blank cell gives no value and no failure for a list or dictionary, so the field keeps
        // what it had and the call succeeds.
        if (value) field = std::move(*value);
        if (local.Failed) status.Failed = true;
        return !local.Failed;
    }
}

}  // namespace app
