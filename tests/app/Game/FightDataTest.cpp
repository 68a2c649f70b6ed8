#include <gtest/gtest.h>

#include "app/Game/FightData.h"

using app::FightData;

namespace {

void FillEverything() {
    FightData::MissionId = 3;
    FightData::CharacterId = 1001;
    FightData::GoldDropCount = 2;
    FightData::ServantProps.push_back({1.5f, 7});
    FightData::ServantSkills.push_back({7, 8});
    FightData::PlayerFeatures.push_back(1);
    FightData::PlayerSkills.push_back(2);
    FightData::SmallSkills.push_back(3);
    FightData::EliteSkills.push_back(4);
    FightData::BossSkills.push_back(5);
    FightData::MapItems.push_back({6, 1, 2, 0});
    FightData::MonsterList.push_back({7, 2, app::ECreatureType::Boss});
    FightData::NormalItemDrop.push_back({8, 1});
    FightData::BossItemDrop.push_back({9, 1});
    FightData::PlayerProps.Atk = 10;
    FightData::PlayerProps.RepelCd = 1;
    FightData::MonsterProps.Hp = 20;
    FightData::Params.KeyboardMode = true;
    FightData::Params.PlayerBornPos = {1, 2, 3};
    FightData::Params.AutoRevive = true;
}

}  // namespace

TEST(FightData, ClearZeroesTheInputAndEmptiesTheListsInPlace) {
    FillEverything();
    // Handles the scripts took before the reset.
    auto& skills = FightData::PlayerSkills;
    const void* lists[] = {&FightData::ServantProps, &FightData::ServantSkills, &FightData::PlayerFeatures,
                           &FightData::PlayerSkills, &FightData::SmallSkills, &FightData::EliteSkills,
                           &FightData::BossSkills, &FightData::MapItems, &FightData::MonsterList,
                           &FightData::NormalItemDrop, &FightData::BossItemDrop};

    FightData::Clear();
    EXPECT_EQ(FightData::MissionId, 0);
    EXPECT_EQ(FightData::CharacterId, 0);
    EXPECT_EQ(FightData::GoldDropCount, 0);
    EXPECT_TRUE(FightData::ServantProps.empty());
    EXPECT_TRUE(FightData::ServantSkills.empty());
    EXPECT_TRUE(FightData::PlayerFeatures.empty());
    EXPECT_TRUE(FightData::PlayerSkills.empty());
    EXPECT_TRUE(FightData::SmallSkills.empty());
    EXPECT_TRUE(FightData::EliteSkills.empty());
    EXPECT_TRUE(FightData::BossSkills.empty());
    EXPECT_TRUE(FightData::MapItems.empty());
    EXPECT_TRUE(FightData::MonsterList.empty());
    EXPECT_TRUE(FightData::NormalItemDrop.empty());
    EXPECT_TRUE(FightData::BossItemDrop.empty());
    EXPECT_EQ(FightData::PlayerProps, app::FightProps{});
    EXPECT_EQ(FightData::MonsterProps, app::FightProps{});
    EXPECT_EQ(FightData::Params, app::MissionParams{});

    const void* after[] = {&FightData::ServantProps, &FightData::ServantSkills, &FightData::PlayerFeatures,
                           &FightData::PlayerSkills, &FightData::SmallSkills, &FightData::EliteSkills,
                           &FightData::BossSkills, &FightData::MapItems, &FightData::MonsterList,
                           &FightData::NormalItemDrop, &FightData::BossItemDrop};
    for (size_t i = 0; i < std::size(lists); ++i) EXPECT_EQ(lists[i], after[i]) << i;
    // The list taken before the reset is the one the battle reads after the refill.
    skills.push_back(42);
    ASSERT_EQ(FightData::PlayerSkills.size(), 1u);
    EXPECT_EQ(FightData::PlayerSkills[0], 42);
    FightData::Clear();
}

TEST(FightData, AFieldNotSetAgainKeepsTheLastBattlesValueUntilClear) {
    FightData::Clear();
    FightData::MissionId = 4;
    FightData::Params.StartDropExp = 12;
    FightData::BossSkills.push_back(9);
    // The next battle's scripts set only the hero.
    FightData::CharacterId = 1001;
    EXPECT_EQ(FightData::MissionId, 4);
    EXPECT_EQ(FightData::Params.StartDropExp, 12);
    EXPECT_EQ(FightData::BossSkills.size(), 1u);
    FightData::Clear();
    EXPECT_EQ(FightData::MissionId, 0);
    EXPECT_EQ(FightData::Params.StartDropExp, 0);
    EXPECT_TRUE(FightData::BossSkills.empty());
}
