#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Game/MissionDeploy.h"
#include "app/Game/SpawnTemplateDeploy.h"
#include "app/Resource/TableJson.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/MonsterSpawn/SpawnInitTags.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/MonsterSpawn/SpawnMonsterSystem.h"
#include "battle/MonsterSpawn/SpawnTimelineInitSystem.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootedBattle.h"

namespace battle {
namespace {

using platform::ecs::Entity;

// Mission 1 of the boot fixture (20 s, a 3 x 2 map of 10 m chunks) with two timeline rows of
// normal monsters: three from 0 s, two from 10 s, each spread evenly over its row.
struct TimelineBattle : test::BootedBattle {
    // `bossTemplates`: the templates played from the second row on; `firstRow` in place of the
    // first row.
    explicit TimelineBattle(const std::string& bossTemplates = "",
                            const std::string& firstRow = "1\t0\t2\t10\t1\t1\t0\t0\t\t3\t0\t\t0\t\n") {
        app::TableDatabase::SetHotTableText("MonsterSpawn/Pool", "id\tNormal\tboss1\n1\t[1001,1002]\t[1002]\n");
        app::TableDatabase::SetHotTableText("MonsterSpawn/Template",
                                            "id\tname\tScore\tAllowMissionId\tAPI\tPoolName\tHpFac\tWave\tInterval\n"
                                            "9\tKing\t0\t\tBoss\tboss1\t2\t2\t5\n");
        app::TableDatabase::SetHotTableText(
            "MonsterSpawn/Timeline1",
            "id\tSec\tLevel\tGold\tHp\tSpeed\tWaveInterval\tMonsterIdIndex1\tMonsterIdIndex2\tCount1\tCount2\t"
            "DefaultTemplate\tScore\tRandomNormalPool\n"
            + firstRow +
            "2\t10\t3\t30\t2\t1\t0\t1\t\t2\t0\t" + bossTemplates + "\t0\t\n");
        app::TableDatabase::SetHotTableText("MonsterSpawn/TimelineParams",
                                            "id\tvalue\n1\t1\n3\t0\n4\t0\n5\t0\n6\t0\n7\t14\n");
        app::TableDatabase::ClearCache();
        app::TableJson::Clear();
        Boot();
    }
    // The pool's JSON form is cached apart from the tables: no later battle may see this one.
    ~TimelineBattle() {
        app::TableJson::Clear();
        app::TableDatabase::ClearTextCache();
        app::TableDatabase::ClearCache();
    }

