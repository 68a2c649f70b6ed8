/*
 * Checks that FightData::Clear resets the whole static input of a fight. A helper first gives
 * scalars, lists and parameter blocks values that differ from their defaults, then the test clears
 * them and compares each with zero, empty or a default-built block. Since the data is static, the
 * test also leaves it cleared for whatever runs next.
 */
#include <gtest/gtest.h>

#include "app/Game/FightData.h"

using app::FightData;

namespace {

// A new FightData member needs a line here and a check in the test, or Clear could miss it
// unnoticed.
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
    // Every field of the three blocks, so that a field the reset forgets shows.
    for (app::FightProps* p : {&FightData::PlayerProps, &FightData::MonsterProps}) {
        // Each field gets its own non-zero value: 1 to 16 for the player and 101 to 116 for the
        // monster. A new FightProps field has to join the list below to be covered.
        float v = p == &FightData::PlayerProps ? 1.0f : 101.0f;
        for (float* f : {&p->Atk, &p->Def, &p->Hp, &p->Crit, &p->CritDamage, &p->DamageFactor, &p->ReduceFactor,
                         &p->Dodge, &p->SpeedFac, &p->CureFactor, &p->DmgIntervalFactor, &p->FlySpeedFactor,
                         &p->ContTimeFactor, &p->AtkRangeFactor, &p->CdFactor, &p->RepelCd})
            *f = v++;
    }
    // Values are chosen to differ from the defaults. A field set to its default would pass even if
    // Clear skipped it.
    app::MissionParams& m = FightData::Params;
    m.KeyboardMode = true;
    m.StartSec = 1;
    m.StartExp = 2;
    m.StartGold = 3;
    m.PlayerBornPos = {1, 2, 3};
    m.CameraFOV = 4;
    m.StartDropExp = 5;
    m.StartGoldBox = true;
    m.TestMonsterId = 6;
    m.MonsterStopDist = 7;
    m.MonsterCountLimit = 8;
    m.MonsterForceMoveSpeed = 9;
    m.TestPlayerLevel = 10;
    m.AutoRevive = true;
}

}  // namespace

TEST(FightData, ClearZeroesTheInputAndEmptiesEveryList) {
    FillEverything();
    // Proves that the fill changed something, since otherwise the comparisons after Clear would
    // hold for blocks that were never touched.
    ASSERT_NE(FightData::PlayerProps, app::FightProps{});
    ASSERT_NE(FightData::Params, app::MissionParams{});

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
    // Compares with a freshly built block, so the expected values follow the defaults declared in
    // the type.
    EXPECT_EQ(FightData::Params, app::MissionParams{});

    // A cleared input fills again like a new one.
    FightData::PlayerSkills.push_back(42);
    ASSERT_EQ(FightData::PlayerSkills.size(), 1u);
    EXPECT_EQ(FightData::PlayerSkills[0], 42);
    FightData::Clear();
}
