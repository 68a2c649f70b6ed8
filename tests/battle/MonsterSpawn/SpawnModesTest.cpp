/*
 * Plays hand-made spawn records through a booted battle and checks what a few frames leave behind.
 * A test fills a SpawnMonsterProperties, Add turns it into an entity, Frames runs the battle, and
 * MonstersOf and Exists then show which monsters carry the record's id and whether the record
 * entity is still there. The limits that hold a record back, on bosses and on monsters, live in
 * the battle's global state, so a test sets them before the frame that should obey them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/Monster/MonsterProperties.h"
#include "battle/Monster/MonsterTeleportData.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/MonsterSpawn/SpawnMonsterSystem.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/CreatureHelper.h"
#include "platform/ecs/Transforms.h"
#include "tests/battle/BootedBattle.h"

namespace battle {
namespace {

using platform::ecs::Entity;
using platform::engine::float3;

// Mission 2 of the boot fixture (no timeline, an open map) with the stand-in hero at the origin;
// the records are made by hand.
struct ModeBattle : test::BootedBattle {
    // The bridge stays idle so the notices queued on the hero can be read.
    ModeBattle() : BootedBattle(2, test::KeepHeroEvents) { Boot(); }

    // Takes the record by value, so the caller's copy keeps its own values. Team and Atk are
    // overwritten whatever the caller set; an empty MonsterId and an Hp of 0 are replaced by 1002
    // and 1.
    Entity Add(SpawnMonsterProperties p) {
        if (p.MonsterId.empty()) p.MonsterId = {1002};
        p.Team = ETeamId::Monster;
        p.Hp = p.Hp == 0 ? 1 : p.Hp;
        p.Atk = 1;
        const Entity e = World().CreateEntity();
        World().AddComponent(e, std::move(p));
        return e;
    }
    // Finds a record's monsters by comparing their SpawnPointId with the record's Id, which works
    // even after the record entity is gone. The result is a snapshot: monsters made by later
    // frames need a new call.
    std::vector<Entity> MonstersOf(int32_t spawnId) {
        std::vector<Entity> out;
        World().Query<const MonsterProperties>().ForEach([&](Entity e, const MonsterProperties& m) {
            if (m.SpawnPointId == spawnId) out.push_back(e);
        });
        return out;
    }
    int32_t AllMonsters() { return World().Query<const MonsterProperties>().Count(); }
    float3 BornAt(Entity e) { return World().GetComponent<platform::ecs::EntityTransform>(e).Position; }
    bool Exists(Entity e) { return World().Exists(e); }
};

// Ring k holds 6 x k places after the centre at index 0: indices 1 to 6, then 7 to 18, and 19
// opens the third. Index 8 is the second place of ring 2, at 30 degrees and distance 1.2, so x = 1
// + 1.2 x 0.5 = 1.6.
TEST(SpawnModes, RingPositionsFillOuterRingsFromTheTop) {
    const float3 c{1, 2, 0};
    struct Case {
        int32_t Index;
        float Dist, AngleDeg;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0.6f, 0}, {2, 0.6f, 60}, {6, 0.6f, 300}, {7, 1.2f, 0}, {8, 1.2f, 30},
                          {18, 1.2f, 330}, {19, 1.8f, 0}};
    for (const Case& k : cases) {
        const float3 p = SpawnMonsterSystem::GetRingPosition(c, 0.6f, k.Index);
        // Degrees to radians. x takes the sine and y the cosine, so angle 0 points up the y axis
        // and the angles grow toward positive x.
        const float a = k.AngleDeg * 0.017453292f;
        EXPECT_NEAR(p.x, c.x + k.Dist * std::sin(a), 1e-5f) << k.Index;
        EXPECT_NEAR(p.y, c.y + k.Dist * std::cos(a), 1e-5f) << k.Index;
        EXPECT_EQ(p.z, c.z);
    }
}

TEST(SpawnModes, RandomPointGroupMakesTheWholeRingGroupOnceWithTeleportData) {
    ModeBattle b;
    SpawnMonsterProperties p;
    p.Id = 5;
    p.Mode = app::ESpawnMode::RandomPointGroup;
    // The list is positional. The height 14 and the last value, OverDist 14.5, are read back below
    // from a monster's teleport data.
    p.PointData = {app::ESpawnShape::Ellipse, 8, 7, 14, 0, 0, 0.6f, 14.5f};
    const Entity rec = b.Add(p);
    b.Frames(1);
    const auto monsters = b.MonstersOf(5);
    ASSERT_EQ(monsters.size(), 8u);
    EXPECT_FALSE(b.Exists(rec));
    const auto& t = b.World().GetComponent<MonsterTeleportData>(monsters[0]);
    EXPECT_FLOAT_EQ(t.OverDist, 14.5f);
    EXPECT_FLOAT_EQ(t.Height, 14);
    b.Frames(3);
    EXPECT_EQ(b.MonstersOf(5).size(), 8u);
}

TEST(SpawnModes, NoticeAndCameraRecordsActOnceAndGo) {
    ModeBattle b;
    SpawnMonsterProperties notice;
    notice.Mode = app::ESpawnMode::UINotice;
    notice.NoticeId = EBattleNotice::GroupEnemy;
    SpawnMonsterProperties fov;
    fov.Mode = app::ESpawnMode::FovChange;
    fov.CameraFov = 13;
    SpawnMonsterProperties later = fov;
    later.CameraFov = 20;
    // Far beyond the one frame played, so this record must still be waiting when the other two are
    // gone.
    later.StartTime = 1e9f;
    const Entity n = b.Add(notice);
    const Entity f = b.Add(fov);
    const Entity l = b.Add(later);
    // Empties the hero's queue after the boot, so a notice found below was queued by the frame
    // under test.
    b.World().GetBuffer<UIUpdateBuffer>(b.Hero).Clear();
    b.Frames(1);
    EXPECT_FALSE(b.Exists(n));
    EXPECT_FALSE(b.Exists(f));
    EXPECT_TRUE(b.Exists(l));
    EXPECT_FLOAT_EQ(b.Global().CameraFov(), 13);
    bool noticed = false;
    for (const UIUpdateBuffer& u : b.World().GetBuffer<UIUpdateBuffer>(b.Hero))
        noticed |= u.Type == UIEventToTS::OnBattleNotice && u.Param1 == 2;
    EXPECT_TRUE(noticed);
}

// Wave sizes are 2, 3 and 4, so the running totals are 2, 5 and 9.
TEST(SpawnModes, LinearGroupWavesGrowAndPauseWhileABossLives) {
    ModeBattle b;
    SpawnMonsterProperties p;
    p.Id = 9;
    p.Mode = app::ESpawnMode::LinearGroup;
    p.GroupLinearData.Shape = app::ESpawnShape::Ellipse;
    p.GroupLinearData.Width = 5;
    p.GroupLinearData.Height = 10;
    p.GroupLinearData.WaveCount = 3;
    p.GroupLinearData.TimeInterval = 0.5f;
    p.GroupLinearData.StartCount = 2;
    p.GroupLinearData.IntervalAddCount = 1;
    p.GroupLinearData.DistInterval = 0.5f;
    const Entity rec = b.Add(p);
    b.Frames(1);
    EXPECT_EQ(b.MonstersOf(9).size(), 2u);
    EXPECT_TRUE(b.Exists(rec));
    b.Frames(30);  // 0.5 s of timer in 0.02 s steps, then the next wave
    EXPECT_EQ(b.MonstersOf(9).size(), 5u);
    // The 60 frames make 1.2 s, more than the 0.5 s between waves, so only the living boss can
    // explain the missing third wave.
    b.Global().SetCurrBossCount(1);
    b.Frames(60);
    EXPECT_EQ(b.MonstersOf(9).size(), 5u);
    b.Global().SetCurrBossCount(0);
    b.Frames(30);
    EXPECT_EQ(b.MonstersOf(9).size(), 9u);
    EXPECT_FALSE(b.Exists(rec));  // gone the frame after its last wave
}

TEST(SpawnModes, FormationWithAnUnknownShapeIsLoggedAndGone) {
    ModeBattle b;
    SpawnMonsterProperties p;
    p.Mode = app::ESpawnMode::Formation;
    p.FormationData.Shape = static_cast<app::ESpawnShape>(7);
    const Entity rec = b.Add(p);
    // Started after the boot, so the error found comes from the frame that meets the bad record.
    platform::engine::LogCapture log;
    b.Frames(1);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "不支持的阵型Shape:7"));
    EXPECT_FALSE(b.Exists(rec));
}

TEST(SpawnModes, CapsAndTheBossStopHoldEveryRecord) {
    struct Case {
        int32_t Total, Refreshed;
        bool Spawns;
    };
    // A total of 0 sets no limit. Otherwise records spawn only while fewer bosses have come than
    // the total: 1 of 2 lets them through, 2 of 2 and 3 of 1 do not.
    const Case cases[] = {{0, 0, true}, {2, 1, true}, {2, 2, false}, {1, 3, false}};
    for (const Case& c : cases) {
        ModeBattle b;
        b.Global().SetTotalBossCount(c.Total);
        b.Global().SetRefreshedBossCount(c.Refreshed);
        SpawnMonsterProperties p;
        p.Id = 3;
        p.Mode = app::ESpawnMode::RandomPoint;
        p.PointData = {app::ESpawnShape::Ellipse, 1, 7, 14, 0, 100, 0, 0};
        b.Add(p);
        b.Frames(1);
        EXPECT_EQ(b.MonstersOf(3).size(), c.Spawns ? 1u : 0u) << c.Total << "/" << c.Refreshed;
    }
}


TEST(SpawnModes, TheMonsterCapsAreTestedOncePerFrame) {
    struct Case {
        int32_t Present, Limit;
        bool Spawns;
    };
    // With a limit of 0 a cap of 1000 applies and is passed only at 1001, while a set limit of 300
    // already holds at 300. The test comes before the group, not before each monster: from 299 all
    // 3 are made, which ends at 302.
    const Case cases[] = {{1000, 0, true}, {1001, 0, false}, {299, 300, true}, {300, 300, false}};
    for (const Case& c : cases) {
        ModeBattle b;
        b.Global().GlobalData->GlobalMissionParams.MonsterCountLimit = c.Limit;
        for (int32_t i = 0; i < c.Present; ++i) b.World().CreateEntity(MonsterProperties{});
        SpawnMonsterProperties p;
        p.Id = 4;
        p.Mode = app::ESpawnMode::RandomPointGroup;
        p.PointData = {app::ESpawnShape::Ellipse, 3, 7, 14, 0, 0, 0.6f, 0};
        b.Add(p);
        b.Frames(1);
        EXPECT_EQ(b.MonstersOf(4).size(), c.Spawns ? 3u : 0u) << c.Present << " of " << c.Limit;
    }
}

TEST(SpawnModes, AnEllipseFormationSurroundsTheHeroOnce) {
    ModeBattle b;
    SpawnMonsterProperties p;
    p.Id = 6;
    p.Mode = app::ESpawnMode::Formation;
    p.FormationData.Shape = app::ESpawnShape::Ellipse;
    p.FormationData.SplitInterval = 45;
    p.FormationData.Width = 4;
    p.FormationData.Height = 8;
    const Entity rec = b.Add(p);
    b.Frames(1);
    EXPECT_FALSE(b.Exists(rec));
    const auto monsters = b.MonstersOf(6);
    EXPECT_EQ(static_cast<int32_t>(monsters.size()),
              CreatureHelper::GetFormationMonsterCount(app::ESpawnShape::Ellipse, 45, 4, 8));
    // The expected count comes from the same helper family as the battle code, so an empty result
    // on both sides would agree; this rules that out.
    EXPECT_FALSE(monsters.empty());
    b.Frames(2);
    EXPECT_EQ(b.MonstersOf(6).size(), monsters.size());
}

}  // namespace
}  // namespace battle
