/*
 * Checks what the spawner produces once a map exists: one hero, his components, and the skills and
 * drops queued for him. The fight settings are statics read at the spawn, so they are filled after
 * HeroWorld is built and before the frame that follows the MapProperties entity. These tests add
 * the map by hand instead of calling Spawn, because they need to look at the world between the two
 * frames or expect no hero at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/Player/LearnSkillBuffer.h"
#include "platform/engine/EngineLog.h"
#include "battle/Player/LocalPlayerDpsBuffer.h"
#include "battle/Player/PlayerInitTag.h"
#include "battle/Player/PlayerInitialSystem.h"
#include "battle/Player/PlayerWeaponProperties.h"
#include "tests/battle/Player/HeroWorld.h"

using namespace battle;
using battle::test::HeroWorld;
using platform::engine::float3;

namespace {

// Measured in all three axes, so an orb placed off the hero's plane would count as further away.
float Distance(float3 a, float3 b) {
    const float3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

TEST(HeroSpawn, TheMapReadyFrameMakesOneHeroWithHisQueuesAndStartKit) {
    HeroWorld b;
    // Holds a zero, a negative and a repeated id: the first two must vanish, while the repeat must
    // stay, giving two entries for skill 1.
    app::FightData::PlayerSkills = {0, 1, -2, 1};
    app::FightData::Params.TestPlayerLevel = 4;
    app::FightData::Params.StartDropExp = 12;
    app::FightData::Params.StartGoldBox = true;
    app::FightData::Params.PlayerBornPos = {2, -1, 0};

    b.Frames(1);
    EXPECT_EQ(b.World().LiveCount<LocalPlayerTag>(), 0);  // no map yet
    // The total is compared as a difference, so this test does not depend on what the battle start
    // has already counted.
    const int32_t dropExpBefore = b.Global().TotalDropExp();
    b.World().CreateEntity(MapProperties{20, 3, 3});
    b.Frames(1);

    auto& w = b.World();
    ASSERT_EQ(w.LiveCount<LocalPlayerTag>(), 1);
    const auto hero = w.GetSingletonEntity<LocalPlayerTag>();
    EXPECT_EQ(w.GetComponent<LocalPlayerTag>(hero).Level, 4);
    EXPECT_EQ(w.GetComponent<LocalPlayerTag>(hero).NeedExp, 0);
    // The init tag is gone by the end of the frame that made the hero, so later frames do not set
    // him up again.
    EXPECT_FALSE(w.HasComponent<PlayerInitTag>(hero));
    EXPECT_TRUE(w.GetBuffer<UIUpdateBuffer>(hero).IsEmpty());
    EXPECT_TRUE(w.GetBuffer<LearnSkillBuffer>(hero).IsEmpty());
    const float3 born{2, -1, 0};
    EXPECT_EQ(w.GetComponent<platform::ecs::EntityTransform>(hero).Position, born);

    auto dps = w.GetBuffer<LocalPlayerDpsBuffer>(hero);
    // The row for source 0 is there from birth, with the spawn time as its start, so hits that
    // name source 0 have a row to go to.
    ASSERT_EQ(dps.Length(), 1);
    EXPECT_EQ(dps[0].SummonId, 0);
    EXPECT_EQ(dps[0].DpsTotalDamage, 0);
    EXPECT_EQ(dps[0].DpsStartTime, b.Global().Time());

    const auto weapon = w.GetComponent<PlayerWeaponProperties>(hero);
    EXPECT_EQ(weapon.CharacterId, 1);
    EXPECT_EQ(weapon.NormalWeaponSkillId, 0);
    EXPECT_EQ(weapon.UltimateWeaponSkillId, 0);

    // Skill ids of 0 or less are skipped; the others are queued in list order.
    auto skills = b.Global().CreateSkillBuffer;
    ASSERT_EQ(skills.Length(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(skills[i].SkillId, 1);
        EXPECT_EQ(skills[i].Master, hero);
    }

    // 12 experience: three orbs of 5 on the 3-6 ring, then the gold box on the 4-7 ring.
    auto drops = b.Global().DropItemCreateBuffer;
    // Three orbs and the box, in that order; the indexes below rely on it.
    ASSERT_EQ(drops.Length(), 4);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(drops[i].DropItemId, PlayerInitialSystem::ExpOrbItemId);
        EXPECT_EQ(drops[i].DynamicParam1, 5);
        EXPECT_EQ(drops[i].Count, 1);
        EXPECT_EQ(drops[i].RandomRange, 0.5f);
        // The small tolerance covers float rounding for a drop that lies right on the edge of its
        // ring.
        EXPECT_GE(Distance(drops[i].Pos, born), 3 - 1e-4f);
        EXPECT_LE(Distance(drops[i].Pos, born), 6 + 1e-4f);
    }
    EXPECT_EQ(drops[3].DropItemId, PlayerInitialSystem::GoldBoxItemId);
    EXPECT_EQ(drops[3].DynamicParam1, 0);
    EXPECT_GE(Distance(drops[3].Pos, born), 4 - 1e-4f);
    EXPECT_LE(Distance(drops[3].Pos, born), 7 + 1e-4f);
    // Grows by 15, not by the 12 asked for: what counts is the orbs, 3 x 5 after rounding up. The
    // gold box adds nothing.
    EXPECT_EQ(b.Global().TotalDropExp(), dropExpBefore + 15);

    // The map entity is still there in these frames, so this shows that its presence does not make
    // a second hero.
    b.Frames(3);
    EXPECT_EQ(w.LiveCount<LocalPlayerTag>(), 1);
    EXPECT_EQ(w.LiveCount<PlayerInitTag>(), 0);
}

TEST(HeroSpawn, StartExperienceGivesOrbsOfFiveRoundedUp) {
    struct Case {
        int32_t StartDropExp;
        int32_t Orbs;
    };
    // 1 gives one orb and 12 gives three, while 15 divides evenly and must not give a fourth. Zero
    // and negative amounts give none and leave the total as it was.
    for (const Case c : {Case{-3, 0}, Case{0, 0}, Case{1, 1}, Case{12, 3}, Case{15, 3}}) {
        HeroWorld b;
        app::FightData::Params.StartDropExp = c.StartDropExp;
        b.Frames(1);
        // Read after the first frame and before the map, so the kit is the one thing between the
        // two readings.
        const int32_t before = b.Global().TotalDropExp();
        b.World().CreateEntity(MapProperties{20, 3, 3});
        b.Frames(1);
        EXPECT_EQ(b.Global().DropItemCreateBuffer.Length(), c.Orbs) << c.StartDropExp;
        EXPECT_EQ(b.Global().TotalDropExp(), before + 5 * c.Orbs) << c.StartDropExp;
    }
}

TEST(HeroSpawn, AMissingCharacterRowMakesNoHeroAndIsSaidOnce) {
    HeroWorld b;
    // Set after the constructor, which itself puts 1 here. The next HeroWorld does so again, so
    // the 99 does not spread to other tests.
    app::FightData::CharacterId = 99;
    platform::engine::LogCapture log;
    b.Frames(1);
    b.World().CreateEntity(MapProperties{20, 3, 3});
    // Many frames with the map in place, so a spawner that tried again each frame would repeat its
    // error up to 30 times.
    b.Frames(30);
    EXPECT_EQ(b.World().LiveCount<LocalPlayerTag>(), 0);
    const auto errors = log.Texts(platform::engine::LogLevel::Error);
    // The cache never changes within a battle: asking again could not succeed.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "找不到CharacterId:99"), 1);
}
