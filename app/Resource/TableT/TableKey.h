// The key of a table row: a 32-bit integer, an enum member or a text. Keys of different kinds
// never match: the integer 3 is not the enum member whose value is 3.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/reflect/ReflectEnum.h"

namespace app {

class TableKey {
public:
    static TableKey Int(int32_t value) { return TableKey(Kind::Int, value, nullptr, {}); }
    static TableKey Text(std::string value) { return TableKey(Kind::Text, 0, nullptr, std::move(value)); }
    template <platform::reflect::NamedEnum E>
    static TableKey Enum(E value) {
        const std::string_view name = EnumName(value);
        const auto number = static_cast<int64_t>(value);
        return TableKey(Kind::Enum, number, &typeid(E), name.empty() ? std::to_string(number) : std::string(name));
    }

    bool IsText() const { return kind_ == Kind::Text; }
    // Integer and enum keys have a number; text keys have none.
    std::optional<int64_t> Number() const {
        if (kind_ == Kind::Text) return std::nullopt;
        return number_;
    }
    bool IsIntKey(int32_t value) const { return kind_ == Kind::Int && number_ == value; }
    // The key as a log line shows it: the number, the member name, or the text.
    std::string ToString() const { return kind_ == Kind::Int ? std::to_string(number_) : text_; }

    friend bool operator==(const TableKey& a, const TableKey& b) {
        if (a.kind_ != b.kind_) return false;
        switch (a.kind_) {
            case Kind::Int: return a.number_ == b.number_;
            case Kind::Enum: return a.number_ == b.number_ && *a.enumType_ == *b.enumType_;
            case Kind::Text: return a.text_ == b.text_;
        }
        return false;
    }

    size_t Hash() const {
        if (kind_ == Kind::Text) return std::hash<std::string>()(text_);
        const size_t h = std::hash<int64_t>()(number_);
        return kind_ == Kind::Enum ? h ^ (enumType_->hash_code() * 31u) : h;
    }

private:
    enum class Kind { Int, Enum, Text };
    TableKey(Kind kind, int64_t number, const std::type_info* enumType, std::string text)
        : kind_(kind), number_(number), enumType_(enumType), text_(std::move(text)) {}
    Kind kind_;
    int64_t number_;
    const std::type_info* enumType_;
    std::string text_;
};

struct TableKeyHash {
    size_t operator()(const TableKey& k) const { return k.Hash(); }
};

}  // namespace app
