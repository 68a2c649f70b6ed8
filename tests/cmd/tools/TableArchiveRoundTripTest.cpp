// The demo content packed plain and scrambled reads back, table by table through each record
// class (the spawn pool through its JSON form), exactly as the loose files do.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/Game/RecordCatalogue.h"
#include "app/Game/XPlatform.h"
#include "app/Resource/TableJson.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/TableTextSource.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "cmd/tools/contenttool/ContentPack.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Table name ("Skill", "Map/Forest") of every .tab below content/Tables.
std::vector<std::string> DemoTables() {
    std::vector<std::string> names;
    const fs::path tables = fs::path(GAME_CONTENT_DIR) / "Tables";
    std::error_code ec;
    // The error_code forms do not throw. A missing Tables folder gives the end iterator at once,
    // hence an empty list, and the test is skipped.
    for (fs::recursive_directory_iterator it(tables, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".tab") continue;
        // generic_string separates folders with forward slashes on any platform, as the table
        // names do.
        std::string name = fs::relative(it->path(), tables).generic_string();
        // Four is the length of ".tab": "Map/Forest.tab" has 14 characters and leaves the 10 of
        // "Map/Forest".
        names.push_back(name.substr(0, name.size() - 4));
    }
    // Directory iteration has no fixed order; sorting makes runs and error lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Every row of every table as JSON, with the errors of each load.
std::map<std::string, std::string> LoadAll(const std::vector<std::string>& names, std::vector<std::string>& errors) {
    // Both caches must be dropped first, or a later pass could return rows kept from the previous
    // source and compare them with themselves.
    TableDatabase::ClearCache();
    TableJson::Clear();
    std::map<std::string, std::string> rows;
    for (const std::string& name : names) {
        const RecordClass* recordClass = RecordClassForTable(name);
        if (recordClass == nullptr) {
            // The spawn pool is read by column name, through its JSON form.
            if (auto json = TableJson::LoadTable(name)) {
                rows[name] = json->dump();
                continue;
            }
            errors.push_back("no record class for " + name);
            continue;
        }
        ErrorList loadErrors;
        auto table = TableDatabase::Load(*recordClass, name, &loadErrors);
        for (const std::string& e : loadErrors) errors.push_back(name + ": " + e);
        // A table that loads without rows counts as an error, since two empty results would
        // otherwise compare equal.
        if (!table || table->count() == 0) {
            errors.push_back("no rows in " + name);
            continue;
        }
        std::string text;
        // Rows are joined in the table's own iteration order, so a change of order between sources
        // fails the comparison as a changed value does.
        for (const auto& [key, record] : *table) text += key.ToString() + " " + recordClass->ToJson(*record).dump() + "\n";
        rows[name] = text;
    }
    return rows;
}

TEST(TableArchiveRoundTrip, EveryDemoTableReadsTheSameFromEveryArchive) {
    const std::vector<std::string> names = DemoTables();
    if (names.empty()) GTEST_SKIP() << "no demo tables below " << GAME_CONTENT_DIR;
    platform::engine::LogCapture quiet;

    SetTableContentRoot(GAME_CONTENT_DIR);
    std::vector<std::string> errors;
    // The loose files give the baseline. It must be free of errors and hold one item per table
    // name before the archives are measured against it.
    const std::map<std::string, std::string> loose = LoadAll(names, errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(loose.size(), names.size());

    // Cleared after the loose baseline is taken, because the archive passes run with this flag
    // false.
    XPlatform::isWindowsDebug = false;
    for (int version : {0, 3, 4, 5}) {
        contenttool::PackResult packed = contenttool::PackContent(GAME_CONTENT_DIR, version);
        ASSERT_TRUE(packed.Ok) << (packed.Errors.empty() ? "" : packed.Errors[0]);
        // Entries of the previous version must not remain, or they could stand in for ones that
        // this archive failed to deliver.
        XResource::ZipTextCache.clear();
        ASSERT_TRUE(XResource::ReadArchiveInto(packed.Archive, XResource::ZipTextCache, "demo"));
        // LoadAll appends to the list, so errors of an earlier version would be blamed on this
        // one.
        errors.clear();
        EXPECT_EQ(LoadAll(names, errors), loose) << "version " << version;
        EXPECT_EQ(errors, std::vector<std::string>{}) << "version " << version;
    }
    // These caches are static and would carry the demo rows into later tests of the same process.
    XResource::ZipTextCache.clear();
    TableDatabase::ClearCache();
    TableJson::Clear();
}

}  // namespace
}  // namespace app
