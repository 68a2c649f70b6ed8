#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Resource/TableJson.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/MonsterSpawn/SpawnDynamicSystem.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootedBattle.h"

namespace battle {
namespace {

using platform::ecs::Entity;

constexpr int32_t kFirstTopUpId = 10000001;

// Takes the timeline set-up's place, so the test alone decides which records exist.
struct NoTimeline : platform::ecs::SystemBase {
    NoTimeline() : SystemBase("SpawnTimelineInitSystem") {}
};

// Mission 1 of the boot fixture with a timeline of four rows: 0 s, 60 s (40 normal monsters,
// level 2 of 200 experience), 120 s and the last row at 180 s.
struct TopUpBattle : test::BootedBattle {
    explicit TopUpBattle(float startSec = 0)
        : BootedBattle(1, [](platform::ecs::World& w, std::string_view name) -> platform::ecs::SystemBase* {
              if (name == "SpawnTimelineInitSystem") return &w.CreateSystem<NoTimeline>();
              return test::KeepHeroEvents(w, name);
          }) {
        app::TableDatabase::SetHotTableText("MonsterSpawn/Pool", "id\tNormal\n1\t[1002,1001]\n");
        app::TableDatabase::SetHotTableText(
            "MonsterSpawn/Timeline1",
            "id\tSec\tLevel\tGold\tHp\tSpeed\tWaveInterval\tMonsterIdIndex1\tMonsterIdIndex2\tCount1\tCount2\t"
            "DefaultTemplate\tScore\tRandomNormalPool\n"
            "1\t0\t1\t10\t1\t1\t0\t0\t\t3\t0\t\t0\t\n"
            "2\t60\t2\t10\t2.5\t1.5\t0\t\t1,0\t30\t10\t\t0\t\n"
            "3\t120\t3\t10\t3\t1\t0\t0\t\t40\t0\t\t0\t\n"
            "4\t180\t3\t10\t3\t1\t0\t0\t\t40\t0\t\t0\t\n");
        app::TableDatabase::SetHotTableText("MonsterSpawn/TimelineParams", "id\tvalue\n1\t1.25\n7\t14\n");
        app::TableDatabase::ClearCache();
        app::TableJson::Clear();
        app::FightData::Params.StartSec = startSec;
        Boot();
        Frames(1);
    }
    ~TopUpBattle() {
        app::TableJson::Clear();
        app::TableDatabase::ClearTextCache();
        app::TableDatabase::ClearCache();
    }
    // A stream of the timeline's normal monsters with `alive` of them on the field.
    void Alive(int32_t alive) {
        SpawnMonsterProperties p;
        p.Id = 1;
        p.TimelineId = 2;
        p.AliveCount = alive;
        World().AddComponent(World().CreateEntity(), std::move(p));
    }
    // The mission clock stands at `t` while the battle is paused; the top-up still looks.
    void CheckAt(float t) {
        Global().SetInPause(true);
        Global().SetMissionTime(t);
        Frames(1);
    }
    std::vector<SpawnMonsterProperties> TopUps() {
        std::vector<SpawnMonsterProperties> out;
        World().Query<const SpawnMonsterProperties>().ForEach([&](Entity, const SpawnMonsterProperties& r) {
            if (r.Id >= kFirstTopUpId) out.push_back(r);
        });
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
        return out;
    }
};

TEST(SpawnDynamic, FillsAThinFieldWithSingleMonsterRecords) {
    platform::engine::LogCapture log;
    TopUpBattle b;
    b.Alive(2);
    const float extraBefore = b.Global().ExtraExp();
    b.CheckAt(90);
    const auto records = b.TopUps();
    // g = 30 / 20 = 1.5, h = 40 / 60 x 6 x 1.5 = 6, k = (6 - 2) x 4.
    ASSERT_EQ(records.size(), 16u);
    for (size_t i = 0; i < records.size(); ++i) {
        const SpawnMonsterProperties& r = records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Id, kFirstTopUpId + static_cast<int32_t>(i));
        EXPECT_FLOAT_EQ(r.StartTime, 90 + 0.05f * static_cast<float>(i + 1));
        EXPECT_EQ(r.Mode, app::ESpawnMode::RandomPoint);
        EXPECT_EQ(r.MonsterType, app::ECreatureType::Small);
        EXPECT_EQ(r.MonsterId, (std::vector<int32_t>{1001, 1002}));  // the row's second index list
        EXPECT_FLOAT_EQ(r.Hp, 2.5f);
        EXPECT_FLOAT_EQ(r.Atk, 1.25f);
        EXPECT_FLOAT_EQ(r.SpeedFac, 0.5f);
        EXPECT_FLOAT_EQ(r.ExpDropProb, 0.1f);
        EXPECT_FLOAT_EQ(r.ExpFactor, 5);
        EXPECT_FLOAT_EQ(r.GoldDropProb, 0);
        EXPECT_FLOAT_EQ(r.GoldFactor, 0.5f);
        EXPECT_EQ(r.ReadyCount, 1);
        EXPECT_EQ(r.TimelineId, 2);
        EXPECT_EQ(r.PointData.TotalCount, 1);
        EXPECT_GT(r.PointData.OverDist, 0);
    }
    EXPECT_EQ(b.Global().DynamicSpawnId(), kFirstTopUpId + 15);
    EXPECT_NEAR(b.Global().ExtraExp() - extraBefore, 16 * 1.5f, 1e-3f);  // 200 / 40 x 0.3 each
    bool logged = false;
    for (const auto& e : log.Entries()) logged |= e.Text.rfind("动态补足小怪:16 afterTimePercent:1.5", 0) == 0;
    EXPECT_TRUE(logged);

