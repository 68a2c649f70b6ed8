// The JSON form of a table, for the one table read by column name: an object of rows keyed by
// each row's first cell, each row an object of its cells by header name as written.
#pragma once

#include <memory>
#include <string_view>

#include "platform/reflect/Reflect.h"

namespace app {

class TableJson {
public:
    // Cached; null (logged) when the table has no text or a cell is not valid JSON.
    static std::shared_ptr<const platform::reflect::Json> LoadTable(std::string_view name);
    // Builds the JSON form of a text without touching the cache; null on a bad cell.
    static std::shared_ptr<const platform::reflect::Json> FromText(std::string_view text, std::string_view name);
    static void Clear();
};

}  // namespace app
