/*
 * Calls the functions that work out a battle's starting values directly, without booting a battle.
 * They turn a mission row, the fight input and the static settings into map limits, clocks, a seed
 * index and the exp and gold curves, and they expand and shuffle drop lists. The curve tests load
 * the boot tables first and add hot timeline rows on top. Settings and the engine's random source
 * are static, so the tests that change them put values back at the end.
 */
#include "battle/Global/GlobalInitValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "app/Game/FightData.h"
#include "app/Game/XGameSetting.h"
#include "app/Game/XPlatform.h"
#include "app/Utility/RandomSeed.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineRandom.h"
#include "tests/battle/BootTables.h"

using namespace battle;

namespace {

// The fixed id 4 is what the MissionId check expects. SpawnTimeline is left unset, so a test that
// needs one names it itself.
app::MissionDeploy Mission(int32_t width, int32_t height, float chunk, int32_t time) {
    app::MissionDeploy m;
    m.id = 4;
    m.MapWidthLimit = width;
    m.MapHeightLimit = height;
    m.MapChunkSize = chunk;
    m.Time = time;
    return m;
}

}  // namespace

TEST(GlobalInitValuesTest, MapLimitsFollowTheChunkCountAndItsParity) {
    const float max = std::numeric_limits<float>::max();
    // Limit 3 with chunk 10 spans 30 around zero, -15 to 15. Limit 2 spans 20: one chunk around
    // zero, -5 to 5, and the other on the positive side, giving -5 to 15. Zero and negative limits
    // mean no bound and are stored as 0.
    struct Case {
        int32_t Limit;
        float Chunk;
        platform::engine::float2 Range;
        int32_t Stored;
    } cases[] = {
        {3, 10, {-15, 15}, 3},
        {2, 10, {-5, 15}, 2},
        {1, 8, {-4, 4}, 1},
        {0, 10, {-max, max}, 0},
        {-2, 10, {-max, max}, 0},
    };
    for (const Case& c : cases) {
        const MapAllowRange r = GetMapAllowRange(c.Limit, c.Chunk);
        EXPECT_EQ(r.Range, c.Range) << c.Limit;
        EXPECT_EQ(r.Limit, c.Stored) << c.Limit;
    }
    // The unbounded range uses the largest finite float, not infinity.
    EXPECT_EQ(max, 3.4028235e38f);
}

TEST(GlobalInitValuesTest, ClocksCameraAndSettingsComeFromTheFightInput) {
    // A StartSec of 10 brings the spawn start from 80 down to 40, while 0 and -5 both leave it at
    // 80. A CameraFOV of 0 or -1 falls back to 10, and 12 is taken as given.
    struct Case {
        float StartSec;
        float CameraFov;
        float SpawnStart;
        float Camera;
    } cases[] = {{0, 0, 80, 10}, {10, 12, 40, 12}, {-5, -1, 80, 10}};
    app::XGameSetting::ShowDamageNumber = false;
    app::XGameSetting::VFXAlpha = 0.25f;
    app::XPlatform::NotSupportBatcher = true;
    app::FightData::CharacterId = 3;
    for (const Case& c : cases) {
        // Clears what the previous case left before setting the two inputs under test.
        app::FightData::Params = {};
        app::FightData::Params.StartSec = c.StartSec;
        app::FightData::Params.CameraFOV = c.CameraFov;
        const GlobalData g = MakeGlobalData(Mission(3, 2, 10, 20), true);
        // The start time goes into both clocks unclamped, so the -5 case starts them at -5.
        EXPECT_EQ(g.Time, c.StartSec);
        EXPECT_EQ(g.MissionTime, c.StartSec);
        EXPECT_EQ(g.DynamicSpawnStartTime, c.SpawnStart) << c.StartSec;
        EXPECT_EQ(g.CameraFOV, c.Camera) << c.CameraFov;
        // The copy inside GlobalMissionParams keeps the raw input, even where g.CameraFOV fell
        // back to 10.
        EXPECT_EQ(g.GlobalMissionParams.CameraFOV, c.CameraFov);
    }
    const GlobalData g = MakeGlobalData(Mission(3, 2, 10, 20), false);
    EXPECT_EQ(g.MissionId, 4);
    EXPECT_EQ(g.DefaultCharacterId, 3);
    EXPECT_EQ(g.TotalMissionTime, 20);
    EXPECT_FALSE(g.IsTimeLineSpawn);
    // Width 3 feeds the horizontal range and height 2 the vertical one; an odd and an even count
    // make a swap of the two show.
    EXPECT_EQ(g.MapAllowHoriz, (platform::engine::float2{-15, 15}));
    EXPECT_EQ(g.MapAllowVert, (platform::engine::float2{-5, 15}));
    EXPECT_EQ(g.DynamicSpawnId, 10000000);
    EXPECT_TRUE(g.NotBatcher);
    EXPECT_FALSE(g.ShowDamageNumber);
    EXPECT_EQ(g.VFXAlpha, 0.25f);
    app::XGameSetting::ShowDamageNumber = true;
    app::XGameSetting::VFXAlpha = 1;
    app::XPlatform::NotSupportBatcher = false;
}

