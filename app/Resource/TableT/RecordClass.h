// A record class as the table loader sees it at run time: how to make a row, find a column's
// field, put a cell into it and read a row's key. `RecordClass::Of<T>()` describes a reflected
// record class derived from BaseDeploy; the description is made once per class.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "app/Resource/TableT/BaseDeploy.h"
#include "app/Resource/TableT/TableKey.h"

namespace app {

// What a cell did to its table beyond its own field: a fatal problem ends the load.
struct CellContext {
    std::string_view TableName;
    ErrorList* Errors = nullptr;
    std::string Fatal;
};

struct RecordClass {
    enum class KeyState { Ok, NoValue, NotAKeyField };

    std::type_index Type;
    std::string_view Name;
    std::shared_ptr<BaseDeploy> (*Create)();
    const platform::reflect::FieldEntry* (*FindField)(std::string_view name);
    void (*SetField)(BaseDeploy& record, const platform::reflect::FieldEntry& field, std::string_view cell,
                     CellContext& context);
    // The value of the field as a key; a text key left empty has no value.
    KeyState (*GetKey)(const BaseDeploy& record, size_t fieldIndex, std::optional<TableKey>& key);
    platform::reflect::Json (*ToJson)(const BaseDeploy& record);

    template <typename T>
    static const RecordClass& Of();
};

}  // namespace app
