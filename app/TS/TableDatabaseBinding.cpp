// TableDatabase for the scripts: reads of the config tables by table name. A row reaches the
// scripts as a plain object of its fields (by field name); a table as an array of rows in table
// order. Tables are read-only here.
#include "app/Game/RecordCatalogue.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::JsonText;
using platform::js::NativeCall;
using platform::js::ScriptValue;

namespace {

struct LoadedTable {
    std::shared_ptr<const Table> Rows;
    const RecordClass* Class = nullptr;
};

// Null rows (logged) when no record class reads the table or it has no text.
LoadedTable LoadTable(NativeCall& call, const char* where) {
    const std::string* name = call.Arg(0).AsString();
    if (!name) {
        call.Fail(std::string(where) + ": argument 1: expected a table name");
        return {};
    }
    const RecordClass* recordClass = RecordClassForTable(*name);
    std::shared_ptr<const Table> table = recordClass ? TableDatabase::Load(*recordClass, *name) : nullptr;
    if (!table) {
        Dbg::LogError("配置表不存在:" + *name);
        return {};
    }
    return {std::move(table), recordClass};
}

// Texts that are not valid UTF-8 are replaced, not refused.
ScriptValue JsonValue(const platform::reflect::Json& json) {
    return JsonText{json.dump(-1, ' ', false, platform::reflect::Json::error_handler_t::replace)};
}

// A number finds an integer key (or an enum key of that value); a text finds a text key (or an
// enum member of that name).
std::shared_ptr<const BaseDeploy> FindRow(const Table& table, const ScriptValue& key) {
    if (const std::string* text = key.AsString()) {
        if (auto row = table.GetSection(TableKey::Text(*text))) return row;
        for (const Table::Row& row : table)
            if (!row.first.IsText() && row.first.ToString() == *text) return row.second;
        return nullptr;
    }
    if (!key.IsNumber()) return nullptr;
    const int32_t number = key.ToInt32();
    if (auto row = table.GetSection(TableKey::Int(number))) return row;
    for (const Table::Row& row : table)
        if (row.first.Number() == number) return row.second;
    return nullptr;
}

}  // namespace

ClassBinding TableDatabaseBinding() {
    ClassBinding b("TableDatabase");
    b.Function("GetSection", 2,
               [](NativeCall& call) -> ScriptValue {
                   if (!call.Arg(1).IsNumber() && !call.Arg(1).IsString() && call.Arg(0).IsString())
                       return call.Fail("TableDatabase.GetSection: argument 2: expected a number or a text key");
                   LoadedTable table = LoadTable(call, "TableDatabase.GetSection");
                   if (!table.Rows) return ScriptValue::Null();
                   std::shared_ptr<const BaseDeploy> row = FindRow(*table.Rows, call.Arg(1));
                   return row ? JsonValue(table.Class->ToJson(*row)) : ScriptValue::Null();
               })
        .Function("Load", 1, [](NativeCall& call) -> ScriptValue {
            LoadedTable table = LoadTable(call, "TableDatabase.Load");
            if (!table.Rows) return ScriptValue::Null();
            platform::reflect::Json rows = platform::reflect::Json::array();
            for (const Table::Row& row : *table.Rows) rows.push_back(table.Class->ToJson(*row.second));
            return JsonValue(rows);
        });
    return b;
}

}  // namespace app
