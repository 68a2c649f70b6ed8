/*
 * Checks how TableDatabase turns tab-separated text into keyed tables of typed rows. The header
 * cells pick the fields, the first column supplies the key, and the remaining cells are converted
 * by field type. Most tests parse a text directly with LoadByString, while the later ones go by
 * name through Load, which adds replacement texts and a table cache. Those two are shared by the
 * whole process, so the tests that use them unload the tables first and clear both at the end.
 */
#include "app/Resource/TableT/TableDatabase.h"

#include <gtest/gtest.h>

#include "app/Resource/XResource.h"
#include "platform/engine/EngineLog.h"

namespace {

using app::ErrorList;
using app::TableDatabase;
using app::TableKey;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

// The members count from 0, so a cell "2" means Blue and key 1 means Red.
REFLECT_ENUM(Tint, Plain, Red, Blue)

struct Nested {
    int32_t a = 0;
    std::vector<int32_t> b;
    REFLECT_RECORD(Nested, a, b)
};

// The JSON mark decides how a cell is read: Payload expects {"x": 6}, whereas Nested takes the a =
// 3 notation.
struct Payload {
    REFLECT_JSON_OBJECT(Payload)
    int32_t x = 0;
    REFLECT_RECORD(Payload, x)
};

// Has a field for each kind of cell. Speed and Letter start with values other than zero, so a test
// can tell an untouched field from one that was converted to zero.
struct Row : app::BaseDeploy {
    int32_t id = 0;
    std::string Name;
    bool CanSelect = false;
    float Speed = 2.5f;
    Tint Colour = Tint::Plain;
    std::vector<int32_t> Ids;
    std::vector<std::vector<int32_t>> Drop1;
    platform::reflect::List<int32_t> Pool;
    platform::reflect::Dictionary<std::string, int32_t> Counts;
    Nested Inner;
    Payload Extra;
    platform::reflect::Json Data;
    char16_t Letter = u'-';
    REFLECT_DERIVED(Row, BaseDeploy, id, Name, CanSelect, Speed, Colour, Ids, Drop1, Pool, Counts, Inner, Extra, Data,
                    Letter)
};

struct TextKeyed : app::BaseDeploy {
    std::string key;
    int32_t value = 0;
    REFLECT_DERIVED(TextKeyed, BaseDeploy, key, value)
};

struct EnumKeyed : app::BaseDeploy {
    Tint id = Tint::Plain;
    int32_t value = 0;
    REFLECT_DERIVED(EnumKeyed, BaseDeploy, id, value)
};

// Shares the id field with Row but is an unrelated class, so casting a Row to it gives null.
struct Other : app::BaseDeploy {
    int32_t id = 0;
    REFLECT_DERIVED(Other, BaseDeploy, id)
};

// The name "T" reappears in the expected messages, as in "T.tab" and "T error".
std::shared_ptr<app::Table> Parse(std::string_view text, ErrorList* errors = nullptr) {
    return TableDatabase::LoadByString(app::RecordClass::Of<Row>(), text, "T", "", errors);
}

// Lists the keys in the table's own order, which the tests rely on. Number() is dereferenced
// unchecked, so this is for numeric keys only.
std::vector<int32_t> Keys(const app::Table& t) {
    std::vector<int32_t> keys;
    for (const auto& [k, row] : t) keys.push_back(static_cast<int32_t>(*k.Number()));
    return keys;
}

TEST(TableDatabase, LineAndRowCases) {
    LogCapture cap;
    // In a text that holds "\r\n", the header line runs up to the first of them and a lone "\n"
    // before it is ordinary text. In the eighth case this makes row 1 part of the header, leaving
    // key 2. A table also needs a line end after its header, though its last row may do without
    // one.
    const struct {
        const char* text;
        bool table;
        std::vector<int32_t> keys;
    } cases[] = {
        {"id\tName\n1\ta\n2\tb", true, {1, 2}},               // last row without a line end
        {"id\tName", false, {}},                               // no line end at all
        {"id\tName\n", true, {}},                              // header only
        {"\nid\tName\n1\ta\n", false, {}},                     // begins with an empty line
        {"# c\r\nid\tName\r\n1\ta\r\n#3\tx\r\n\r\n4\td\r\n", true, {1, 4}},  // comments, blank lines
        {"# c\nid\tName\r\n1\ta\r\n", false, {}},            // "# c\nid\tName" is one comment line
        {"id\tName\n\t\tx\n\"\"\tzero\n", true, {0}},          // empty key skipped, "" is key 0
        {"id\tName\n1\ta\r\n2\tb\n", true, {2}},               // "\n" before the "\r\n" stays in the header
        {"#only\n#comments\n", false, {}},
    };
    for (const auto& c : cases) {
        auto t = Parse(c.text);
        EXPECT_EQ(t != nullptr, c.table) << c.text;
        if (t) {
            EXPECT_EQ(Keys(*t), c.keys) << c.text;
        }
    }
}

TEST(TableDatabase, DuplicateKeyKeepsItsPlaceAndLogs) {
    LogCapture cap;
    auto t = TableDatabase::LoadByString(app::RecordClass::Of<Row>(), "id\tName\n7\tfirst\n8\tx\n7\tsecond\n",
                                         "Skill", "", nullptr);
    ASSERT_TRUE(t);
    // The second row 7 takes the place of the first, so the order stays 7, 8 and does not become
    // 8, 7.
    EXPECT_EQ(Keys(*t), (std::vector<int32_t>{7, 8}));
    // Lookups on an untyped table return the base class, so the tests cast to reach the fields.
    auto row = std::dynamic_pointer_cast<const Row>(t->GetSection(TableKey::Int(7)));
    EXPECT_EQ(row->Name, "second");
    EXPECT_EQ(cap.Texts(LogLevel::Error), (std::vector<std::string>{
                                              "Table Key is not the only! {\"tableName\": Skill,  \"key\": 7"}));
}

TEST(TableDatabase, HeadersQuotesAndEscapes) {
    LogCapture cap;
    // A type prefix such as sz_ or b_ and the suffix __s are removed before a header is matched to
    // a field. A trailing space is not, so the 9 under "Speed " goes nowhere.
    auto t = Parse("sz_id\tsz_Name\tb_CanSelect\tIds__s\tSpeed \tLetter\n"
                   "1\t\"abc\"\tTRUE\t1,2,3\t9\tx\n"
                   "2\tline\\nnext\\tend\t\t5\t\t\n");
    ASSERT_TRUE(t);
    auto r1 = std::dynamic_pointer_cast<const Row>(t->GetSection(TableKey::Int(1)));
    EXPECT_EQ(r1->Name, "abc");
    EXPECT_TRUE(r1->CanSelect);
    EXPECT_EQ(r1->Ids, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(r1->Speed, 2.5f);  // "Speed " names no field
    EXPECT_EQ(r1->Letter, u'x');
    auto r2 = std::dynamic_pointer_cast<const Row>(t->GetSection(TableKey::Int(2)));
    // The cell holds a backslash followed by a letter, and loading turns each pair into a real
    // line feed or tab.
    EXPECT_EQ(r2->Name, "line\nnext\tend");
    EXPECT_FALSE(r2->CanSelect);
    EXPECT_EQ(r2->Ids, (std::vector<int32_t>{5}));
    // An empty cell leaves the field at its default.
    EXPECT_EQ(r2->Letter, u'-');
}

TEST(TableDatabase, EveryKindFromCells) {
    LogCapture cap;
    ErrorList errors;
    // Pool, Counts and Inner come without outer brackets or braces, which are added before
    // conversion. Drop1 in row 1 brings its own.
    auto t = Parse("id\tColour\tDrop1\tPool\tCounts\tInner\tExtra\tData\n"
                   "1\tblue\t[[101,10,1],[102,90,2]]\t4,5\ta=1,b=2\ta = 3, b = [4]\t{\"x\": 6}\t{\"k\": [1]}\n"
                   "2\t2\t[1,2],[3,4]\t\t\t\t{bad\t[1,\n",
                   &errors);
    ASSERT_TRUE(t);
    EXPECT_TRUE(errors.empty());
    auto r1 = std::dynamic_pointer_cast<const Row>(t->GetSection(TableKey::Int(1)));
    EXPECT_EQ(r1->Colour, Tint::Blue);
    EXPECT_EQ(r1->Drop1, (std::vector<std::vector<int32_t>>{{101, 10, 1}, {102, 90, 2}}));
    EXPECT_EQ(r1->Pool, (platform::reflect::List<int32_t>{4, 5}));
    EXPECT_EQ(*r1->Counts.Find("b"), 2);
    EXPECT_EQ(r1->Inner.a, 3);
    EXPECT_EQ(r1->Inner.b, (std::vector<int32_t>{4}));
    EXPECT_EQ(r1->Extra.x, 6);
    EXPECT_EQ(r1->Data["k"][0], 1);
    auto r2 = std::dynamic_pointer_cast<const Row>(t->GetSection(TableKey::Int(2)));
    EXPECT_EQ(r2->Colour, Tint::Blue);
    // The outer brackets are required: the rest of the cell is ignored.
    EXPECT_EQ(r2->Drop1, (std::vector<std::vector<int32_t>>{{}, {}}));
    // JSON that does not parse leaves the field at its default and is no type mismatch, which is
    // why errors is empty above.
    EXPECT_EQ(r2->Extra.x, 0);
    EXPECT_TRUE(r2->Data.is_null());
    EXPECT_EQ(cap.Count(LogLevel::Info), 2u);  // the two JSON cells that did not parse
}

TEST(TableDatabase, MismatchLinesGoToTheErrorList) {
    LogCapture cap;
    ErrorList errors;
    auto t = Parse("id\tCanSelect\tSpeed\tIds\n1\t1\tfast\t[1,,2]\n2\ttrue\t1.5\t\n", &errors);
    ASSERT_TRUE(t);
    // The lines follow the column order and quote the whole cell, even where a single element was
    // at fault. The empty Ids cell of row 2 adds none.
    EXPECT_EQ(errors, (std::vector<std::string>{"T.tab 配置错误, Value与定义的类型不匹配: 1",
                                                "T.tab 配置错误, Value与定义的类型不匹配: fast",
                                                "T.tab 配置错误, Value与定义的类型不匹配: [1,,2]"}));
    auto r1 = std::dynamic_pointer_cast<const Row>(t->GetSection(TableKey::Int(1)));
    EXPECT_EQ(r1->Ids, (std::vector<int32_t>{1, 0}));  // what converted stays
    // Each mismatch is logged as an error as well as added to the list.
    EXPECT_EQ(cap.Count(LogLevel::Error), 3u);
}

TEST(TableDatabase, WholeTableFailuresAndMissingKey) {
    LogCapture cap;
    // Pool is a List, where a missing element is fatal and costs the whole table. In the vector
    // Ids the same gap is just a mismatch, as the test above shows.
    EXPECT_EQ(Parse("id\tPool\n1\t[1,,]\n"), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "GetTextResource Exception failed: T error: a List<int32> element has no value"));
    cap.Clear();
    // The first header names no field of Row, so there is nothing to take the key from.
    EXPECT_EQ(Parse("Nope\tName\n1\ta\n"), nullptr);
    EXPECT_EQ(cap.Texts(LogLevel::Error), (std::vector<std::string>{"T mainkey 不存在!!!"}));
    cap.Clear();
    EXPECT_EQ(Parse("Ids\tName\n1\ta\n"), nullptr);  // an array is no key
}

TEST(TableDatabase, TextAndEnumKeys) {
    LogCapture cap;
    auto t = TableDatabase::LoadByString(app::RecordClass::Of<TextKeyed>(), "key\tvalue\nb\t1\n\"\"\t2\na\t3\n", "K",
                                         "", nullptr);
    ASSERT_TRUE(t);
    // For an int32_t key the same "" cell gives key 0, but a text key stays empty and its row is
    // skipped.
    EXPECT_EQ(t->count(), 2u);  // the "" key has no value
    EXPECT_TRUE(t->GetSection(TableKey::Text("a")));
    // An enum key may be written by name or by number: these rows are Red and Blue.
    auto e = TableDatabase::LoadByString(app::RecordClass::Of<EnumKeyed>(), "id\tvalue\nRed\t1\n2\t2\n", "E", "", nullptr);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->GetSection(TableKey::Enum(Tint::Red)));
    EXPECT_FALSE(e->GetSection(TableKey::Int(1)));  // int 1 is not Tint 1
    // The exact lookup also compares the kind of key, while this one goes by number and so accepts
    // an int for an enum table.
    EXPECT_TRUE(e->GetSectionEqualOrLess(TableKey::Int(2)));
}