    std::map<int32_t, SpawnMonsterProperties> RecordsByTimeline() {
        std::map<int32_t, SpawnMonsterProperties> out;
        World().Query<const SpawnMonsterProperties>().ForEach(
            [&](Entity, const SpawnMonsterProperties& r) { out[r.TimelineId] = r; });
        return out;
    }
    int32_t MonstersOf(int32_t spawnId) {
        int32_t n = 0;
        World().Query<const MonsterProperties>().ForEach([&](Entity, const MonsterProperties& m) {
            if (m.SpawnPointId == spawnId) ++n;
        });
        return n;
    }
    bool TagPresent() { return World().TryGetComponent<SpawnTimelineInitTag>(Scene.Global) != nullptr; }
};

TEST(SpawnTimeline, BuildsOneLinearRecordPerRowGroupAfterAboutASecond) {
    TimelineBattle b;
    b.Frames(40);  // 0.8 s of 0.02 s steps: the tag's timer has not passed 1 s
    EXPECT_FALSE(b.Global().SpawnInited());
    EXPECT_TRUE(b.TagPresent());
    EXPECT_TRUE(b.RecordsByTimeline().empty());
    b.Frames(20);
    ASSERT_TRUE(b.Global().SpawnInited());
    EXPECT_FALSE(b.TagPresent());
    EXPECT_EQ(b.Global().TotalBossCount(), 0);

    const auto records = b.RecordsByTimeline();
    ASSERT_EQ(records.size(), 2u);
    const SpawnMonsterProperties& first = records.at(1);
    const SpawnMonsterProperties& second = records.at(2);
    EXPECT_EQ(first.Id, 1);
    EXPECT_EQ(second.Id, 2);
    EXPECT_EQ(first.Mode, app::ESpawnMode::Linear);
    EXPECT_EQ(first.MonsterType, app::ECreatureType::Small);
    EXPECT_EQ(first.Team, ETeamId::Monster);
    EXPECT_EQ(first.MonsterId, std::vector<int32_t>{1001});
    EXPECT_EQ(second.MonsterId, std::vector<int32_t>{1002});
    EXPECT_FLOAT_EQ(first.StartTime, 0);
    EXPECT_FLOAT_EQ(second.StartTime, 10);
    EXPECT_FLOAT_EQ(second.Hp, 2);
    EXPECT_FLOAT_EQ(first.Atk, 1);
    // A 3 x 2 map of 10 m chunks: monsters come inside nine tenths of it.
    EXPECT_EQ(first.LinearData.Shape, app::ESpawnShape::Rectangle);
    EXPECT_FLOAT_EQ(first.LinearData.Width, 27);
    EXPECT_FLOAT_EQ(first.LinearData.Height, 18);
    // The second row's window lies wholly ahead: one monster per wave, two waves over 10 s.
    EXPECT_EQ(second.LinearData.WaveCount, 2);
    EXPECT_EQ(second.LinearData.StartCount, 1);
    EXPECT_FLOAT_EQ(second.LinearData.TotalSec, 10);
    // The first row's window began a second ago: only the part still ahead is played.
    EXPECT_LT(first.LinearData.TotalSec, 10);
    EXPECT_EQ(first.LinearData.WaveCount, 3);
}

// A row of a billion monsters in one wave: its record makes the spawner's bound in one frame,
// says so once and makes no more.
TEST(SpawnTimeline, ABillionMonstersInOneWaveMakeTheSpawnersBoundAndSaySoOnce) {
    platform::engine::LogCapture log;
    TimelineBattle b("", "1\t0\t2\t10\t1\t1\t4\t0\t\t1000000000\t0\t\t0\t\n");
    b.Frames(60);
    ASSERT_TRUE(b.Global().SpawnInited());
    const auto records = b.RecordsByTimeline();
    ASSERT_GE(records.at(1).LinearData.WaveCount, 1);
    ASSERT_GT(records.at(1).LinearData.StartCount, 100000000);
    const int32_t id = records.at(1).Id;
    int frames = 0;
    while (b.MonstersOf(id) == 0 && frames < 100) {
        b.Frames(1);
        ++frames;
    }
    EXPECT_EQ(b.MonstersOf(id), SpawnMonsterSystem::MaxBurst);
    b.Frames(5);
    EXPECT_EQ(b.MonstersOf(id), SpawnMonsterSystem::MaxBurst);
    int said = 0;
    for (const std::string& t : log.Texts(platform::engine::LogLevel::Error))
        said += t.find("monsters at once; 10000 are made") != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 1);
}

TEST(SpawnTimeline, MonstersAppearAtTheirRowsMissionTime) {
    TimelineBattle b;
    b.Frames(60);
    ASSERT_TRUE(b.Global().SpawnInited());
    const auto records = b.RecordsByTimeline();
    ASSERT_EQ(records.size(), 2u);
    const int32_t firstId = records.at(1).Id;
    const int32_t secondId = records.at(2).Id;
    EXPECT_GE(b.MonstersOf(firstId), 1);  // the first row is already due
    EXPECT_EQ(b.MonstersOf(secondId), 0);

    float timeBefore = 0;
    float previousTimeBefore = 0;
    int frames = 0;
    while (b.MonstersOf(secondId) == 0 && frames < 1000) {
        previousTimeBefore = timeBefore;
        timeBefore = b.Global().MissionTime();
        b.Frames(1);
        ++frames;
    }
    ASSERT_EQ(b.MonstersOf(secondId), 1);
    // The spawner saw the clock of the frame before: the first frame at or past 10 s makes it.
    EXPECT_GE(timeBefore, 10.0f);
    EXPECT_LT(previousTimeBefore, 10.0f);

    b.Frames(300);  // past the second wave, 5 s later
    const auto later = b.RecordsByTimeline();
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later.at(1).RefreshedCount, 3);
    EXPECT_TRUE(later.at(1).RefreshFinished);
    EXPECT_EQ(later.at(2).RefreshedCount, 2);
    EXPECT_TRUE(later.at(2).RefreshFinished);
}

}  // namespace
}  // namespace battle

