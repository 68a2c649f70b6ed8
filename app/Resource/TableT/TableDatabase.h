// The config table store: parses table texts into keyed tables of records, caches them by
// name, and holds replacement texts that take the place of the shipped ones.
//
//   TableT<SkillDeploy> skills = TableDatabase::Load<SkillDeploy>("Skill");
//   if (auto row = skills.GetSection(7)) ...
//
// Tables are shared and immutable once loaded; a table a caller holds stays valid after UnLoad.
// Every operation is safe from any thread; a load as a whole is not atomic.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/Debug/Dbg.h"
#include "app/Resource/TableT/BaseDeploy.h"
#include "app/Resource/TableT/Formatter.h"
#include "app/Resource/TableT/RecordClass.h"
#include "app/Resource/TableT/Table.h"
#include "app/Resource/TableT/TableT.h"
#include "platform/reflect/JsonMapping.h"

namespace app {

class TableDatabase {
public:
    static constexpr char FieldDelimiter = '\t';
    static constexpr int MainKey = 0;

    // One header column: the field it names (null: the column is ignored) and its markers.
    struct FieldInfoEx {
        const platform::reflect::FieldEntry* FieldInfo = nullptr;
        int TypeAttrCount = 0;
        int FieldAttrCount = 0;
    };

    // Cached load; null when the table has no text or does not parse.
    static std::shared_ptr<const Table> Load(const RecordClass& recordClass, std::string_view name,
                                             ErrorList* errors = nullptr);
    // The typed form; an empty view (false) when there is no table, with "配置表不存在:" logged.
    template <typename T>
    static TableT<T> Load(std::string_view name, ErrorList* errors = nullptr);

    // The replacement text of the table, else its shipped text; "" (logged) when there is none.
    static std::string LoadTableString(std::string_view name);
    // Parses a table text. An empty md5 means the digest is computed from the text.
    static std::shared_ptr<Table> LoadByString(const RecordClass& recordClass, std::string_view text,
                                               std::string_view name, std::string_view md5, ErrorList* errors);
    // Puts one (unquoted, unescaped) cell into its field.
    template <typename T>
    static void SetField(T& record, const platform::reflect::FieldEntry& field, std::string_view cell,
                         CellContext& context);
    // The value unchanged when its first non-blank character is `open`, else open + value + close.
    static std::string TrimSpace(std::string_view value, char open, char close);
    // A header cell's field name: one leading "sz_", "js_" or else "b_" removed, then a trailing "__s".
    static std::string HeaderFieldName(std::string_view cell);

    static void SetHotTableText(std::string_view name, std::string text);
    static void UnLoad(std::string_view name);
    static void UnLoadAll();
    static void ClearCache();
    static void ClearTextCache();
};

// ---- templates ----

template <typename T>
TableT<T> TableDatabase::Load(std::string_view name, ErrorList* errors) {
    auto table = Load(RecordClass::Of<T>(), name, errors);
    if (!table) {
        Dbg::LogError(std::string("配置表不存在:") + std::string(name));
        return TableT<T>();
    }
    return TableT<T>(std::move(table));
}

namespace table_detail {
// One cell into a value of type M. Kept out of line: a record walks all its fields, and this
// body once per field type is enough.
template <typename M>
[[gnu::noinline]] void SetFieldValue(M& value, std::string_view recordName, std::string_view fieldName,
                                     bool fieldMarked, std::string_view cell, CellContext& context) {
    using namespace platform::reflect;
    constexpr Kind kind = KindOf<M>();
    auto jsonFailed = [&] {
        Dbg::Log(std::string("error json format: ") + std::string(recordName) + " " + TypeName<M>() + " " +
                 std::string(fieldName) + " " + std::string(cell));
    };
    if constexpr (kind == Kind::Json) {
        Json parsed = Json::parse(cell, nullptr, false);
        if (parsed.is_discarded()) return jsonFailed();
        value = std::move(parsed);
    } else {
        if (fieldMarked || HasJsonObjectMarker<M>()) {
            Json parsed = Json::parse(cell, nullptr, false);
            M converted{};
            if (parsed.is_discarded() || !FromJson(parsed, converted)) return jsonFailed();
            value = std::move(converted);
            return;
        }
        std::string text;
        if constexpr (kind == Kind::Array || kind == Kind::List) {
            text = TableDatabase::TrimSpace(cell, Formatter::Token::ListStart, Formatter::Token::ListEnd);
        } else if constexpr (kind == Kind::Record || kind == Kind::Dictionary) {
            text = TableDatabase::TrimSpace(cell, Formatter::Token::DictionaryStart, Formatter::Token::DictionaryEnd);
        } else {
            text = std::string(cell);
        }
        ConvertStatus status;
        const bool ok = Formatter::AssignObject(value, std::string_view(text), status);
        if (!status.Fatal.empty()) {
            context.Fatal = std::move(status.Fatal);
            return;
        }
        if (!ok) {
            std::string line = std::string(context.TableName) + ".tab 配置错误, Value与定义的类型不匹配: " + text;
            Dbg::LogError(std::string_view(line));
            if (context.Errors) context.Errors->push_back(std::move(line));
        }
    }
}
}  // namespace table_detail

template <typename T>
void TableDatabase::SetField(T& record, const platform::reflect::FieldEntry& entry, std::string_view cell,
                             CellContext& context) {
    platform::reflect::VisitField(record, entry.Index, [&](const auto& field, auto& value) {
        table_detail::SetFieldValue(value, platform::reflect::Describe<T>::Name, field.Name, field.JsonObject, cell,
                                    context);
    });
}

template <typename T>
const RecordClass& RecordClass::Of() {
    static_assert(std::is_base_of_v<BaseDeploy, T>, "a record class derives from BaseDeploy");
    static_assert(std::is_default_constructible_v<T>, "a record class has a default constructor");
    static const RecordClass description{
        std::type_index(typeid(T)),
        platform::reflect::Describe<T>::Name,
        []() -> std::shared_ptr<BaseDeploy> { return std::make_shared<T>(); },
        [](std::string_view name) { return platform::reflect::FindField<T>(name); },
        [](BaseDeploy& record, const platform::reflect::FieldEntry& field, std::string_view cell,
           CellContext& context) { TableDatabase::SetField(static_cast<T&>(record), field, cell, context); },
        [](const BaseDeploy& record, size_t index, std::optional<TableKey>& key) {
            KeyState state = KeyState::NotAKeyField;
            platform::reflect::VisitField(static_cast<const T&>(record), index, [&](const auto&, const auto& value) {
                using M = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<M, int32_t>) {
                    key = TableKey::Int(value);
                    state = KeyState::Ok;
                } else if constexpr (platform::reflect::NamedEnum<M>) {
                    key = TableKey::Enum(value);
                    state = KeyState::Ok;
                } else if constexpr (std::is_same_v<M, std::string>) {
                    if (value.empty()) {
                        state = KeyState::NoValue;
                    } else {
                        key = TableKey::Text(value);
                        state = KeyState::Ok;
                    }
                }
            });
            return state;
        },
        [](const BaseDeploy& record) { return platform::reflect::ToJson(static_cast<const T&>(record)); },
    };
    return description;
}

}  // namespace app
