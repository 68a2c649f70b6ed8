/*
 * Checks when a monster that strayed too far from its target is put back near it, and where it
 * lands. Teleport is called directly with a hand-filled frame, data, target and transform, so no
 * world or battle is booted. It reports through its return value whether it moved the monster, and
 * writes the new place into the transform passed in. A fixed seed index makes each landing
 * repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Utility/RandomSeed.h"
#include "battle/Monster/MonsterTeleportSystem.h"

namespace battle {
namespace {

using platform::engine::float3;

struct Case {
    const char* Name;
    int32_t MapW, MapH;
    float3 Monster, Target;
    bool HasTarget;
    bool Moves;
};

TEST(MonsterTeleport, PutsBackOnlyBeyondTheDistanceAlongTheOpenDirection) {
    // The limit is the 10 in the data below and must be exceeded. The diagonal case has 8 on each
    // axis, but sqrt(128) = 11.3 in a straight line, so it moves. With one map side limited, only
    // the distance along the other axis counts.
    const Case cases[] = {
        {"exactly at the distance", 0, 0, {10, 0, 0}, {0, 0, 0}, true, false},
        {"just beyond", 0, 0, {10.01f, 0, 0}, {0, 0, 0}, true, true},
        {"diagonal beyond", 0, 0, {8, 8, 0}, {0, 0, 0}, true, true},
        {"no target", 0, 0, {100, 0, 0}, {0, 0, 0}, false, false},
        {"strip limited in height: far above", 0, 3, {0, 50, 0}, {0, 0, 0}, true, false},
        {"strip limited in height: far aside", 0, 3, {50, 0, 0}, {0, 0, 0}, true, true},
        {"strip limited in width: far aside", 3, 0, {50, 0, 0}, {0, 0, 0}, true, false},
        {"strip limited in width: far above", 3, 0, {0, 50, 0}, {0, 0, 0}, true, true},
        {"limited both ways: far above", 3, 3, {0, 50, 0}, {0, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        MonsterTeleportData data{app::ESpawnShape::Horiz, 10, 20, 8, 0};
        MonsterTarget target;
        target.HasTarget = c.HasTarget;
        target.Pos = c.Target;
        platform::ecs::EntityTransform t;
        t.Position = c.Monster;
        app::RandomSeed random = app::RandomSeed::FromIndex(3);
        const MonsterTeleportSystem::Frame f{false, c.MapW, c.MapH};
        EXPECT_EQ(MonsterTeleportSystem::Teleport(f, data, target, t, random), c.Moves) << c.Name;
        // A refusal must also leave the position exactly as it was.
        if (!c.Moves) {
            EXPECT_EQ(t.Position, c.Monster) << c.Name;
        }
    }
}

TEST(MonsterTeleport, LandsOnTheShrunkShapeAroundTheTarget) {
    MonsterTeleportData data{app::ESpawnShape::Horiz, 10, 20, 8, 0};
    MonsterTarget target;
    target.HasTarget = true;
    target.Pos = {3, 4, 0.5f};
    for (uint32_t seed = 1; seed < 20; ++seed) {
        platform::ecs::EntityTransform t;
        t.Position = {100, 100, 0};
        t.Scale = 2;
        app::RandomSeed random = app::RandomSeed::FromIndex(seed);
        ASSERT_TRUE(MonsterTeleportSystem::Teleport({}, data, target, t, random));
        // Horiz lands to the left or right: x is off by exactly 20 * 0.85 / 2 = 8.5, while y may
        // fall anywhere within 3.4. The target's z is taken over and the scale stays.
        EXPECT_FLOAT_EQ(std::fabs(t.Position.x - 3), 8.5f);
        EXPECT_LE(std::fabs(t.Position.y - 4), 8 * 0.85f / 2 + 1e-5f);
        EXPECT_EQ(t.Position.z, 0.5f);
        EXPECT_EQ(t.Scale, 2);
    }
}

TEST(MonsterTeleport, OnAWidthLimitedMapLandsAroundTheMiddleLine) {
    MonsterTeleportData data{app::ESpawnShape::Vert, 10, 20, 8, 0};
    MonsterTarget target;
    target.HasTarget = true;
    target.Pos = {40, 0, 0};
    platform::ecs::EntityTransform t;
    t.Position = {40, 60, 0};
    app::RandomSeed random = app::RandomSeed::FromIndex(9);
    ASSERT_TRUE(MonsterTeleportSystem::Teleport({false, 3, 0}, data, target, t, random));
    // The target stands at x = 40, yet x is measured from 0 here; y still goes by the target,
    // whose y is 0.
    EXPECT_LE(std::fabs(t.Position.x), 20 * 0.85f / 2 + 1e-5f);
    EXPECT_FLOAT_EQ(std::fabs(t.Position.y), 8 * 0.85f / 2);
}

}  // namespace
}  // namespace battle