TEST(GlobalInitValuesTest, TheSeedIndexTruncatesTheScaledStepInSinglePrecision) {
    EXPECT_EQ(GetSeedIndex(0.0f), 0u);
    // The product must be made in float. 0.02f is slightly below 0.02, so the exact product is
    // about 199999.9955, which float rounds to 200000; a double product would truncate to 199999.
    EXPECT_EQ(GetSeedIndex(0.02f), static_cast<uint32_t>(0.02f * 10000000.0f));
    // Out-of-range products are clamped at both ends, since converting them to uint32_t directly
    // is undefined behaviour. Here -1 gives 0, and 1e9f, scaled to about 1e16, gives the maximum.
    EXPECT_EQ(GetSeedIndex(-1.0f), 0u);
    EXPECT_EQ(GetSeedIndex(1e9f), std::numeric_limits<uint32_t>::max());
    // Index 0 must still lead to a non-zero seed.
    EXPECT_NE(app::RandomSeed::FromIndex(GetSeedIndex(0.0f)).Value, 0u);
}

TEST(GlobalInitValuesTest, TheTwoRowTimelineGivesTheWantedCurves) {
    test::UseBootTables();
    const auto mission = app::MissionDeploy::GetDeploy(1);
    ASSERT_TRUE(mission);
    GlobalData g;
    // These come back below as the TotalDrop values; they are not added to the curves, which start
    // from zero.
    g.GlobalMissionParams.StartExp = 4;
    g.GlobalMissionParams.StartGold = 6;
    int32_t missing = 0;
    const auto drop = MakeDynamicDrop(g, *mission, mission->GetSpawnTimeLine(), 1, missing);
    ASSERT_TRUE(drop);
    const auto& exp = drop->Exp.WantExp;
    const auto& gold = drop->Gold.WantGold;
    ASSERT_EQ(exp.size(), 40u);
    ASSERT_EQ(gold.size(), 40u);
    // Running totals: exp grows by 30 an entry, reaching 300 after ten and 600 after twenty. Gold
    // grows by 1 for ten entries and by 2 for the next ten, so 10 and then 30.
    float e = 0, a = 0;
    for (size_t k = 0; k < 20; ++k) {
        e += 30;
        a += k < 10 ? 1.0f : 2.0f;
        EXPECT_FLOAT_EQ(exp[k], e) << k;
        EXPECT_FLOAT_EQ(gold[k], a) << k;
    }
    EXPECT_FLOAT_EQ(exp[9], 300);
    EXPECT_FLOAT_EQ(exp[19], 600);
    EXPECT_FLOAT_EQ(gold[9], 10);
    EXPECT_FLOAT_EQ(gold[19], 30);
    // The second half stays at zero; it does not hold the last total.
    for (size_t k = 20; k < 40; ++k) {
        EXPECT_EQ(exp[k], 0) << k;
        EXPECT_EQ(gold[k], 0) << k;
    }
    EXPECT_TRUE(drop->Exp.Enable);
    EXPECT_EQ(drop->Exp.TotalExp, 600);
    EXPECT_EQ(drop->Exp.TotalDrop, 4);
    EXPECT_EQ(drop->Gold.TotalGold, 30);
    EXPECT_EQ(drop->Gold.TotalDrop, 6);
}

// A mission without a timeline is no failure: a result still comes back, with both curves switched
// off and their arrays empty.
TEST(GlobalInitValuesTest, WithoutATimelineTheCurvesAreDisabledAndEmpty) {
    test::UseBootTables();
    const auto mission = app::MissionDeploy::GetDeploy(2);
    ASSERT_TRUE(mission);
    int32_t missing = 0;
    const auto drop = MakeDynamicDrop(GlobalData{}, *mission, mission->GetSpawnTimeLine(), 1, missing);
    ASSERT_TRUE(drop);
    EXPECT_FALSE(drop->Exp.Enable);
    EXPECT_TRUE(drop->Exp.WantExp.empty());
    EXPECT_FALSE(drop->Gold.Enable);
    EXPECT_TRUE(drop->Gold.WantGold.empty());
}