TEST(TableDatabase, GetSectionEqualOrLess) {
    auto withZero = Parse("id\tName\n0\tz\n10\tt\n20\tw\n");
    auto noZero = Parse("id\tName\n10\tt\n20\tw\n");
    // The nearest lower key answers: 15 finds 10 and 25 finds 20. For 5 the result depends on
    // whether the table has a row 0.
    const struct {
        const app::Table* t;
        int32_t key;
        int32_t expect;  // -1: none
    } cases[] = {{withZero.get(), 20, 20}, {withZero.get(), 15, 10}, {withZero.get(), 5, 0}, {withZero.get(), 0, 0},
                 {noZero.get(), 5, -1},    {noZero.get(), 25, 20}};
    for (const auto& c : cases) {
        auto row = std::dynamic_pointer_cast<const Row>(c.t->GetSectionEqualOrLess(TableKey::Int(c.key)));
        if (c.expect < 0) {
            EXPECT_FALSE(row) << c.key;
        } else {
            ASSERT_TRUE(row) << c.key;
            EXPECT_EQ(row->id, c.expect) << c.key;
        }
    }
    // A text key finds nothing here, even when its characters form a number.
    EXPECT_FALSE(withZero->GetSectionEqualOrLess(TableKey::Text("15")));
}

TEST(TableDatabase, CacheTypedViewsAndReplacementTexts) {
    LogCapture cap;
    TableDatabase::UnLoadAll();
    TableDatabase::SetHotTableText("Test/Cached", "id\tName\n1\tone\n");
    ErrorList errors;
    auto first = TableDatabase::Load<Row>("Test/Cached", &errors);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.GetSection(1)->Name, "one");
    // md5 of "id\tName\n1\tone\n", worked out outside the program (md5sum).
    EXPECT_EQ(first.table->md5, "294f8757b7d91b05c929fdd6ed38bea7");
    // Another class for a cached name gets the first table; its rows read as absent.
    auto other = TableDatabase::Load<Other>("Test/Cached");
    ASSERT_TRUE(other);
    EXPECT_EQ(other.Count(), 1u);
    EXPECT_FALSE(other.GetSection(1));
    // The untyped lookup does no cast, so it still returns the row that the typed one hides.
    EXPECT_TRUE(other.GetSectionObj(TableKey::Int(1)));
    for (auto row : other) EXPECT_FALSE(row);
    // A new text drops the keyed table; a table a caller holds stays valid.
    TableDatabase::SetHotTableText("Test/Cached", "id\tName\n1\tuno\n");
    // The view holds its own reference to the old table, so dropping it from the cache does not
    // free the rows.
    EXPECT_EQ(first.GetSection(1)->Name, "one");
    EXPECT_EQ(TableDatabase::Load<Row>("Test/Cached").GetSection(1)->Name, "uno");
    // A missing table is logged and not cached.
    cap.Clear();
    EXPECT_FALSE(TableDatabase::Load<Row>("Test/Missing"));
    // One failed load logs three lines in this order: the packed name, with underscores for
    // slashes, then the text lookup, then the table itself.
    EXPECT_EQ(cap.Texts(LogLevel::Error),
              (std::vector<std::string>{"读取配置表缓存失败:Tables/Test/Missing.tab filename:Tables_Test_Missing.tab",
                                        "GetTextResource failed:Tables/Test/Missing.tab", "配置表不存在:Test/Missing"}));
    TableDatabase::ClearTextCache();
    TableDatabase::UnLoadAll();
}

