/*
 * Checks the demo content itself rather than the code that reads it: the tables under
 * GAME_CONTENT_DIR are loaded through their record classes and then compared with each other. The
 * first test shows that each table parses without errors. The next ones follow ids from row to
 * row, from monsters to drops and skills, from skills to bullets and buffs, and look for the row
 * combinations that the demo battle needs. The last one measures the stress mission. Tables are
 * cached in the shared TableDatabase, so the fixture empties it around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/Game/BuffDeploy.h"
#include "app/Game/BulletBehaviourDeploy.h"
#include "app/Game/BulletDeploy.h"
#include "app/Game/CharacterDeploy.h"
#include "app/Game/DropItemDeploy.h"
#include "app/Game/EStartTips.h"
#include "app/Game/ElementDeploy.h"
#include "app/Game/HitEffectDeploy.h"
#include "app/Game/MissionDeploy.h"
#include "app/Game/MonsterDeploy.h"
#include "app/Game/RecordCatalogue.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Game/SkillDeploy.h"
#include "app/Game/SpawnMonsterPoolDeploy.h"
#include "app/Game/StartTipsDeploy.h"
#include "app/Resource/TableTextSource.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/NumericCast.h"

namespace {

using namespace app;

class DemoTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The root has to be set before the first table is asked for, and the cache emptied so
        // that no table from another source is used in its place.
        SetTableContentRoot(GAME_CONTENT_DIR);
        TableDatabase::UnLoadAll();
    }
    void TearDown() override { TableDatabase::UnLoadAll(); }
};

TEST_F(DemoTables, EveryTableLoadsCleanlyThroughItsClass) {
    platform::engine::LogCapture cap;
    // Mission 1 names the map, spawn and timeline tables, so it must load before the list of
    // tables can be completed.
    auto mission = MissionDeploy::GetDeploy(1);
    ASSERT_TRUE(mission);
    std::vector<std::pair<std::string, const RecordClass*>> tables;
    for (const auto& e : RecordCatalogue())
        if (!e.TableName.empty()) tables.emplace_back(std::string(e.TableName), &e.Class);
    // These three tables are named by a mission row, not by the catalogue, so they are added by
    // hand with their classes.
    tables.emplace_back("Map/" + mission->MapResourceTab, &RecordClass::Of<MapDeploy>());
    tables.emplace_back("MonsterSpawn/" + mission->SpawnTab, &RecordClass::Of<MonsterSpawnDeploy>());
    tables.emplace_back("MonsterSpawn/" + mission->SpawnTimeline, &RecordClass::Of<SpawnTimelineDeploy>());
    for (const auto& [name, cls] : tables) {
        ErrorList errors;
        // Mission was loaded above and others may have been pulled in with it. Dropping the cached
        // copy makes Load parse the text again and report into this errors list.
        TableDatabase::UnLoad(name);
        auto table = TableDatabase::Load(*cls, name, &errors);
        ASSERT_TRUE(table) << name;
        EXPECT_GT(table->count(), 0u) << name;
        EXPECT_TRUE(errors.empty()) << name << ": " << (errors.empty() ? "" : errors[0]);
        // typeid compares the exact class, so a row built as a base class fails even though a cast
        // to that base would succeed.
        for (const auto& [key, row] : *table) EXPECT_EQ(std::type_index(typeid(*row)), cls->Type) << name;
    }
    // 21 named catalogue entries plus the three mission tables. Adding a table to the catalogue
    // means raising this number.
    EXPECT_EQ(tables.size(), 24u);
    auto pool = SpawnMonsterPoolDeploy::GetTable();
    ASSERT_TRUE(pool);
    const auto& row = (*pool)["1"];
    // The pool table is read by column name, so its values are pinned here instead of through
    // typed fields.
    EXPECT_EQ(SpawnMonsterPoolDeploy::GetColumn(row, "Normal"), (std::vector<int32_t>{101, 102, 742}));
    EXPECT_EQ(SpawnMonsterPoolDeploy::GetAllElite(row), (std::vector<int32_t>{201}));
    EXPECT_EQ(SpawnMonsterPoolDeploy::GetAllBossIds(row), (std::vector<int32_t>{301, 741}));
    EXPECT_EQ(cap.Count(platform::engine::LogLevel::Error), 0u);
}

TEST_F(DemoTables, CrossTableIdsExist) {
    for (const auto& monster : MonsterDeploy::GetTableRows()) {
        for (const auto* cell : {&monster->Drop1, &monster->Drop2, &monster->Drop3})
            for (const auto& drop : *cell) {
                // A drop entry is a triple with the item id first. The size is asserted because
                // drop[0] is read next.
                ASSERT_EQ(drop.size(), 3u) << monster->id;
                EXPECT_TRUE(DropItemDeploy::GetDeploy(drop[0])) << monster->id;
            }
        for (int32_t skill : {monster->Skill1, monster->Skill2, monster->Skill3, monster->Skill4, monster->Skill5})
            if (skill > 0) {
                EXPECT_TRUE(SkillDeploy::GetDeploy(skill)) << monster->id;
            }
        EXPECT_TRUE(ResourceDeploy::GetDeploy(monster->ResId)) << monster->id;
    }
    for (const auto& skill : SkillDeploy::GetTableList()) {
        // End_1_Param1 holds a bullet id only when the action is ShootBullet. For other actions
        // the same cell means something else, such as the buff id checked in
        // BuffAndSkillRowsCombine.
        if (skill->End_1 == ESkillAction::ShootBullet) {
            EXPECT_TRUE(BulletDeploy::GetDeploy(static_cast<int32_t>(skill->End_1_Param1))) << skill->id;
        }
    }
    for (const auto& bullet : BulletDeploy::GetTableRows()) {
        EXPECT_TRUE(ResourceDeploy::GetDeploy(bullet->ResourceId)) << bullet->id;
        if (bullet->AttachBuffId > 0) {
            EXPECT_TRUE(BuffDeploy::GetDeploy(bullet->AttachBuffId)) << bullet->id;
        }
        if (bullet->Behaviour > 0) {
            EXPECT_TRUE(BulletBehaviourDeploy::GetDeploy(bullet->Behaviour)) << bullet->id;
        }
    }
    for (const auto& hero : CharacterDeploy::GetDeployList())
        for (int32_t skill : hero->Skills) EXPECT_TRUE(SkillDeploy::GetDeploy(skill)) << hero->id;
    EXPECT_TRUE(HitEffectDeploy::GetDeploy());
    // Walks the tip ids as plain integers, so the constants from GameStart to HotFixDownloadFailed
    // must stay without gaps, or each gap needs a row too.
    for (int32_t tip = EStartTips::GameStart; tip <= EStartTips::HotFixDownloadFailed; ++tip)
        EXPECT_TRUE(StartTipsDeploy::GetDeploy(tip)) << tip;
    EXPECT_TRUE(ElementDeploy::GetDeploy(EElement::Ice));
}

// The demo battle meets every way buffs and skills combine: two buffs of one group, an element
// whose advanced buff blocks its basic one, two skills that exclude each other and two learnt together.
TEST_F(DemoTables, BuffAndSkillRowsCombine) {
    // Maps a group to its number of rows. Group 0 means no group and is left out, or unrelated
    // buffs would count as a pair.
    std::map<int32_t, int32_t> buffGroups;
    for (const auto& buff : BuffDeploy::GetTableRows())
        if (buff->Group != 0) ++buffGroups[buff->Group];
    EXPECT_TRUE(std::any_of(buffGroups.begin(), buffGroups.end(), [](const auto& g) { return g.second >= 2; }));

    bool blockingElement = false;
    for (const auto& element : ElementDeploy::GetTableRows()) {
        if (element->buffId > 0) {
            EXPECT_TRUE(BuffDeploy::GetDeploy(element->buffId)) << element->name;
        }
        if (element->advBuffId > 0) {
            EXPECT_TRUE(BuffDeploy::GetDeploy(element->advBuffId)) << element->name;
            // An element counts only if overlap is off and its advanced buff differs from the
            // basic one. With equal ids there would be no second buff to block.
            blockingElement |= !element->allowOverlap && element->advBuffId != element->buffId;
        }
    }
    EXPECT_TRUE(blockingElement);

    std::map<int32_t, int32_t> groups, bindingGroups;
    for (const auto& skill : SkillDeploy::GetTableList()) {
        // Group takes part whenever it is not 0, while BindingGroup must be positive, so a
        // negative Group still forms a group.
        if (skill->Group != 0) ++groups[skill->Group];
        if (skill->BindingGroup > 0) ++bindingGroups[skill->BindingGroup];
        if (skill->End_1 == ESkillAction::AddBuff) {
            EXPECT_TRUE(BuffDeploy::GetDeploy(static_cast<int32_t>(skill->End_1_Param1))) << skill->id;
        }
    }
    const auto twoOrMore = [](const auto& g) { return g.second >= 2; };
    EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), twoOrMore));
    EXPECT_TRUE(std::any_of(bindingGroups.begin(), bindingGroups.end(), twoOrMore));
}

// An attacker-attached buff whose filter is open, or names the type of the buff it brings, feeds
// itself on every landing and never ends; the demo's name another type, and none feeds another.
TEST_F(DemoTables, AttachedBuffsNeverFeedThemselves) {
    std::map<int32_t, int32_t> feeds;  // landing type -> attached buff id
    for (const auto& buff : BuffDeploy::GetTableRows()) {
        if (buff->BuffType != BuffType::AttackerAttachBuff) continue;
        // For this buff type Param1 is the buff type that triggers the attachment and Param2 the
        // id of the buff attached.
        const auto filter = platform::engine::SaturatingCast<int32_t>(buff->Param1);
        const auto attached = BuffDeploy::GetDeploy(platform::engine::SaturatingCast<int32_t>(buff->Param2));
        ASSERT_TRUE(attached) << buff->id;
        EXPECT_NE(filter, 0) << buff->id;
        EXPECT_NE(filter, static_cast<int32_t>(attached->BuffType)) << buff->id;
        // Forbidding a second attaching buff rules out longer loops as well, where A brings B and
        // B brings A.
        EXPECT_NE(attached->BuffType, BuffType::AttackerAttachBuff) << buff->id;
        feeds[filter] = attached->id;
    }
    // Without this check the test would pass on a table that has no attaching buff at all.
    EXPECT_FALSE(feeds.empty());
}

}  // namespace

// The stress mission asks its timeline for far more monsters than the spawner keeps alive (1,000),
// from a pool of one row, and its hero starts with skills that exist.
TEST_F(DemoTables, StressMissionOutrunsTheSpawnerCap) {
    platform::engine::LogCapture cap;
    auto mission = MissionDeploy::GetDeploy(9001);
    ASSERT_TRUE(mission);
    ErrorList errors;
    int64_t asked = 0;
    for (const auto& row : mission->GetSpawnTimeLine(&errors)) {
        ASSERT_TRUE(row);
        // Both counts of a timeline row add to the demand. Timing is ignored: this is the total
        // over the whole mission.
        asked += row->Count1 + row->Count2;
        auto pool = SpawnMonsterPoolDeploy::GetTable();
        ASSERT_TRUE(pool);
        for (int32_t poolId : row->RandomNormalPool) {
            const auto normal = SpawnMonsterPoolDeploy::GetColumn((*pool)[std::to_string(poolId)], "Normal");
            // A missing column and an empty one both fail here, since either would leave the
            // timeline nothing to spawn.
            ASSERT_TRUE(normal && !normal->empty()) << poolId;
            for (int32_t id : *normal) EXPECT_TRUE(MonsterDeploy::GetDeploy(id)) << id;
        }
    }
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    // More than 10,000 requests is over ten times the cap of 1,000, so the spawner stays at its
    // limit even as monsters die.
    EXPECT_GT(asked, 10 * 1000);
    auto hero = CharacterDeploy::GetDeploy(9001);
    ASSERT_TRUE(hero);
    ASSERT_FALSE(hero->Skills.empty());
    for (int32_t skill : hero->Skills) EXPECT_TRUE(SkillDeploy::GetDeploy(skill)) << skill;
    EXPECT_EQ(cap.Count(platform::engine::LogLevel::Error), 0u);
}
