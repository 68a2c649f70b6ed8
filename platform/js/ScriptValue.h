// A value crossing between the host and the scripts. The host builds these to call scripts and
// receives them as arguments; objects stay script objects (ScriptObject) until read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/js/ScriptObject.h"

namespace platform::js {

enum class ValueKind { Undefined, Null, Bool, Int32, Double, String, StringList, Record, Json, Object, Name };

// A plain record of named numbers; reaches the scripts as a fresh object {name: number, ...}. The
// names are literals and the fields are held inline: the host sends such records with events every
// frame, and building one takes nothing from the heap.
struct NumberField {
    const char* Name = "";
    double Value = 0;
};

class NumberRecord {
public:
    static constexpr size_t Capacity = 8;

    NumberRecord() = default;
    // A record that would not fit is refused outright: a field silently left out would reach the
    // scripts as undefined.
    NumberRecord(std::initializer_list<NumberField> fields) {
        for (const NumberField& f : fields) push_back(f);
    }
    void push_back(const NumberField& f) {
        if (Count_ == Capacity) throw std::length_error("a number record holds at most 8 fields");
        Fields_[Count_++] = f;
    }
    size_t size() const { return Count_; }
    bool empty() const { return Count_ == 0; }
    const NumberField& operator[](size_t i) const { return Fields_[i]; }
    const NumberField* begin() const { return Fields_; }
    const NumberField* end() const { return Fields_ + Count_; }

    friend bool operator==(const NumberRecord& a, const NumberRecord& b);

private:
    NumberField Fields_[Capacity];
    size_t Count_ = 0;
};

// A text the caller keeps alive for as long as the value lives (a name sent with every event):
// copied without a copy of its text, and handed to the scripts as the engine's interned string of
// it. Only for values going to the scripts; nothing read back from them is of this kind.
struct NameText {
    std::string_view Text;
};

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
    ScriptValue(NameText v) : V_(v) {}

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
    const NameText* AsName() const { return std::get_if<NameText>(&V_); }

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
                 JsonText, ScriptObject, NameText>
        V_;
};

inline bool operator==(const NumberField& a, const NumberField& b) {
    return std::string_view(a.Name) == b.Name && a.Value == b.Value;
}
inline bool operator==(const NumberRecord& a, const NumberRecord& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}
inline bool operator==(const NameText& a, const NameText& b) { return a.Text == b.Text; }
inline bool operator==(const JsonText& a, const JsonText& b) { return a.Text == b.Text; }

}  // namespace platform::js
