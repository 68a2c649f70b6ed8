// Every record class with its table name ("" for the per-mission tables, named by a mission
// row), for tools that pick a class by name.
#pragma once

#include <string_view>
#include <vector>

#include "app/Resource/TableT/RecordClass.h"

namespace app {

struct CatalogueEntry {
    std::string_view TableName;
    const RecordClass& Class;
};

const std::vector<CatalogueEntry>& RecordCatalogue();
// The class of this name ("SkillDeploy"), or null.
const RecordClass* FindRecordClass(std::string_view className);
// The class that reads this table: the catalogue's fixed names, "Map/..." tiles, and the spawn and
// timeline tables that a mission row names; null when none is known.
const RecordClass* RecordClassForTable(std::string_view tableName);

}  // namespace app