namespace battle {
namespace {

TEST(SpawnTimeline, RestoredMonstersComeBackAQuarterSecondApartAndCountTheirBosses) {
    app::FightData::MonsterList = {{1001, 2, app::ECreatureType::Small},
                                   {1002, 0, app::ECreatureType::Small},
                                   {1002, 1, app::ECreatureType::Boss}};
    struct Restored : TimelineBattle {
        ~Restored() { app::FightData::MonsterList.clear(); }
    } b;
    float buildTime = 0;
    for (int i = 0; i < 80 && !b.Global().SpawnInited(); ++i) {
        buildTime = b.Global().MissionTime();
        b.Frames(1);
    }
    ASSERT_TRUE(b.Global().SpawnInited());
    EXPECT_EQ(b.Global().TotalBossCount(), 1);

    std::vector<SpawnMonsterProperties> restored;
    b.World().Query<const SpawnMonsterProperties>().ForEach([&](Entity, const SpawnMonsterProperties& r) {
        if (r.Mode == app::ESpawnMode::RandomPoint) restored.push_back(r);
    });
    ASSERT_EQ(restored.size(), 3u);
    std::sort(restored.begin(), restored.end(),
              [](const SpawnMonsterProperties& a, const SpawnMonsterProperties& c) { return a.Id < c.Id; });
    const float offsets[] = {0, 0.25f, 0.5f};
    const app::ECreatureType types[] = {app::ECreatureType::Small, app::ECreatureType::Small,
                                        app::ECreatureType::Boss};
    for (size_t i = 0; i < restored.size(); ++i) {
        EXPECT_EQ(restored[i].Id, static_cast<int32_t>(3 + i));  // after the two timeline records
        EXPECT_FLOAT_EQ(restored[i].StartTime, buildTime + offsets[i]);
        EXPECT_EQ(restored[i].MonsterType, types[i]);
        EXPECT_EQ(restored[i].PointData.TotalCount, 1);
    }
    EXPECT_EQ(restored[2].MonsterId, std::vector<int32_t>{1002});
}

TEST(SpawnTimeline, BossTemplateMakesOneBossRecordPerRepetitionAndCountsThem) {
    TimelineBattle b("9");
    b.Frames(60);
    ASSERT_TRUE(b.Global().SpawnInited());
    EXPECT_EQ(b.Global().TotalBossCount(), 2);
    std::vector<SpawnMonsterProperties> bosses;
    b.World().Query<const SpawnMonsterProperties>().ForEach([&](Entity, const SpawnMonsterProperties& r) {
        if (r.MonsterType == app::ECreatureType::Boss) bosses.push_back(r);
    });
    ASSERT_EQ(bosses.size(), 2u);
    std::sort(bosses.begin(), bosses.end(),
              [](const SpawnMonsterProperties& a, const SpawnMonsterProperties& c) { return a.Id < c.Id; });
    EXPECT_FLOAT_EQ(bosses[0].StartTime, 10);
    EXPECT_FLOAT_EQ(bosses[1].StartTime, 15);
    for (const SpawnMonsterProperties& boss : bosses) {
        EXPECT_EQ(boss.Mode, app::ESpawnMode::RandomPoint);
        EXPECT_EQ(boss.MonsterId, std::vector<int32_t>{1002});
        EXPECT_FLOAT_EQ(boss.Hp, 4);  // the template's factor times the row's hit points
        EXPECT_FLOAT_EQ(boss.ForceBornPos.x, 0);
        EXPECT_EQ(boss.PointData.TotalCount, 1);
    }
}

// A window no longer than one wave interval has no wave: its record holds no count per wave
// (rather than a division by zero) and makes no monster, though its monsters still count.
TEST(SpawnTimeline, ARowOfNoWaveMakesNoMonsterAndDividesByNothing) {
    for (const char* interval : {"10", "50"}) {
        SCOPED_TRACE(interval);
        platform::engine::LogCapture log;
        TimelineBattle b("", std::string("1\t0\t2\t10\t1\t1\t") + interval + "\t0\t\t3\t0\t\t0\t\n");
        b.Frames(60);
        ASSERT_TRUE(b.Global().SpawnInited());
        const SpawnMonsterProperties first = b.RecordsByTimeline().at(1);
        EXPECT_EQ(first.LinearData.WaveCount, 0);
        EXPECT_EQ(first.LinearData.StartCount, 0);
        EXPECT_EQ(first.LinearData.EndCount, 0);
        b.Frames(200);
        EXPECT_EQ(b.MonstersOf(first.Id), 0);
        for (const auto& e : log.Entries()) EXPECT_NE(e.Level, platform::engine::LogLevel::Exception) << e.Text;
    }
}

// Endless repetitions without an interval would never end: the template plays once.
TEST(SpawnTimeline, EndlessRepetitionsWithoutAnIntervalPlayOnce) {
    struct Case {
        const char* Wave;
        const char* Interval;
        int32_t Bosses;
    };
    // Mission 1 lasts 20 s: -1 with an interval of 5 fits four repetitions.
    for (const Case c : {Case{"-1", "0", 1}, Case{"-1", "5", 4}, Case{"0", "0", 1}}) {
        SCOPED_TRACE(std::string(c.Wave) + " " + c.Interval);
        TimelineBattle b("9");
        app::TableDatabase::SetHotTableText("MonsterSpawn/Template",
                                            std::string("id\tname\tScore\tAllowMissionId\tAPI\tPoolName\tHpFac\tWave\t"
                                                        "Interval\n9\tKing\t0\t\tBoss\tboss1\t2\t") +
                                                c.Wave + "\t" + c.Interval + "\n");
        app::TableDatabase::ClearCache();
        b.Frames(60);
        ASSERT_TRUE(b.Global().SpawnInited());
        EXPECT_EQ(b.Global().TotalBossCount(), c.Bosses);
    }
}

// The average drop is the timeline's total over the monsters that carry the drop: 600 experience
// (levels 1 to 3: 100 + 200 + 300) and 30 gold over the 3 + 2 normal monsters of the two rows;
// no monster with the drop gives 0.
TEST(SpawnTimeline, TheAverageDropsAreTheTotalsOverTheMonstersThatCarryThem) {
    struct Case {
        const char* ExpProb;
        const char* GoldProb;
        float AvgExp, AvgGold;
    };
    for (const Case c : {Case{"1", "0.5", 120, 6}, Case{"0", "1", 0, 6}, Case{"0.25", "0", 120, 0}}) {
        SCOPED_TRACE(std::string(c.ExpProb) + " " + c.GoldProb);
        app::FightData::MonsterList.clear();
        TimelineBattle b;
        app::TableDatabase::SetHotTableText("MonsterSpawn/TimelineParams", std::string("id\tvalue\n1\t1\n3\t") +
                                                                                c.ExpProb + "\n4\t0\n5\t" + c.GoldProb +
                                                                                "\n6\t0\n7\t14\n");
        app::TableDatabase::ClearCache();
        b.Frames(60);
        ASSERT_TRUE(b.Global().SpawnInited());
        EXPECT_EQ(b.Global().TotalExp(), 600);
        EXPECT_EQ(b.Global().TotalGold(), 30);
        EXPECT_FLOAT_EQ(b.Global().AvgExp(), c.AvgExp);
        EXPECT_FLOAT_EQ(b.Global().AvgGold(), c.AvgGold);
    }
}

TEST(SpawnTimeline, ShapeFollowsTheMapLimits) {
    struct Case {
        int32_t Width, Height;
        app::ESpawnShape Shape;
        float W, H, Over;
    };
    const Case cases[] = {
        {0, 0, app::ESpawnShape::Ellipse, 7, 14, 14.5f},
        {3, 0, app::ESpawnShape::Vert, 30, 28, 28.5f},
        {0, 2, app::ESpawnShape::Horiz, 28, 20, 28.5f},
        {4, 3, app::ESpawnShape::Rectangle, 36, 27, 36.5f},
    };
    test::BootedBattle b;
    b.Boot();
    app::MissionDeploy mission;
    mission.MapChunkSize = 10;
    for (const Case& c : cases) {
        GlobalAspect g = b.Global();
        g.GlobalData->MapWidthLimit = c.Width;
        g.GlobalData->MapHeightLimit = c.Height;
        float w = 0, h = 0, over = 0;
        EXPECT_EQ(SpawnTimelineInitSystem::GetShape(g, mission, 14, w, h, over), c.Shape) << c.Width << "x" << c.Height;
        EXPECT_FLOAT_EQ(w, c.W);
        EXPECT_FLOAT_EQ(h, c.H);
        EXPECT_FLOAT_EQ(over, c.Over);
    }
}


TEST(SpawnTimeline, ScoreBuysTheDearestGroupFirstAndDropsWhatNoLongerFits) {
    auto tpl = [](int32_t id, int32_t score, std::vector<int32_t> missions = {}) {
        auto t = std::make_shared<app::SpawnTemplateDeploy>();
        t->id = id;
        t->Score = score;
        t->AllowMissionId = std::move(missions);
        return std::shared_ptr<const app::SpawnTemplateDeploy>(t);
    };
    const std::vector<std::shared_ptr<const app::SpawnTemplateDeploy>> table = {
        tpl(1, 10), tpl(2, 10), tpl(3, 5), tpl(4, 0), tpl(5, 13), tpl(6, 5, {9})};
    struct Case {
        int32_t Budget;
        std::vector<int32_t> Scores;
    };
    const Case cases[] = {{12, {10, 5}}, {20, {13, 10}}, {4, {}}, {5, {5}}, {0, {}}};
    for (const Case& c : cases) {
        std::vector<int32_t> scores;
        for (const auto* t : SpawnTimelineInitSystem::ChooseByScore(1, c.Budget, table)) scores.push_back(t->Score);
        EXPECT_EQ(scores, c.Scores) << c.Budget;
    }
}

}  // namespace
}  // namespace battle
