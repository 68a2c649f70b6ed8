/*
 * Checks the depth budget that BulletDepthBudget::Assign writes into each bullet row, and the
 * cycles it returns. A row leads to another through its split bullet or through a shooting or
 * exploding rule, and its budget counts the rows on the longest such road, itself included. A
 * table of small cases covers the kinds of road, and one huge ring covers the size.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/Cache/BulletDepthBudget.h"

using namespace battle;
using app::EBulletBehaviourAction;

namespace {

// A split or behaviour of 0 names nothing, so Row(1) alone has a budget of 1.
BulletConfig Row(int32_t id, int32_t split = 0, int32_t behaviour = 0) {
    BulletConfig r;
    r.Id = id;
    r.SplitBulletId = split;
    r.Behaviour = behaviour;
    return r;
}

BulletBehaviourConfig Rule(int32_t id, EBulletBehaviourAction action, double p1, int32_t group = 0) {
    BulletBehaviourConfig r;
    r.Id = id;
    r.BindingGroup = group;
    r.Action = action;
    r.Param1 = p1;
    return r;
}

// Budgets is keyed by row id and read with at(), which throws on a missing id, so every row of a
// case needs an entry.
struct BudgetCase {
    const char* Name;
    std::vector<BulletConfig> Bullets;
    std::vector<BulletBehaviourConfig> Rules;
    std::map<int32_t, int32_t> Budgets;
    std::vector<std::vector<int32_t>> Cycles;
};

TEST(BulletDepthBudgetTest, EachRowCountsTheRowsOnItsLongestRoadWithACycleOnce) {
    const auto shoot = EBulletBehaviourAction::bh_ShootBullet;
    const auto explode = EBulletBehaviourAction::bh_Explosion;
    // In the case of two roads, row 1 reaches 2 directly by its split, which makes 2 rows, or by
    // rule 10 through 3 and 4, which makes 4; the longer one counts. Where 2 and 3 name each
    // other, both get 2, the size of their cycle, and row 1 before them gets 3.
    const BudgetCase cases[] = {
        {"a plain row", {Row(1)}, {}, {{1, 1}}, {}},
        {"a chain of five splits", {Row(1, 2), Row(2, 3), Row(3, 4), Row(4, 5), Row(5)}, {},
         {{1, 5}, {2, 4}, {3, 3}, {4, 2}, {5, 1}}, {}},
        {"a row that splits into itself", {Row(7, 7)}, {}, {{7, 1}}, {{7}}},
        {"a row that shoots itself", {Row(8, 0, 80)}, {Rule(80, shoot, 8)}, {{8, 1}}, {{8}}},
        {"two rows that name each other, and one before them", {Row(1, 2), Row(2, 3), Row(3, 0, 30)},
         {Rule(30, explode, 2)}, {{1, 3}, {2, 2}, {3, 2}}, {{2, 3}}},
        {"the longest of two roads", {Row(1, 2, 10), Row(2), Row(3, 4), Row(4, 2)}, {Rule(10, shoot, 3)},
         {{1, 4}, {2, 1}, {3, 3}, {4, 2}}, {}},
        {"a rule's binding group shoots too", {Row(1, 0, 10), Row(2)},
         {Rule(10, EBulletBehaviourAction::AddDamage, 0, 4), Rule(11, shoot, 2, 4)}, {{1, 2}, {2, 1}}, {}},
        {"ids without a row and other actions name nothing", {Row(1, 99, 10), Row(2)},
         {Rule(10, EBulletBehaviourAction::AddDamage, 2)}, {{1, 1}, {2, 1}}, {}},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Assign writes into the rows it is given, so it works on a copy of the constant case.
        std::vector<BulletConfig> rows = c.Bullets;
        const auto cycles = BulletDepthBudget::Assign(rows, c.Rules);
        for (const BulletConfig& r : rows) EXPECT_EQ(r.DepthBudget, c.Budgets.at(r.Id)) << r.Id;
        EXPECT_EQ(cycles, c.Cycles);
    }
}

TEST(BulletDepthBudgetTest, ALongChainIsWalkedWithoutRecursion) {
    std::vector<BulletConfig> rows;
    constexpr int32_t n = 200000;
    // The last row names row 1 again, which closes all 200000 rows into one ring: one cycle, and a
    // budget of n for the first row as for the last.
    for (int32_t i = 1; i <= n; ++i) rows.push_back(Row(i, i < n ? i + 1 : 1));
    const auto cycles = BulletDepthBudget::Assign(rows, {});
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0].size(), static_cast<size_t>(n));
    EXPECT_EQ(rows.front().DepthBudget, n);
    EXPECT_EQ(rows.back().DepthBudget, n);
}

}  // namespace
