/*
 * Converts a ScriptValue to bool, number or text by switching on its kind, largely after the
 * scripts' own conversion rules. ToFloat and ToInt32 build on the number conversion. Text for a
 * held script object comes from the object itself and may run script code, while the other
 * conversions use only the data stored in the value.
 */
#include "platform/js/ScriptValue.h"

#include <charconv>
#include <cmath>

#include "platform/engine/NumericCast.h"

namespace platform::js {

namespace {

// Number-to-text as the scripts write it for the common cases: integers without a fraction,
// others in their shortest round-trip form.
std::string NumberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Catches negative zero as well, which compares equal to 0 and which to_chars would write as
    // "-0".
    if (v == 0) return "0";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "NaN";
    return std::string(buf, end);
}

}  // namespace

bool ScriptValue::ToBool() const {
    switch (Kind()) {
        case ValueKind::Undefined:
        case ValueKind::Null: return false;
        case ValueKind::Bool: return std::get<bool>(V_);
        case ValueKind::Int32: return std::get<int32_t>(V_) != 0;
        case ValueKind::Double: {
            double d = std::get<double>(V_);
            return d != 0 && !std::isnan(d);
        }
        case ValueKind::String: return !std::get<std::string>(V_).empty();
        case ValueKind::Name: return !std::get<NameText>(V_).Text.empty();
        // Lists, records, JSON text and objects count as true even when they are empty.
        default: return true;
    }
}

double ScriptValue::ToNumber() const {
    switch (Kind()) {
        case ValueKind::Null: return 0;
        case ValueKind::Bool: return std::get<bool>(V_) ? 1 : 0;
        case ValueKind::Int32: return std::get<int32_t>(V_);
        case ValueKind::Double: return std::get<double>(V_);
        case ValueKind::String:
        case ValueKind::Name: {
            const std::string_view s =
                Kind() == ValueKind::Name ? std::get<NameText>(V_).Text : std::string_view(std::get<std::string>(V_));
            size_t b = s.find_first_not_of(" \t\r\n");
            if (b == std::string_view::npos) return 0;
            size_t e = s.find_last_not_of(" \t\r\n");
            double d = 0;
            auto [end, ec] = std::from_chars(s.data() + b, s.data() + e + 1, d);
            // The number must fill the whole trimmed text: " 12.5 " gives 12.5, while "12px" stops
            // at the p and gives NaN. Text of blanks alone has already given 0.
            if (ec != std::errc() || end != s.data() + e + 1) return std::nan("");
            return d;
        }
        // Undefined and the compound kinds give NaN; a held object is not asked for its value.
        default: return std::nan("");
    }
}

float ScriptValue::ToFloat() const { return static_cast<float>(ToNumber()); }

int32_t ScriptValue::ToInt32() const {
    if (Kind() == ValueKind::Int32) return std::get<int32_t>(V_);
    return platform::engine::SaturatingCast<int32_t>(ToNumber());
}

std::string ScriptValue::ToText() const {
    switch (Kind()) {
        case ValueKind::Undefined: return "undefined";
        case ValueKind::Null: return "null";
        case ValueKind::Bool: return std::get<bool>(V_) ? "true" : "false";
        case ValueKind::Int32: return std::to_string(std::get<int32_t>(V_));
        case ValueKind::Double: return NumberText(std::get<double>(V_));
        case ValueKind::String: return std::get<std::string>(V_);
        case ValueKind::Name: return std::string(std::get<NameText>(V_).Text);
        case ValueKind::StringList: {
            const StringList& list = std::get<StringList>(V_);
            std::string out;
            for (size_t i = 0; i < list.size(); ++i) {
                if (i) out += ',';
                out += list[i];
            }
            return out;
        }
        case ValueKind::Record: return "[object Object]";
        // The raw JSON text, not what String() would give for the parsed value.
        case ValueKind::Json: return std::get<JsonText>(V_).Text;
        case ValueKind::Object: return std::get<ScriptObject>(V_).ToText();
    }
    return {};
}

// The kind must match as well as the content: Int32 1 differs from Double 1, and a String from a
// Name with the same text. NaN differs from itself.
bool operator==(const ScriptValue& a, const ScriptValue& b) { return a.V_ == b.V_; }

}  // namespace platform::js