TEST(TableDatabase, AnEmptyReplacementTextIsReportedNotReplacedByTheArchive) {
    LogCapture cap;
    TableDatabase::UnLoadAll();
    TableDatabase::SetHotTableText("Test/Empty", "");
    EXPECT_EQ(TableDatabase::LoadTableString("Test/Empty"), "");
    // The archive is not asked: the only error is the store's own.
    EXPECT_EQ(cap.Texts(LogLevel::Error), (std::vector<std::string>{"GetTextResource failed:Tables/Test/Empty.tab"}));
    TableDatabase::ClearTextCache();
    TableDatabase::UnLoadAll();
}

TEST(TableDatabase, SetSectionStoresOrReplacesARowThatLaterReadsOfTheCachedTableSee) {
    LogCapture cap;
    TableDatabase::UnLoadAll();
    TableDatabase::SetHotTableText("Test/Written", "id\tName\n1\tone\n2\ttwo\n");
    auto view = TableDatabase::Load<Row>("Test/Written");
    ASSERT_TRUE(view);
    auto replaced = std::make_shared<Row>();
    replaced->id = 2;
    replaced->Name = "deux";
    // The view writes into the cached table itself and not into a copy, and takes either a plain
    // key value or a TableKey.
    view.SetSection(2, replaced);
    auto added = std::make_shared<Row>();
    added->id = 7;
    added->Name = "sept";
    view.SetSection(TableKey::Int(7), added);
    // The second Load gets the table from the cache. Parsing the text again would bring back "two"
    // and lose row 7.
    const auto again = TableDatabase::Load<Row>("Test/Written");
    EXPECT_EQ(again.Count(), 3u);
    EXPECT_EQ(again.GetSection(1)->Name, "one");
    EXPECT_EQ(again.GetSection(2)->Name, "deux");
    EXPECT_EQ(again[7]->Name, "sept");
    // A replaced row keeps its place; a new one comes last.
    std::vector<int32_t> order;
    for (auto row : again) order.push_back(row->id);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 7}));
    // A view of no table ignores the write.
    app::TableT<Row>{}.SetSection(1, added);
    EXPECT_TRUE(cap.Texts(LogLevel::Error).empty());
    TableDatabase::ClearTextCache();
    TableDatabase::UnLoadAll();
}

TEST(TableDatabase, TrimSpaceWrapsOnlyWhenNeeded) {
    // Nothing is trimmed, despite the name. If the first character after the spaces is the opening
    // bracket, the text comes back unchanged, spaces included; otherwise it is wrapped whole, even
    // when blank.
    EXPECT_EQ(TableDatabase::TrimSpace("1,2", '[', ']'), "[1,2]");
    EXPECT_EQ(TableDatabase::TrimSpace("  [1]", '[', ']'), "  [1]");
    EXPECT_EQ(TableDatabase::TrimSpace("  ", '{', '}'), "{  }");
    // A single prefix is removed, so "b_sz_x" keeps its sz_.
    EXPECT_EQ(TableDatabase::HeaderFieldName("b_sz_x"), "sz_x");
    EXPECT_EQ(TableDatabase::HeaderFieldName("js_Data__s"), "Data");
}

}  // namespace
