/*
 * Checks how the rows of a mission's spawn table become SpawnMonsterProperties records, which rows
 * are refused, and how tables with extreme values play. The tests with a battle go through
 * TableBattle: parameters and table text are put in place, Boot leaves a MonsterSpawnInitTag, the
 * first frame turns rows into records and removes the tag, and later frames let the spawner act on
 * them. The others call CheckRow and MakeRecord directly on a single row. A LogCapture that should
 * see boot messages has to be created before the battle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Game/MonsterSpawnDeploy.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Global/MonsterDieEvent.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/MonsterSpawn/SpawnInitTags.h"
#include "battle/MonsterSpawn/SpawnMonsterInitialSystem.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/MonsterSpawn/SpawnMonsterSystem.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootedBattle.h"

namespace battle {
namespace {

using platform::ecs::Entity;

// Mission 3 of the boot fixture reads MonsterSpawn/Table3: one row per mode, then a row with a
// mode outside the table and two rows that make thousands of monsters in one frame.
struct TableBattle : test::BootedBattle {
    // `table`: the text of MonsterSpawn/Table3 in place of the fixture's.
    explicit TableBattle(int32_t mission = 3, app::MissionParams params = {}, const std::string& table = {})
        : BootedBattle(mission) {
        // Assigned even when the parameters are the empty default, because this state is shared:
        // values from an earlier test would otherwise carry over. It has to happen before Boot, as
        // StartSec already shows in the mission time right after it.
        app::FightData::Params = params;
        if (!table.empty()) {
            app::TableDatabase::SetHotTableText("MonsterSpawn/Table3", table);
            // Makes the next read use the new text and not a Table3 that an earlier test has
            // already loaded.
            app::TableDatabase::ClearCache();
        }
        Boot();
    }
    // Copies the live records into a map by id, so the values stay put while later frames change
    // or remove the entities. A repeated id fails the test, and the later record wins. Fence
    // records share the id -1, so the tests that have them walk the query themselves.
    std::map<int32_t, SpawnMonsterProperties> Records() {
        std::map<int32_t, SpawnMonsterProperties> out;
        World().Query<const SpawnMonsterProperties>().ForEach([&](Entity, const SpawnMonsterProperties& r) {
            EXPECT_EQ(out.count(r.Id), 0u) << r.Id;
            out[r.Id] = r;
        });
        return out;
    }
    // The tag sits on the global entity for as long as the table still waits to be turned into
    // records. If no table is found it stays.
    bool TagPresent() { return World().HasComponent<MonsterSpawnInitTag>(Scene.Global); }
};

// Counts log entries, not matches: an entry that holds the text twice counts once. Entries of
// other levels, Exception included, are left out.
int CountErrors(const platform::engine::LogCapture& log, const std::string& part) {
    int n = 0;
    for (const auto& e : log.Entries())
        if (e.Level == platform::engine::LogLevel::Error && e.Text.find(part) != std::string::npos) ++n;
    return n;
}

TEST(SpawnTable, BuildsEveryPlayableRowOnTheSecondFrame) {
    platform::engine::LogCapture log;
    TableBattle b;
    EXPECT_TRUE(b.TagPresent());
    EXPECT_TRUE(b.Records().empty());
    // Read before the frame that builds the records, because their start times are this time plus
    // the row's delay: row 1 starts at once, row 2 after 40 s.
    const float setUpTime = b.Global().MissionTime();
    b.Frames(1);
    EXPECT_FALSE(b.TagPresent());
    const auto records = b.Records();
    // Rows 9 and 10 make thousands at once, under the spawner's bound: built as written.
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records.at(9).PointData.TotalCount, 5000);
    EXPECT_EQ(records.at(10).LinearData.StartCount, 1);
    EXPECT_EQ(records.at(10).LinearData.CountInterval, 2500);
    EXPECT_FALSE(b.Global().SpawnInited());
    EXPECT_EQ(b.Global().TotalBossCount(), 0);
    EXPECT_EQ(CountErrors(log, "spawn table Table3"), 0);
    // Row 8 has the mode outside the table. It is not dropped: its record is among the ten, with
    // mode 9 kept, and the mode is reported as an error. Only a lower bound is checked, since the
    // message may come more than once.
    EXPECT_GE(CountErrors(log, "配置了不存在的刷怪模式:9"), 1);

    const SpawnMonsterProperties& point = records.at(1);
    EXPECT_EQ(point.MonsterId, (std::vector<int32_t>{1002}));
    EXPECT_EQ(point.Team, ETeamId::Monster);
    EXPECT_EQ(point.Mode, app::ESpawnMode::RandomPoint);
    EXPECT_FLOAT_EQ(point.StartTime, setUpTime);
    EXPECT_EQ(point.PointData.TotalCount, 3);
    EXPECT_FLOAT_EQ(point.PointData.RandomRange, 0.5f);
    EXPECT_FLOAT_EQ(point.PointData.TimeInterval, 2);
    EXPECT_FLOAT_EQ(point.PointData.OverDist, 14.5f);
    EXPECT_FLOAT_EQ(point.ExpFactor, 2);  // an empty factor is 1, spread over a drop chance of 0.5
    EXPECT_FLOAT_EQ(point.SpeedFac, 0);
    EXPECT_EQ(point.MonsterType, app::ECreatureType::None);
    EXPECT_EQ(point.TimelineId, 0);

    const SpawnMonsterProperties& group = records.at(2);
    EXPECT_EQ(group.MonsterId, (std::vector<int32_t>{1002, 1001}));
    EXPECT_FLOAT_EQ(group.StartTime, setUpTime + 40);
    EXPECT_EQ(group.PointData.TotalCount, 8);
    EXPECT_FLOAT_EQ(group.PointData.DistInterval, 0.6f);
    EXPECT_FLOAT_EQ(group.PointData.TimeInterval, 0);
    EXPECT_FLOAT_EQ(group.Hp, 2);
    EXPECT_FLOAT_EQ(group.Atk, 1.5f);
    EXPECT_NEAR(group.SpeedFac, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(group.ExpFactor, 8);
    EXPECT_FLOAT_EQ(group.GoldFactor, 6);

    const SpawnMonsterFormation& f = records.at(3).FormationData;
    EXPECT_EQ(f.Shape, app::ESpawnShape::Rectangle);
    EXPECT_FLOAT_EQ(f.SplitInterval, 1);
    EXPECT_FLOAT_EQ(f.DelayDestroy, 5);
    EXPECT_TRUE(f.AutoSide);
    EXPECT_EQ(f.DependSpawnId, 0);

    const SpawnLinear& l = records.at(4).LinearData;
    EXPECT_EQ(l.StartCount, 2);
    EXPECT_EQ(l.EndCount, 10);
    EXPECT_EQ(l.WaveCount, 4);
    // The growth per wave is (10 - 2) / 4 = 2, which gives the counts 2, 4, 6, 8 and 10 with a sum
    // of 30.
    EXPECT_EQ(l.CountInterval, 2);
    EXPECT_EQ(l.HpWaveNeedCount, 10);  // Round(30 / 3): five terms, one more than the waves
    EXPECT_EQ(l.StartHp, 3);
    EXPECT_EQ(l.EndHp, 5);
    // Going from 3 to 5 in steps of 1 gives the hit points 3, 4 and 5. These are the three steps
    // that share the 30 monsters.
    EXPECT_EQ(l.HpInterval, 1);
    EXPECT_EQ(l.MaxAliveLimit, 3);
    EXPECT_FLOAT_EQ(l.TotalSec, 8);
    EXPECT_FLOAT_EQ(l.RandomRange, 2);

    const SpawnLinearGroup& g = records.at(5).GroupLinearData;
    EXPECT_EQ(g.WaveCount, 3);
    EXPECT_FLOAT_EQ(g.TimeInterval, 1);
    EXPECT_EQ(g.StartCount, 2);
    EXPECT_EQ(g.IntervalAddCount, 1);
    EXPECT_EQ(g.IntervalAddHp, 1);
    EXPECT_FLOAT_EQ(g.DistInterval, 0.5f);

    EXPECT_EQ(records.at(6).NoticeId, EBattleNotice::GroupEnemy);
    EXPECT_FLOAT_EQ(records.at(7).CameraFov, 12);
    EXPECT_EQ(static_cast<int32_t>(records.at(8).Mode), 9);

    // The first RandomPoint monster comes at once; nothing is set up again.
    b.Frames(3);
    EXPECT_EQ(b.Records().count(1), 1u);
    // The record wants 3 monsters, 2 s apart. Three frames of 0.02 s come nowhere near the second
    // one, so exactly one monster is there and the record lives on.
    int32_t monsters = 0;
    b.World().Query<const MonsterProperties>().ForEach([&](const MonsterProperties& m) {
        if (m.SpawnPointId == 1) ++monsters;
    });
    EXPECT_EQ(monsters, 1);
}

// One set of mission parameters with the records it should leave. Ids has to be written in
// ascending order, since the test sorts the ids it finds before comparing.
struct ParamsCase {
    const char* Name;
    app::MissionParams Params;
    std::vector<int32_t> Ids;  // record ids made, fences left out
};

TEST(SpawnTable, MissionParametersSkipCapAndReplaceRows) {
    app::MissionParams late;
    late.StartSec = 30;
    app::MissionParams five;
    five.MonsterCountLimit = 5;
    // With a test monster set, the count limit still picks the first rows, here 1 and 2. Each of
    // them brings one fence record, so four records are made in all.
    app::MissionParams test;
    test.TestMonsterId = 3500;
    test.MonsterCountLimit = 2;
    const ParamsCase cases[] = {
        {"a late start skips the rows it has passed", late, {2, 6, 7, 8, 9, 10}},
        {"a count limit uses the first rows only", five, {1, 2, 3, 4, 5}},
        {"a test boss replaces every monster and brings a fence", test, {1, 2}},
    };
    for (const ParamsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        TableBattle b(3, c.Params);
        const float setUpTime = b.Global().MissionTime();
        // Paused, the records stay as they are made: the fences would act at once.
        b.Global().SetInPause(true);
        b.Frames(1);
        std::vector<int32_t> ids;
        // A plain list and not Records(), because the two fences have the same id and would
        // collide in a map.
        std::vector<SpawnMonsterProperties> all;
        b.World().Query<const SpawnMonsterProperties>().ForEach([&](Entity, const SpawnMonsterProperties& r) {
            all.push_back(r);
        });
        for (const auto& r : all)
            if (r.MonsterType != app::ECreatureType::Fence) ids.push_back(r.Id);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.Ids);
        if (c.Params.StartSec > 0) {
            EXPECT_NEAR(setUpTime, 30, 0.1f);
            for (const auto& r : all) {
                if (r.Id == 2) {
                    // The delay counts from the set-up, not from the start of the mission: with
                    // the clock near 30, row 2 begins at about 70.
                    EXPECT_FLOAT_EQ(r.StartTime, setUpTime + 40);
                }
            }
        }
        if (c.Params.MonsterCountLimit == 5) {
            for (const auto& r : all) {
                if (r.Mode == app::ESpawnMode::RandomPoint) {
                    // The same parameter works twice. It cuts the table to five rows, and it
                    // replaces the count of a RandomPoint record, so the 3 written in row 1
                    // becomes 5.
                    EXPECT_EQ(r.PointData.TotalCount, 5);
                }
            }
        }
        if (c.Params.TestMonsterId > 0) {
            int fences = 0;
            for (const auto& r : all) {
                if (r.MonsterType == app::ECreatureType::Fence) {
                    ++fences;
                    EXPECT_EQ(r.Id, -1);  // below every row and below the id of monsters no record made
                    EXPECT_EQ(r.MonsterId, (std::vector<int32_t>{101}));
                    EXPECT_FLOAT_EQ(r.Hp, 1000000);
                    EXPECT_EQ(r.Mode, app::ESpawnMode::Formation);
                    EXPECT_FLOAT_EQ(r.FormationData.Width, 18);
                    EXPECT_FLOAT_EQ(r.FormationData.DelayDestroy, 10000);
                    // Ties the fence to the record of the row that brought it. Either id is
                    // accepted, as the query's order is not relied on.
                    EXPECT_TRUE(r.FormationData.DependSpawnId == 1 || r.FormationData.DependSpawnId == 2);
                } else {
                    EXPECT_EQ(r.MonsterId, (std::vector<int32_t>{3500}));
                    EXPECT_EQ(r.MonsterType, app::ECreatureType::Boss);
                }
            }
            EXPECT_EQ(fences, 2);
        }
    }
}

// Gives each record a made-up number of living monsters, reports the death of a fence monster, and
// checks that no ordinary record loses one. This works because the fence id matches no row's id.
TEST(SpawnTable, AFenceMonstersDeathCountsTowardNoRecord) {
    platform::engine::LogCapture log;
    app::MissionParams test;
    test.TestMonsterId = 3500;
    test.MonsterCountLimit = 2;
    TableBattle b(3, test);
    // Paused, the spawner adds no monsters of its own, so the die event is the only thing that
    // could change the counts.
    b.Global().SetInPause(true);
    b.Frames(1);
    int32_t fenceId = 0;
    std::map<int32_t, int32_t> alive;
    b.World().Query<SpawnMonsterProperties>().ForEach([&](Entity, SpawnMonsterProperties& r) {
        // Set above zero by hand, so that a death charged to the wrong record would show as 2.
        r.AliveCount = 3;
        if (r.MonsterType == app::ECreatureType::Fence) {
            fenceId = r.Id;
        } else {
            alive[r.Id] = r.AliveCount;
        }
    });
    ASSERT_EQ(alive.size(), 2u);
    EXPECT_EQ(alive.count(fenceId), 0u);
    b.Global().MonsterDieEvent.Add(MonsterDieEvent{fenceId, app::ECollisionType{},
                                                   app::ECreatureType::Fence, 101});
    b.Frames(1);
    // The empty queue proves that the event was processed despite the pause. Without this check,
    // unchanged counts could also mean that the event was still waiting.
    EXPECT_EQ(b.Global().MonsterDieEvent.Length(), 0);
    b.World().Query<const SpawnMonsterProperties>().ForEach([&](Entity, const SpawnMonsterProperties& r) {
        if (r.MonsterType != app::ECreatureType::Fence) {
            EXPECT_EQ(r.AliveCount, 3) << r.Id;
        }
    });
}

TEST(SpawnTable, AMissionWithoutItsTableSaysSoEveryFrameAndMakesNothing) {
    platform::engine::LogCapture log;
    TableBattle b(4);
    b.Frames(3);
    // One error for each of the three frames. The tag is left in place, so the set-up is tried
    // again every frame, and the exact count also shows that Boot itself does not log it.
    EXPECT_EQ(CountErrors(log, "刷怪配置表为空(SpawnTab), missionId:4"), 3);
    EXPECT_TRUE(b.TagPresent());
    EXPECT_TRUE(b.Records().empty());
}

// The first four parameter cells of a row and what CheckRow should say about them. Fault is only a
// part of the message.
struct RowCase {
    const char* Name;
    app::ESpawnMode Mode;
    double P1, P2, P3, P4;
    std::string Fault;  // empty: playable
};

// Size alone is no reason to refuse a row. Counts of 1e9 or steps of -3e9 pass, because they still
// fit a float, whose largest value is about 3.4e38; 1e300 does not fit.
TEST(SpawnTable, OnlyRowsWithCellsThatAreNoNumbersAreRefused) {
    const RowCase cases[] = {
        {"a group past the old bound", app::ESpawnMode::RandomPointGroup, 1001, 0.5, 0, 0, ""},
        {"a group past the spawner's bound", app::ESpawnMode::RandomPointGroup, 1e9, 0.5, 0, 0, ""},
        {"waves growing past it", app::ESpawnMode::Linear, 10, 2, 3000, 3, ""},
        {"waves shrinking below nothing", app::ESpawnMode::Linear, 10, 5, -3e9, 3, ""},
        {"group waves falling out of range", app::ESpawnMode::LinearGroup, 3, 1, 1, -2e9, ""},
        {"a count beyond a float", app::ESpawnMode::RandomPoint, 1e300, 0, 0, 0, "Param1 is out of range"},
        {"a notice", app::ESpawnMode::UINotice, 2, 0, 0, 0, ""},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        app::MonsterSpawnDeploy row;
        row.Mode = c.Mode;
        row.Param1 = c.P1;
        row.Param2 = c.P2;
        row.Param3 = c.P3;
        row.Param4 = c.P4;
        // The result is the fault's text, and an empty string means that the row is accepted. No
        // battle is needed for the call.
        const std::string fault = SpawnMonsterInitialSystem::CheckRow(row);
        if (c.Fault.empty()) {
            EXPECT_EQ(fault, "");
        } else {
            EXPECT_NE(fault.find(c.Fault), std::string::npos) << fault;
        }
    }
}

TEST(SpawnTable, LinearWavesAndHitPointStepsComeFromTheParameters) {
    struct Case {
        double S, E, N, M;
        int32_t CountInterval, HpWaveNeedCount;
    };
    // S is the first count, E the last, N the number of waves and M the number of hit-point
    // raises. T adds up N + 1 wave counts, and HpWaveNeedCount is T / (M + 1), rounded: the first
    // case gives 30 / 3 = 10. With N = 0 the interval must come out as 0, although there is no
    // wave to divide by.
    const Case cases[] = {
        {2, 10, 4, 2, 2, 10},   // T = 2 + 4 + 6 + 8 + 10
        {4, 4, 11, 0, 0, 48},   // T = 12 x 4, one hit-point step
        {3, 3, 0, 1, 0, 2},     // no wave: T = 3, Round(1.5)
        {3, 9, -1, 1, -5, 0},   // a negative wave count: no terms, so no hit-point steps
        {1, 1, 2e9, 1, 0, 1000000000},  // closed form: no loop over two billion waves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.N);
        app::MonsterSpawnDeploy row;
        row.Mode = app::ESpawnMode::Linear;
        row.Param2 = c.S;
        row.Param3 = c.E;
        row.Param4 = c.N;
        row.Param6 = c.M;
        const SpawnMonsterProperties r = SpawnMonsterInitialSystem::MakeRecord(row, {}, 0);
        EXPECT_EQ(r.LinearData.CountInterval, c.CountInterval);
        EXPECT_EQ(r.LinearData.HpWaveNeedCount, c.HpWaveNeedCount);
        // Belongs to the playing record and not to the row, so a new record starts with 0.
        EXPECT_EQ(r.LinearData.CachingCount, 0);
    }
}

// Every mix of extreme cells: a row is refused, naming the first such cell, exactly when one of
// its parameters is no number as a float (beyond a float's range); building its record never
// overflows (the sanitizers watch) and counts beyond 32 bits saturate.
TEST(SpawnTable, ExtremeCellsAreRefusedOrBuiltNeverOverflowed) {
    struct Cell {
        double Value;
        bool Float;     // a float holds it (1e300 becomes infinite)
        int32_t Count;  // the count it gives, truncated toward zero and saturated
    };
    constexpr int32_t kMax = 2147483647;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, and the minus sign
    // would be applied only after the literal is read.
    constexpr int32_t kMin = -2147483647 - 1;
    // The values sit on and just past the limits that matter. 3e9 and 1e30 exceed 32 bits but fit
    // a float, so they are accepted and their counts saturate. Only the two cells of 1e300 in size
    // get a row refused, yet they have a count too, because records are built from refused rows as
    // well.
    const Cell cells[] = {{0, true, 0},
                          {1, true, 1},
                          {-1, true, -1},
                          {0.5, true, 0},
                          {7, true, 7},
                          {1000, true, 1000},
                          {1001, true, 1001},
                          {1e9, true, 1000000000},
                          {-1e9, true, -1000000000},
                          {2147483647.0, true, kMax},
                          {-2147483648.0, true, kMin},
                          {3e9, true, kMax},
                          {-3e9, true, kMin},
                          {1e30, true, kMax},
                          {1e300, false, kMax},
                          {-1e300, false, kMin}};
    const app::ESpawnMode modes[] = {app::ESpawnMode::RandomPoint, app::ESpawnMode::RandomPointGroup,
                                     app::ESpawnMode::Formation, app::ESpawnMode::Linear,
                                     app::ESpawnMode::LinearGroup, app::ESpawnMode::UINotice,
                                     app::ESpawnMode::FovChange, static_cast<app::ESpawnMode>(-4)};
    constexpr size_t n = std::size(cells);
    uint32_t state = 2463534242u;
    // A xorshift generator with a fixed seed, so each run makes the same rows and a failing index
    // can be repeated. The state must not start at 0, since shifts and xors would keep it there.
    // The order of the calls decides the rows: one draw for the hit points, then seven for the
    // parameters.
    auto pick = [&]() -> const Cell& {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return cells[state % n];
    };
    platform::engine::LogCapture quiet;
    int refused = 0;
    for (int i = 0; i < 4000; ++i) {
        SCOPED_TRACE(i);
        app::MonsterSpawnDeploy row;
        row.id = i + 1;
        row.Mode = modes[static_cast<size_t>(i) % std::size(modes)];
        // The clamp keeps the cast defined: converting a double beyond a float's range, such as
        // 1e300, is undefined behaviour in C++.
        row.MonsterHp = static_cast<float>(std::clamp(pick().Value, -1e30, 1e30));  // a float cell
        // Pointers to the chosen cells, so the expected refusal and the expected counts can be
        // read from the same cell that filled the row.
        const Cell* p[7];
        for (const Cell*& c : p) c = &pick();
        row.Param1 = p[0]->Value;
        row.Param2 = p[1]->Value;
        row.Param3 = p[2]->Value;
        row.Param4 = p[3]->Value;
        row.Param5 = p[4]->Value;
        row.Param6 = p[5]->Value;
        row.Param7 = p[6]->Value;
        std::string expected;
        // Stops at the first cell a float cannot hold, as only that one is named. With such cells
        // in places 2 and 5 the text is "Param2 is out of range".
        for (int k = 0; k < 7 && expected.empty(); ++k)
            if (!p[k]->Float) expected = "Param" + std::to_string(k + 1) + " is out of range";
        EXPECT_EQ(SpawnMonsterInitialSystem::CheckRow(row), expected);
        // Counted so the end of the test can tell that both kinds of row turned up. (14/16)^7 is
        // about 0.393, so some 2430 of the 4000 rows should be refused.
        if (!expected.empty()) ++refused;

        app::MissionParams params;
        params.MonsterCountLimit = i % 3 == 0 ? 5 : 0;
        // Called for refused rows too: building a record has to stay free of overflow whatever
        // CheckRow said.
        const SpawnMonsterProperties r = SpawnMonsterInitialSystem::MakeRecord(row, params, 1e9f);
        EXPECT_EQ(r.Id, i + 1);
        EXPECT_EQ(r.Mode, row.Mode);
        EXPECT_EQ(r.RefreshedCount, 0);
        if (row.Mode == app::ESpawnMode::RandomPoint) {
            // The mission's live cap, when set, is the count; otherwise the first cell.
            EXPECT_EQ(r.PointData.TotalCount, i % 3 == 0 ? 5 : p[0]->Count);
        } else if (row.Mode == app::ESpawnMode::RandomPointGroup) {
            // Unlike RandomPoint, the group keeps the count of its cell even in the rows where the
            // limit of 5 is set.
            EXPECT_EQ(r.PointData.TotalCount, p[0]->Count);
        } else if (row.Mode == app::ESpawnMode::LinearGroup) {
            EXPECT_EQ(r.GroupLinearData.WaveCount, p[0]->Count);
            EXPECT_EQ(r.GroupLinearData.StartCount, p[2]->Count);
            EXPECT_EQ(r.GroupLinearData.IntervalAddCount, p[3]->Count);
        } else if (row.Mode == app::ESpawnMode::Linear) {
            EXPECT_EQ(r.LinearData.StartCount, p[1]->Count);
            EXPECT_EQ(r.LinearData.EndCount, p[2]->Count);
            EXPECT_EQ(r.LinearData.WaveCount, p[3]->Count);
            EXPECT_EQ(r.LinearData.MaxAliveLimit, p[6]->Count);
            // A negative wave count leaves no terms to add up, so the sum and the count per
            // hit-point step are both 0.
            if (p[3]->Count < 0) {
                EXPECT_EQ(r.LinearData.HpWaveNeedCount, 0);
            }
        }
    }
    // About 1 - (14/16)^7 of the rows hold a cell beyond a float.
    EXPECT_GT(refused, 2000);
    EXPECT_LT(refused, 2900);
}

// A table of hostile rows plays for a while without a crash, a stall or a runaway count.
TEST(SpawnTable, AHostileTablePlaysWithinTheCaps) {
    // Tabs separate the cells, and the trailing tabs keep the empty ones in place. Row 1 asks for
    // 2147483647 monsters and row 2 for as many waves, so the spawner's own caps have to bound the
    // result. Rows 5 and 6 give their shape as a number instead of a name.
    const std::string table =
        "id\tDelay\tMonsterId\tMonsterHp\tMode\tShape\tWidth\tHeight\tOverDist\tParam1\tParam2\tParam3\tParam4\t"
        "Param5\tParam6\tParam7\n"
        "1\t0\t1002\t1\tRandomPoint\tEllipse\t7\t14\t0\t2147483647\t0\t0\t\t\t\t\n"
        "2\t0\t1002\t1\tLinear\tEllipse\t7\t14\t0\t0\t1000\t-2147483648\t2147483647\t2147483647\t-1\t3\n"
        "3\t0\t1002\t1\tLinearGroup\tEllipse\t7\t14\t0\t2147483647\t0\t1000\t0\t2147483647\t0\t\n"
        "4\t0\t1002\t1e30\tLinear\tEllipse\t7\t14\t0\t1\t1\t1\t1\t-2147483648\t0\t0\n"
        "5\t0\t1002\t1\tFormation\t7\t1e30\t1e30\t0\t0.0001\t0\t0\t\t\t\t\n"
        "6\t0\t1002\t1\tRandomPointGroup\t9\t3e38\t3e38\t0\t3\t1e30\t\t\t\t\t\n";
    platform::engine::LogCapture log;
    TableBattle b(3, {}, table);
    // Nothing is built during the boot. The records come with the first frame of the loop below.
    ASSERT_EQ(b.World().Query<const SpawnMonsterProperties>().Count(), 0);
    for (int i = 0; i < 20; ++i) b.Frames(1);
    const int32_t monsters = b.World().Query<const MonsterProperties>().Count();
    EXPECT_GT(monsters, 0);
    // The spawner stops past its cap, but a record's burst in one frame may pass it.
    EXPECT_LE(monsters, SpawnMonsterSystem::MaxMonsters + 6 * SpawnMonsterSystem::MaxBurst);
    // Errors are allowed here, since a hostile row may well be reported. An Exception entry means
    // that something was thrown while playing and fails the test.
    for (const auto& e : log.Entries()) EXPECT_NE(e.Level, platform::engine::LogLevel::Exception) << e.Text;
}

// One row per spawning mode, all due within the first seconds.
constexpr const char* kEveryModeNow =
    "id\tDelay\tMonsterId\tMonsterId2\tMonsterHp\tMode\tShape\tWidth\tHeight\tOverDist\tParam1\tParam2\tParam3\t"
    "Param4\tParam5\tParam6\tParam7\n"
    "1\t0\t1002\t1001\t1\tRandomPoint\tEllipse\t7\t14\t14.5\t6\t0.5\t0.5\t\t\t\t\n"
    "2\t0.5\t1002\t1001\t1\tRandomPointGroup\tEllipse\t7\t14\t14.5\t8\t0.6\t\t\t\t\t\n"
    "3\t1\t1002\t\t1\tFormation\tEllipse\t4\t6\t0\t30\t5\t0\t\t1\t\t\n"
    "4\t0\t1001\t1002\t2\tLinear\tEllipse\t7\t14\t14.5\t4\t2\t6\t4\t4\t2\t6\n"
    "5\t1.5\t1002\t\t1\tLinearGroup\tEllipse\t7\t14\t0\t3\t1\t2\t1\t1\t0.5\t\n";

// Plays the table for 300 frames, about 6 s, well past the last delay of 1.5 s. It then writes
// each remaining record and monster as a line of text, so two runs can be compared as plain lists.
// Entity indices and the order of the lines are part of the comparison.
std::vector<std::string> PlayEveryMode(uint32_t workers) {
    platform::engine::LogCapture quiet;
    TableBattle b(3, {}, kEveryModeNow);
    // Set before the first frame, so building the records and all spawning run with this number of
    // workers.
    b.World().SetWorkerCount(workers);
    b.Frames(300);
    std::vector<std::string> out;
    b.World().Query<const SpawnMonsterProperties>().ForEach([&](Entity e, const SpawnMonsterProperties& r) {
        out.push_back("record " + std::to_string(e.Index) + " " + std::to_string(r.Id) + " " +
                      std::to_string(r.RefreshedCount) + " " + std::to_string(r.AliveCount) + " " +
                      std::to_string(r.CurrWaveId) + " " + std::to_string(r.LinearData.CachingCount));
    });
    b.World().Query<const MonsterProperties, const platform::ecs::EntityTransform>().ForEach(
        [&](Entity e, const MonsterProperties& m, const platform::ecs::EntityTransform& t) {
            char line[128];
            // %a prints a float exactly, in hexadecimal. With a rounded decimal format, two
            // positions that differ in the last bits could look the same.
            std::snprintf(line, sizeof line, "monster %d %d %d %a %a", e.Index, m.Id, m.SpawnPointId, t.Position.x,
                          t.Position.y);
            out.emplace_back(line);
        });
    return out;
}

// Random positions, entity indices and counters must not depend on how the work is split, so three
// workers have to give the same text as the serial run with 0.
TEST(SpawnTable, EveryModePlaysTheSameOnAnyNumberOfWorkers) {
    const auto serial = PlayEveryMode(0);
    // Two empty lists would be equal as well. More than 30 lines shows that the run really made
    // monsters.
    EXPECT_GT(serial.size(), 30u);
    EXPECT_EQ(PlayEveryMode(3), serial);
}

}  // namespace
}  // namespace battle