TEST(GlobalInitValuesTest, ATimelineThatRunsPastTheArraysWritesOnlyInsideThem) {
    test::UseBootTables();
    // Time 3 gives arrays of 6 entries, so the step from second 0 to second 100 reaches far beyond
    // them.
    app::TableDatabase::SetHotTableText("MonsterSpawn/Long", "id\tSec\tLevel\tGold\n1\t0\t1\t0\n2\t100\t1\t0\n");
    // The seconds go 5, 0, 2, so the first interval runs backwards.
    app::TableDatabase::SetHotTableText("MonsterSpawn/Back", "id\tSec\tLevel\tGold\n1\t5\t1\t0\n2\t0\t1\t0\n3\t2\t1\t0\n");
    for (const char* name : {"Long", "Back"}) {
        app::MissionDeploy m = Mission(1, 1, 10, 3);
        m.SpawnTimeline = name;
        int32_t missing = 0;
        const auto drop = MakeDynamicDrop(GlobalData{}, m, m.GetSpawnTimeLine(), 1, missing);
        ASSERT_TRUE(drop) << name;
        EXPECT_EQ(drop->Exp.WantExp.size(), 6u) << name;
    }
    // A negative Time must give empty arrays, not a negative length turned into a huge size.
    app::MissionDeploy negative = Mission(1, 1, 10, -5);
    negative.SpawnTimeline = "Long";
    int32_t missing = 0;
    const auto drop = MakeDynamicDrop(GlobalData{}, negative, negative.GetSpawnTimeLine(), 1, missing);
    ASSERT_TRUE(drop);
    EXPECT_TRUE(drop->Exp.WantExp.empty());
}

TEST(GlobalInitValuesTest, AMissingLevelRowIsNamed) {
    test::UseBootTables();
    app::TableDatabase::SetHotTableText("MonsterSpawn/High", "id\tSec\tLevel\tGold\n1\t0\t5\t0\n");
    app::MissionDeploy m = Mission(1, 1, 10, 10);
    m.SpawnTimeline = "High";
    int32_t missing = 0;
    EXPECT_FALSE(MakeDynamicDrop(GlobalData{}, m, m.GetSpawnTimeLine(), 1, missing));
    // The timeline asks for level 5, but the row reported is 4. The caller gets no curves, only
    // this number to name the gap.
    EXPECT_EQ(missing, 4);
}

TEST(GlobalInitValuesTest, DropsExpandByCount) {
    // Three copies of 11 and one of 14 make four items; counts of 0 and -1 add nothing.
    const std::vector<app::MissionItemDrop> list = {{11, 3}, {12, 0}, {13, -1}, {14, 1}};
    const auto items = ExpandDrops<BossDropItems>(list);
    ASSERT_EQ(items.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[static_cast<size_t>(i)].Value, 11);
    EXPECT_EQ(items[3].Value, 14);
    for (const auto& item : items) EXPECT_EQ(item.Index, 0);
}

// The shuffle is a forward Fisher-Yates over the engine's source: entry p swaps with a draw from
// [p, n). The expected order is built from the source's own draws, taken directly, and the swaps
// done by hand, so a backward walk, a draw from [0, n) or a skipped last step all show.
TEST(GlobalInitValuesTest, ShuffleSwapsForwardWithDrawsFromTheEngineSource) {
    for (const int32_t n : {2, 3, 7, 20}) {
        std::vector<app::MissionItemDrop> list;
        // Both fields differ from entry to entry, so moving one without the other would show.
        for (int32_t i = 0; i < n; ++i) list.push_back({100 + i, i + 1});

        platform::engine::EngineRandom::Seed(12345u);
        std::vector<int32_t> draws;
        // The upper bound is exclusive. For n = 3 the draws come from [0, 3) and then [1, 3);
        // draws of 2 and 1 would swap the ends and then leave the middle in place.
        for (int32_t p = 0; p < n - 1; ++p) draws.push_back(platform::engine::EngineRandom::Range(p, n));
        std::vector<app::MissionItemDrop> expected = list;
        for (int32_t p = 0; p < n - 1; ++p)
            std::swap(expected[static_cast<size_t>(p)], expected[static_cast<size_t>(draws[static_cast<size_t>(p)])]);

        platform::engine::EngineRandom::Seed(12345u);
        RandomSort(list);
        EXPECT_EQ(list, expected) << "n = " << n;
        // The shuffle took exactly n - 1 draws: the next draw is the source's (n)th.
        const int32_t next = platform::engine::EngineRandom::Range(0, 1000000);
        // Replays the same seed past n - 1 draws. One draw more or less inside RandomSort would
        // shift the next number.
        platform::engine::EngineRandom::Seed(12345u);
        for (int32_t p = 0; p < n - 1; ++p) (void)platform::engine::EngineRandom::Range(p, n);
        EXPECT_EQ(next, platform::engine::EngineRandom::Range(0, 1000000)) << "n = " << n;
    }

    // A list of one takes no draw at all.
    platform::engine::EngineRandom::Seed(7u);
    std::vector<app::MissionItemDrop> one = {{5, 2}};
    RandomSort(one);
    EXPECT_EQ(one, (std::vector<app::MissionItemDrop>{{5, 2}}));
    const int32_t afterOne = platform::engine::EngineRandom::Range(0, 1000000);
    platform::engine::EngineRandom::Seed(7u);
    EXPECT_EQ(afterOne, platform::engine::EngineRandom::Range(0, 1000000));
    // Puts the shared source back on its default seed, so later tests don't inherit this one's.
    platform::engine::EngineRandom::Seed(platform::engine::EngineRandom::DefaultSeed);
}
