// A value crossing between the host and the scripts. The host builds these to call scripts and
// receives them as arguments; objects stay script objects (ScriptObject) until read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/js/ScriptObject.h"

namespace platform::js {

enum class ValueKind { Undefined, Null, Bool, Int32, Double, String, StringList, Record, Json, Object };

// A plain record of named numbers; reaches the scripts as a fresh object {name: number, ...}.
struct NumberField {
    std::string Name;
    double Value = 0;
};
using NumberRecord = std::vector<NumberField>;

// JSON text; reaches the scripts parsed (text that does not parse is an error of the call).
struct JsonText {
    std::string Text;
};

using StringList = std::vector<std::string>;

class ScriptValue {
public:
    ScriptValue() = default;  // undefined
    ScriptValue(std::nullptr_t) : V_(nullptr) {}
    ScriptValue(bool v) : V_(v) {}
    ScriptValue(int32_t v) : V_(v) {}
    ScriptValue(double v) : V_(v) {}
    ScriptValue(float v) : V_(static_cast<double>(v)) {}
    ScriptValue(std::string v) : V_(std::move(v)) {}
    ScriptValue(std::string_view v) : V_(std::string(v)) {}
    ScriptValue(const char* v) : V_(std::string(v)) {}
    ScriptValue(StringList v) : V_(std::move(v)) {}
    ScriptValue(NumberRecord v) : V_(std::move(v)) {}
    ScriptValue(JsonText v) : V_(std::move(v)) {}
    ScriptValue(ScriptObject v) : V_(std::move(v)) {}

    static ScriptValue Null() { return ScriptValue(nullptr); }

    ValueKind Kind() const { return static_cast<ValueKind>(V_.index()); }
    bool IsUndefined() const { return Kind() == ValueKind::Undefined; }
    bool IsNullish() const { return Kind() == ValueKind::Undefined || Kind() == ValueKind::Null; }
    bool IsNumber() const { return Kind() == ValueKind::Int32 || Kind() == ValueKind::Double; }
    bool IsString() const { return Kind() == ValueKind::String; }
    bool IsObject() const { return Kind() == ValueKind::Object; }
    bool IsCallable() const { return IsObject() && std::get<ScriptObject>(V_).IsCallable(); }

    // Direct access; null when the value is of another kind.
    const std::string* AsString() const { return std::get_if<std::string>(&V_); }
    const ScriptObject* AsObject() const { return std::get_if<ScriptObject>(&V_); }
    const StringList* AsStringList() const { return std::get_if<StringList>(&V_); }
    const NumberRecord* AsRecord() const { return std::get_if<NumberRecord>(&V_); }
    const JsonText* AsJson() const { return std::get_if<JsonText>(&V_); }

    // Conversions as the scripts' own rules give them (Boolean(v), Number(v), String(v)), with
    // the integer through the saturating cast.
    bool ToBool() const;
    double ToNumber() const;
    float ToFloat() const;
    int32_t ToInt32() const;
    std::string ToText() const;

    friend bool operator==(const ScriptValue&, const ScriptValue&);

private:
    std::variant<std::monostate, std::nullptr_t, bool, int32_t, double, std::string, StringList, NumberRecord,
                 JsonText, ScriptObject>
        V_;
};

inline bool operator==(const NumberField& a, const NumberField& b) { return a.Name == b.Name && a.Value == b.Value; }
inline bool operator==(const JsonText& a, const JsonText& b) { return a.Text == b.Text; }

}  // namespace platform::js