    // Promised monsters count as alive: a second later the field is full.
    b.CheckAt(91);
    EXPECT_EQ(b.TopUps().size(), 16u);
}

struct QuietCase {
    const char* Name;
    float StartSec;
    int32_t Alive;
    float Time;
};

TEST(SpawnDynamic, AddsNothingWhenTheFieldIsFullOrTheTimeIsWrong) {
    const QuietCase cases[] = {
        {"six alive meet the target", 0, 6, 90},
        {"the start of a row has a target of 0", 20, 0, 60},
        {"the last row is never current", 0, 0, 185},
        {"not before 80 s", 0, 0, 79.9f},
        {"not before StartSec + 30", 100, 0, 125},
    };
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        TopUpBattle b(c.StartSec);
        b.Alive(c.Alive);
        b.CheckAt(c.Time);
        EXPECT_TRUE(b.TopUps().empty());
    }
    TopUpBattle late(100);
    late.CheckAt(131);
    EXPECT_FALSE(late.TopUps().empty());
}

TEST(SpawnDynamic, LooksAtMostOnceASecondOfMissionTime) {
    platform::engine::LogCapture log;
    TopUpBattle b;
    b.CheckAt(81.0f);
    const size_t first = b.TopUps().size();
    ASSERT_GT(first, 0u);
    // Remove what it added so every look would add again.
    auto clear = [&] {
        std::vector<Entity> all;
        b.World().Query<const SpawnMonsterProperties>().ForEach([&](Entity e, const SpawnMonsterProperties& r) {
            if (r.Id >= kFirstTopUpId) all.push_back(e);
        });
        for (const Entity e : all) b.World().DestroyEntity(e);
    };
    clear();
    b.CheckAt(81.5f);
    EXPECT_TRUE(b.TopUps().empty());
    b.Frames(5);  // the clock stands: no second look
    EXPECT_TRUE(b.TopUps().empty());
    b.CheckAt(82.0f);
    EXPECT_FALSE(b.TopUps().empty());
}

// Over half a minute of play with monsters dying, every look that adds brings the field from
// below its target to at least the target, never more than four times the shortfall, and the
// field never grows past what the target allows.
TEST(SpawnDynamic, KeepsTheFieldWithinItsBoundsOverManyFrames) {
    platform::engine::LogCapture log;
    TopUpBattle b;
    b.Global().SetMissionTime(80);
    auto fieldCount = [&] {
        int64_t a = 0;
        b.World().Query<const SpawnMonsterProperties>().ForEach([&](const SpawnMonsterProperties& r) {
            a += r.ReadyCount;
            if (r.TimelineId > 0 && b.Global().MissionTime() >= r.StartTime) a += r.AliveCount;
        });
        return a;
    };
    auto target = [](float t) { return 40.0f / 60 * 6 * ((t - 60) / 20); };
    size_t records = 0;
    float lastAdd = -10;
    int adds = 0;
    int killed = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        const int64_t before = fieldCount();
        const float t = b.Global().MissionTime();
        b.Frames(1);
        const size_t now = b.TopUps().size();
        if (now > records) {
            ++adds;
            const float h = target(t);
            EXPECT_LT(static_cast<float>(before), h) << t;
            EXPECT_EQ(static_cast<int64_t>(now - records),
                      static_cast<int64_t>(std::ceil((h - static_cast<float>(before)) * 4)))
                << t;
            EXPECT_GE(static_cast<float>(fieldCount()), h) << t;
            EXPECT_GE(t - lastAdd, 1.0f) << t;
            lastAdd = t;
        }
        records = now;
        EXPECT_LE(static_cast<float>(fieldCount()), 4 * target(b.Global().MissionTime()) + 1);
        // Every other second a top-up monster dies.
        if (frame % 100 == 99) {
            std::vector<Entity> victims;
            b.World().Query<const MonsterProperties>().ForEach([&](Entity e, const MonsterProperties& m) {
                if (m.SpawnPointId >= kFirstTopUpId && victims.empty()) victims.push_back(e);
            });
            for (const Entity e : victims) {
                b.World().SetComponentEnabled<EnterDieTag>(e, true);
                ++killed;
            }
        }
    }
    EXPECT_GE(adds, 2);
    EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace battle
