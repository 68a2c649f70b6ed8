/*
 * Checks how tab-separated text becomes a JSON object with one member per row, keyed by the row's
 * first cell, and how loaded tables are cached. The parsing tests pass their text straight in. The
 * caching test goes through TableDatabase, whose state is static, so it unloads before it starts
 * and again when it ends.
 */
#include "app/Resource/TableJson.h"

#include <gtest/gtest.h>

#include "app/Resource/TableT/TableDatabase.h"
#include "platform/engine/EngineLog.h"

namespace {

using app::TableJson;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

TEST(TableJson, RowsByFirstCellWithTypedMembers) {
    auto j = TableJson::FromText("id\tNormal\tname\n1\t[1,2]\tabc\n", "P");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->dump(), R"({"1":{"id":1,"Normal":[1,2],"name":"abc"}})");
    EXPECT_EQ(TableJson::FromText("id\tNormal\n", "P")->dump(), "{}");
}

TEST(TableJson, CellsAreEscapedAsJsonRequires) {
    LogCapture cap;
    // The "#" line ahead of the header and the row with an empty first cell are both dropped,
    // which leaves a size of 1.
    auto j = TableJson::FromText("# pool\r\nid\tv\tw\tx\ty\tz\r\n"
                                 "a\"b\tc:\\d\t{k = \"q\"}\tTRUE\t+5\t1,500\r\n"
                                 "\tskipped\r\n",
                                 "P");
    ASSERT_TRUE(j);
    const auto& row = (*j)["a\"b"];
    EXPECT_EQ(row["v"], "c:\\d");
    EXPECT_EQ(row["w"], "{k = \"q\"}");
    EXPECT_EQ(row["x"], true);
    EXPECT_EQ(row["y"], 5);
    EXPECT_EQ(row["z"], 1500);
    EXPECT_EQ(j->size(), 1u);
    // Two cells are broken here, yet the whole table is refused with a single error.
    EXPECT_FALSE(TableJson::FromText("id\tNormal\n1\t[1,2\n2\t[x]\n", "Pool"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
}

TEST(TableJson, CachedAndNotDroppedByReplacementTexts) {
    LogCapture cap;
    app::TableDatabase::UnLoadAll();
    app::TableDatabase::SetHotTableText("Test/Pool", "id\tNormal\n1\t[1]\n");
    auto first = TableJson::LoadTable("Test/Pool");
    ASSERT_TRUE(first);
    // The table is already loaded, so new text alone changes nothing; the value 2 shows only after
    // UnLoadAll.
    app::TableDatabase::SetHotTableText("Test/Pool", "id\tNormal\n1\t[2]\n");
    EXPECT_EQ(TableJson::LoadTable("Test/Pool"), first);
    app::TableDatabase::UnLoadAll();
    EXPECT_EQ((*TableJson::LoadTable("Test/Pool"))["1"]["Normal"][0], 2);
    EXPECT_FALSE(TableJson::LoadTable("Test/NoSuchPool"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "TableJson LoadTableStr Error:Test/NoSuchPool"));
    app::TableDatabase::ClearTextCache();
    app::TableDatabase::UnLoadAll();
}

}  // namespace
