/*
 * Pins the rules that record classes add on top of plain table rows: weighted drops, summed
 * experience, default factors, platform filters, skill choice and pool columns. Most tests hand
 * TableDatabase a small table as hot text and then ask the record class, so no content files are
 * needed for them. Hot text, platform and random seed are global, and the fixture puts them back
 * after each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Game/BuffType.h"
#include "app/Game/DropItemDeploy.h"
#include "app/Game/ECreatureType.h"
#include "app/Game/EDamageCalc.h"
#include "app/Game/EElement.h"
#include "app/Game/ESkillAction.h"
#include "app/Game/ESkillTrigger.h"
#include "app/Game/LevelDeploy.h"
#include "app/Game/MonsterDeploy.h"
#include "app/Game/MonsterSpawnDeploy.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Game/ShopDeploy.h"
#include "app/Game/SkillSelectDeploy.h"
#include "app/Game/SpawnMonsterPoolDeploy.h"
#include "app/Game/XPlatform.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineRandom.h"

namespace {

using namespace app;
using platform::engine::EngineRandom;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

class RecordRules : public ::testing::Test {
protected:
    void SetUp() override { TableDatabase::UnLoadAll(); }
    void TearDown() override {
        // Hot text is kept apart from the loaded tables, so both have to be dropped or the next
        // test would read this one's rows.
        TableDatabase::ClearTextCache();
        TableDatabase::UnLoadAll();
        XPlatform::Platform = static_cast<EPlatform>(0);
        EngineRandom::Seed(EngineRandom::DefaultSeed);
    }

    // Items 101 and 102, either of them lucky ("101", "102") or neither ("").
    static void SetDropItems(std::string_view lucky) {
        std::string text = "id\tb_LuckyBuff\n";
        text += std::string("101\t") + (lucky == "101" ? "true" : "false") + "\n";
        text += std::string("102\t") + (lucky == "102" ? "true" : "false") + "\n";
        TableDatabase::SetHotTableText("DropItem", text);
    }

    // Each entry is item id, weight and count. The weights 10 and 90 add up to 100, so a draw can
    // be read as a percentage.
    const std::vector<std::vector<int32_t>> cell_ = {{101, 10, 1}, {102, 90, 2}};
};

// Without luck, 101 owns draws above 0 up to 10 and 102 the rest up to 100. If 101 is lucky, its
// window grows by whole weights with the luck rounded up: 0.5 and 1.0 both end it at 20 (10 * 2),
// and 1.2 ends it at 30 (10 * 3).
TEST_F(RecordRules, RandomDropItemWindows) {
    const struct {
        const char* lucky;
        float luck;
        float r;
        int32_t expectId;  // 0: nothing picked
        int32_t expectCount;
    } cases[] = {
        {"", 0.0f, 0.0f, 0, 2},        {"", 0.0f, 10.0f, 101, 1},     {"", 0.0f, 10.5f, 102, 2},
        {"", 0.0f, 100.0f, 102, 2},    {"101", 0.0f, 10.5f, 102, 2},  {"101", 0.5f, 20.0f, 101, 1},
        {"101", 0.5f, 20.5f, 102, 2},  {"101", 1.0f, 20.0f, 101, 1},  {"101", 1.0f, 20.5f, 102, 2},
        {"101", 1.2f, 30.0f, 101, 1},  {"101", 1.2f, 31.0f, 102, 2},  {"102", 0.5f, 100.0f, 102, 2},
        {"102", 0.5f, 5.0f, 101, 1},   {"102", 0.5f, 10.5f, 102, 2},
    };
    for (const auto& c : cases) {
        SetDropItems(c.lucky);
        std::shared_ptr<const DropItemDeploy> item;
        // Starting values that no real result has, so an output or a range that was never set is
        // noticed.
        int32_t count = -1;
        float askedMin = -1;
        float askedMax = -1;
        const bool picked = MonsterDeploy::RandomDropItem(cell_, c.luck, item, count, [&](float lo, float hi) {
            askedMin = lo;
            askedMax = hi;
            return c.r;
        });
        const std::string label = std::string(c.lucky) + " luck " + std::to_string(c.luck) + " r " + std::to_string(c.r);
        EXPECT_EQ(askedMin, 0.0f) << label;
        // The range asked for stays at the plain weight sum of 100 even when luck widens a window.
        // The extra share is taken from the items that follow.
        EXPECT_EQ(askedMax, 100.0f) << label;
        EXPECT_EQ(picked, c.expectId != 0) << label;
        ASSERT_TRUE(item) << label;
        // A draw of exactly 0 picks nothing, yet item and count still hold the last entry, 102 and
        // 2. Callers must go by the returned bool, not by whether item is set.
        EXPECT_EQ(item->id, picked ? c.expectId : 102) << label;
        EXPECT_EQ(count, c.expectCount) << label;
    }
}

TEST_F(RecordRules, RandomDropItemOfAnEmptyCellPicksNothing) {
    // Item and count start out filled, to show that an empty cell resets both instead of leaving
    // old values behind.
    std::shared_ptr<const DropItemDeploy> item = std::make_shared<DropItemDeploy>();
    int32_t count = 5;
    bool drawn = false;
    EXPECT_FALSE(MonsterDeploy::RandomDropItem({}, 0, item, count, [&](float, float) {
        drawn = true;
        return 1.0f;
    }));
    EXPECT_FALSE(item);
    EXPECT_EQ(count, 0);
    // No random number is used up for an empty cell, so the sequence for later draws does not
    // shift.
    EXPECT_FALSE(drawn);
}

TEST_F(RecordRules, RandomDropItemDrawsFromTheEngineSource) {
    SetDropItems("");
    // Reseeding repeats the draw, so the pick can be foretold from the engine source itself. The
    // seeds are chosen so that both items come up.
    std::set<int32_t> seen;
    for (uint32_t seed : {1u, 7u, 12345u}) {
        EngineRandom::Seed(seed);
        // Reads the value that the default source will produce, then reseeds so that
        // RandomDropItem draws the same one.
        const float r = EngineRandom::Range(0.0f, 100.0f);
        EngineRandom::Seed(seed);
        std::shared_ptr<const DropItemDeploy> item;
        int32_t count = 0;
        const bool picked = MonsterDeploy::RandomDropItem(cell_, 0.0f, item, count);
        ASSERT_TRUE(item) << seed;
        EXPECT_EQ(picked, r > 0.0f) << seed;
        EXPECT_EQ(item->id, r > 0.0f && r <= 10.0f ? 101 : 102) << seed;
        seen.insert(item->id);
        // The pick took exactly one draw.
        const float next = EngineRandom::Range(0.0f, 100.0f);
        EngineRandom::Seed(seed);
        EngineRandom::Range(0.0f, 100.0f);
        EXPECT_EQ(next, EngineRandom::Range(0.0f, 100.0f)) << seed;
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(RecordRules, LevelNeedExp) {
    // The rows are out of order on purpose, as the sums and the sorted list must not depend on the
    // order in the file.
    TableDatabase::SetHotTableText("Level", "id\tneedExp\n3\t30\n1\t10\n2\t20\n");
    // The result is the sum of needExp over all rows below the level: level 3 needs 10 + 20 = 30.
    // Level 10 lies past the table and gets the full 60, while levels 1 and 0 need nothing.
    const std::pair<int32_t, int32_t> cases[] = {{1, 0}, {0, 0}, {2, 10}, {3, 30}, {10, 60}};
    for (auto [level, exp] : cases) EXPECT_EQ(LevelDeploy::GetLevelNeedExp(level), exp) << level;
    auto sorted = LevelDeploy::GetSortList();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0]->id, 1);
    EXPECT_EQ(sorted[2]->id, 3);
}

TEST_F(RecordRules, SpawnRowFactorsDefaultToOne) {
    // MonsterHp is an empty cell and SpeedFac has no column at all. Both must give 1, because a
    // factor of 0 would wipe out whatever it multiplies.
    auto t = TableDatabase::LoadByString(RecordClass::Of<MonsterSpawnDeploy>(), "id\tMonsterHp\tMonsterAtk\n1\t\t2\n",
                                         "S", "", nullptr);
    ASSERT_TRUE(t);
    auto row = std::dynamic_pointer_cast<const MonsterSpawnDeploy>(t->GetSection(TableKey::Int(1)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->MonsterHp, 1.0f);
    EXPECT_EQ(row->MonsterAtk, 2.0f);
    EXPECT_EQ(row->SpeedFac, 1.0f);
}

TEST_F(RecordRules, ResourceAlpha) {
    // Zero and negative values count as not set and give full opacity, so a row cannot ask for
    // complete transparency with 0.
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (auto [alpha, expect] : cases) {
        ResourceDeploy r;
        r.Alpha = alpha;
        EXPECT_EQ(r.GetAlpha(), expect) << alpha;
    }
}

TEST_F(RecordRules, ShopRowsMatchThePlatform) {
    // Platform 0 marks a row for everyone, 1 for Android and 2 for iOS. These cell values are the
    // table's own code, so other platforms such as Standalone see only row 1.
    TableDatabase::SetHotTableText("Shop", "id\tPlatform\n1\t0\n2\t1\n3\t2\n");
    const struct {
        EPlatform platform;
        std::vector<int32_t> ids;
    } cases[] = {{static_cast<EPlatform>(0), {1}}, {EPlatform::Standalone, {1}}, {EPlatform::Android, {1, 2}},
                 {EPlatform::Ios, {1, 3}}};
    for (const auto& c : cases) {
        XPlatform::Platform = c.platform;
        std::vector<int32_t> ids;
        for (const auto& row : ShopDeploy::GetTableList()) ids.push_back(row->id);
        EXPECT_EQ(ids, c.ids) << static_cast<int>(c.platform);
    }
}

TEST_F(RecordRules, WeaponSkills) {
    TableDatabase::SetHotTableText("SkillSelect",
                                   "SkillId\tWeaponId\tType\tSeq\n11\t5\t0\t1\n12\t5\t0\t0\n13\t5\t2\t3\n14\t5\t2\t0\n");
    // Type 0 holds the normal skills, and row 12 with Seq 0 wins over row 11 with Seq 1 although
    // it comes later in the file.
    EXPECT_EQ(SkillSelectDeploy::GetNormalSkillByWeapon(5), 12);
    // Type 2 holds the ultimate skills, and here row 13 with Seq 3 wins over row 14 with Seq 0. A
    // weapon without rows gives 0 for both kinds.
    EXPECT_EQ(SkillSelectDeploy::GetUltimateSkillByWeapon(5), 13);
    EXPECT_EQ(SkillSelectDeploy::GetNormalSkillByWeapon(6), 0);
    EXPECT_EQ(SkillSelectDeploy::GetUltimateSkillByWeapon(6), 0);
}

TEST_F(RecordRules, PoolColumns) {
    LogCapture cap;
    TableDatabase::SetHotTableText("MonsterSpawn/Pool",
                                   "id\tNormal\telite\tboss1\tboss3\tbad\n1\t[1,2]\t[3]\t[4]\t[5,6]\tx\n");
    auto pool = SpawnMonsterPoolDeploy::GetTable();
    ASSERT_TRUE(pool);
    const auto& row = (*pool)["1"];
    EXPECT_EQ(SpawnMonsterPoolDeploy::GetAllElite(row), (std::vector<int32_t>{3}));
    // The ids of boss1 and boss3 are joined in column order. The missing boss2 logs an error but
    // does not stop the search.
    EXPECT_EQ(SpawnMonsterPoolDeploy::GetAllBossIds(row), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Pool.tab Get Column Error, 列不存在:boss2"));
    // The column exists but its text is not an int array, so the result is empty and the error
    // quotes the cell.
    EXPECT_FALSE(SpawnMonsterPoolDeploy::GetColumn(row, "bad"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "将Pool.tab内容转换为int[]失败, 当前配置内容:\"x\""));
    // 3000000000 is above the int32_t maximum of 2147483647. One such element fails the whole
    // array instead of being cut down or left out.
    EXPECT_FALSE(SpawnMonsterPoolDeploy::ToIntArray(platform::reflect::Json::parse("[1, 3000000000]")));
}

TEST_F(RecordRules, EnumNamesAndValues) {
    // Spot checks near the far end of the enums: a value inserted or removed earlier would shift
    // these numbers, and table cells that store them would then mean something else.
    EXPECT_EQ(EnumName(EDamageCalc::None), "None");
    EXPECT_EQ(static_cast<int>(EDamageCalc::None), 100);
    EXPECT_EQ(EnumName(ECreatureType::Character), "Character");
    EXPECT_EQ(static_cast<int>(ESkillAction::TS_UpgradeLearnSkillCount), 73);
    EXPECT_EQ(static_cast<int>(BuffType::MissionBuff_Wind), 92);
    EXPECT_EQ(EnumName(BuffType::Stunt), "Stunt");
    EXPECT_EQ(EnumName(EElement::Lighting), "Lighting");
    EXPECT_EQ(static_cast<int>(ESkillTrigger::SkillMoveOver), 40);
    EXPECT_EQ(static_cast<int>(EPlatform::WebGL), 6);
}

}  // namespace
