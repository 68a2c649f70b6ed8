/*
 * Pins how TestGunSkillData turns one brace-wrapped line of text into a record. Values are taken
 * by position: the gun id, an inner brace list of skill ids, then eight more numbers. The cases
 * move from a plain line, through keyed and oversized text, to text that must be refused with an
 * error message.
 */
#include "app/EditorPreview/TestGunSkillData.h"

#include <gtest/gtest.h>

#include <limits>

namespace app {
namespace {

TEST(TestGunSkillDataTest, ReadsTheTenValuesAndTheSkillList) {
    const auto data = TestGunSkillData::Deserialize("{1,{607,608},200,2.5,500,0,0,0,1,0}");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->GunId, 1);
    EXPECT_EQ(data->SkillIdList, (std::vector<int32_t>{607, 608}));
    EXPECT_EQ(data->Quantity, 200);
    EXPECT_FLOAT_EQ(data->Speed, 2.5f);
    EXPECT_FLOAT_EQ(data->HpFactor, 500.0f);
    EXPECT_EQ(data->characterId, 1);
    EXPECT_EQ(data->servantId, 0);
}

TEST(TestGunSkillDataTest, IgnoresKeysSignsAndExtraValues) {
    // Keys play no part in the lookup: the names here are not the field names, yet each value
    // lands by its place, and the eleventh value is dropped.
    const auto keyed = TestGunSkillData::Deserialize(
        R"({"gun":3,"skills":{5,0,6.9},"qty":-10,"speed":1.5,"hp":2,"stop":3.25,"buff":4,"mskill":7,"chr":8,"srv":9,"x":11})");
    ASSERT_TRUE(keyed.has_value());
    EXPECT_EQ(keyed->GunId, 3);
    EXPECT_EQ(keyed->SkillIdList, (std::vector<int32_t>{5, 6}));  // 0 dropped, 6.9 truncated
    EXPECT_EQ(keyed->Quantity, 10);                                 // no number is negative
    EXPECT_FLOAT_EQ(keyed->MonsterStopDist, 3.25f);
    EXPECT_EQ(keyed->MonsterBuffId, 4);
    EXPECT_EQ(keyed->MonsterSkillId, 7);
    EXPECT_EQ(keyed->characterId, 8);
    EXPECT_EQ(keyed->servantId, 9);
}

TEST(TestGunSkillDataTest, EdgeTexts) {
    const auto empty = TestGunSkillData::Deserialize("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->GunId, 0);
    EXPECT_TRUE(empty->SkillIdList.empty());

    // Missing closing braces are tolerated, and the list read so far is kept.
    const auto open = TestGunSkillData::Deserialize("{4,{607,608");
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->SkillIdList, (std::vector<int32_t>{607, 608}));

    // Numbers too large for their field stop at its maximum instead of wrapping or failing: twenty
    // nines give the largest int32_t, four hundred nines the largest float.
    const auto huge = TestGunSkillData::Deserialize("{99999999999999999999,{},1e5," + std::string(400, '9') + "}");
    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ(huge->GunId, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(huge->Quantity, 5);  // "e" is skipped, so the later run overwrites the value
    EXPECT_EQ(huge->Speed, std::numeric_limits<float>::max());
}

TEST(TestGunSkillDataTest, NumbersThatDoNotReadMakeTheTextUnreadable) {
    // Covers a second dot and a lone dot, each both inside the skill list and outside it. One bad
    // number refuses the whole text.
    for (const char* text : {"{1,{1.2.3},1}", "{1..2}", "{.,{}}", "{1,{.}}"}) {
        std::string error;
        EXPECT_FALSE(TestGunSkillData::Deserialize(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace app
