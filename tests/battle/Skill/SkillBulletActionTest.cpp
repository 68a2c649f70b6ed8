// The bullet end actions of a skill, one table over the requests each leaves right after the
// action pass: bullets queued on the global entity, shooting orders and data-change requests on
// the holder. The hero, at the origin, is the master; the skill's attack is 5, the entry's 9.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureMuzzlePos.h"
#include "battle/Creature/ShootBulletBuffer.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Skill/ActionBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::ecs::World;
using platform::engine::float3;
using test::ActionBattle;

namespace {

// What one pass left.
struct Left {
    // Copied from the queue on the global entity. The vectors hold copies, so a check can read
    // them after the battle has moved on.
    std::vector<BulletCreateBuffer> Bullets;
    std::vector<ShootBulletBuffer> Orders;  // on the master
    // OnTarget is read from the monster at (3, 4) even when the entry aims at a point, so a case
    // can also show that a creature got no request.
    std::vector<CreatureDataProcess> OnMaster, OnTarget;
    float3 Master, Target;
};

// The entities a check compares against. They belong to the battle of the current case, so the
// table below can't name them and gets them handed in.
struct Scene {
    Entity Monster;  // at (3, 4), the entry's target unless the case aims at a point
    Entity Skill;
    Entity Hero;
};

// One row of the table. Params are the action's parameters in order, as strings like a table cell,
// so a row can also show how "6001.9" or "60.8" is read as a whole number.
struct Case {
    const char* Name;
    const char* Action;
    std::vector<std::string> Params;
    bool AtPoint;  // the entry aims at (3, 4) with no entity
    bool Muzzle;   // the master has a muzzle at (0.5, 0.25)
    std::function<void(const Left&, const Scene&)> Check;
};

// Compares the plane only and ignores z. The tolerance covers values that went through a
// normalisation or a sine and cosine.
void ExpectXY(float3 got, float x, float y) {
    EXPECT_NEAR(got.x, x, 1e-4f);
    EXPECT_NEAR(got.y, y, 1e-4f);
}
// The direction's part on the plane, of length 1.
void ExpectHeading(float3 got, float x, float y) {
    // The length is divided out, so a direction passes whether or not the action normalised it.
    // The assertion returns from this helper on a zero vector, before the divisions below.
    const float len = std::hypot(got.x, got.y);
    ASSERT_GT(len, 0);
    EXPECT_NEAR(got.x / len, x, 1e-4f);
    EXPECT_NEAR(got.y / len, y, 1e-4f);
}

// The fields every queued bullet of these actions shares: the id 6001, the attack, the start, the
// master as parent, the skill, and no splitting.
void ExpectBullet(const BulletCreateBuffer& r, int32_t atk, float x, float y, const Scene& s) {
    // The attack is a parameter because the actions differ in its source: 5 means it came from the
    // skill, 9 that it came from the entry.
    EXPECT_EQ(r.BulletId, 6001);
    EXPECT_EQ(r.AtkValue.Atk, atk);
    ExpectXY(r.ShootPos, x, y);
    EXPECT_EQ(r.ParentCreature, s.Hero);
    EXPECT_EQ(r.SkillEntity, s.Skill);
    EXPECT_TRUE(r.DisableSplit);
}

// Copies a buffer out of the world. A missing buffer reads as an empty one, so a check for no
// requests holds in both cases.
template <class T>
std::vector<T> Elements(World& w, Entity e) {
    std::vector<T> out;
    if (!w.HasBuffer<T>(e)) return out;
    for (const T& x : w.GetBuffer<T>(e)) out.push_back(x);
    return out;
}

// The rows don't depend on each other, since the loop below builds a new battle for each. A failed
// ASSERT inside a check leaves just that lambda, which keeps the index after a size check from
// reading an empty vector.
const Case kCases[] = {
    {"an explosion at the target", "Explosion", {"6001", "2.5"}, true, false,
     [](const Left& l, const Scene& s) {
         ASSERT_EQ(l.Bullets.size(), 1u);
         const BulletCreateBuffer& r = l.Bullets[0];
         ExpectBullet(r, 5, 3, 4, s);
         EXPECT_TRUE(r.ImmediatelyBomb);
         EXPECT_EQ(r.BombRadius, 2.5f);
         EXPECT_TRUE(r.ForceHitCreature.IsNull());
     }},
    {"a bullet carried by the target", "BindBullet", {"6001", "0"}, false, false,
     [](const Left& l, const Scene& s) {
         ASSERT_EQ(l.Bullets.size(), 1u);
         const BulletCreateBuffer& r = l.Bullets[0];
         ExpectBullet(r, 5, 3, 4, s);
         // Straight up, not the heading (0.6, 0.8) from the master to the target: a carried bullet
         // gets no aim.
         ExpectXY(r.Direction, 0, 1);
         EXPECT_EQ(r.TransformParent, s.Monster);
         EXPECT_TRUE(r.DisableBounce);
         EXPECT_FALSE(r.ImmediatelyBomb);
     }},
    {"a bullet carried by the master", "BindBullet", {"6001", "1"}, false, false,
     [](const Left& l, const Scene& s) {
         ASSERT_EQ(l.Bullets.size(), 1u);
         // The second parameter picks the carrier: "0" gave the target above, "1" gives the
         // master, and the start position follows the carrier to the origin.
         EXPECT_EQ(l.Bullets[0].TransformParent, s.Hero);
         ExpectXY(l.Bullets[0].ShootPos, l.Master.x, l.Master.y);
     }},
    {"no creature to carry it", "BindBullet", {"6001", "0"}, true, false,
     [](const Left& l, const Scene&) { EXPECT_TRUE(l.Bullets.empty()); }},
    {"the target drops its bullets", "UnbindBullet", {"6001.9", "0"}, false, false,
     [](const Left& l, const Scene&) {
         // With "0" the request belongs to the target's buffer alone. The row after this one swaps
         // the holder with "1" and checks the reverse.
         EXPECT_TRUE(l.OnMaster.empty());
         ASSERT_EQ(l.OnTarget.size(), 1u);
         EXPECT_EQ(l.OnTarget[0].Type, ECreatureDataProcess::UnbindBullet);
         // The id is cut, not rounded: "6001.9" gives 6001.
         EXPECT_EQ(l.OnTarget[0].IntValue1, 6001);
         EXPECT_EQ(l.OnTarget[0].IntValue2, 0);
         EXPECT_EQ(l.OnTarget[0].AddValue, 0);
     }},
    {"the master drops its bullets", "UnbindBullet", {"6001", "1"}, false, false,
     [](const Left& l, const Scene&) {
         EXPECT_TRUE(l.OnTarget.empty());
         ASSERT_EQ(l.OnMaster.size(), 1u);
         EXPECT_EQ(l.OnMaster[0].Type, ECreatureDataProcess::UnbindBullet);
     }},
    {"a behaviour for the target's bullets", "CastBulletBehaviour", {"6001", "3", "60.8"}, false, false,
     [](const Left& l, const Scene&) {
         ASSERT_EQ(l.OnTarget.size(), 1u);
         EXPECT_EQ(l.OnTarget[0].Type, ECreatureDataProcess::CastBulletAction);
         EXPECT_EQ(l.OnTarget[0].IntValue1, 6001);
         EXPECT_EQ(l.OnTarget[0].IntValue2, 3);
         // Cut to a whole number as well: "60.8" gives 60, where rounding would give 61.
         EXPECT_EQ(l.OnTarget[0].AddValue, 60);
         EXPECT_TRUE(l.OnMaster.empty());
     }},
    {"a hit on the target", "DirectDamage", {"6001"}, false, false,
     [](const Left& l, const Scene& s) {
         ASSERT_EQ(l.Bullets.size(), 1u);
         const BulletCreateBuffer& r = l.Bullets[0];
         ExpectBullet(r, 5, 3, 4, s);
         // The forced hit names the monster, so the damage goes through a bullet that is tied to
         // one creature. An id of 0 queues nothing, as the next row shows.
         EXPECT_EQ(r.ForceHitCreature, s.Monster);
     }},
    {"a hit without a bullet", "DirectDamage", {"0"}, false, false,
     [](const Left& l, const Scene&) { EXPECT_TRUE(l.Bullets.empty()); }},
    {"a hit on every enemy in reach", "DamageAoe", {"6001", "2"}, true, false,
     [](const Left& l, const Scene& s) {
         ASSERT_EQ(l.Bullets.size(), 1u);  // the monster at (3, 4); the one at (3, 8) is out of reach
         // The entry aims at a point, so the monster can't come from the entry: it was found by
         // the radius of 2 around (3, 4). The other monster is 4 away.
         EXPECT_EQ(l.Bullets[0].ForceHitCreature, s.Monster);
         ExpectXY(l.Bullets[0].ShootPos, 3, 4);
         EXPECT_EQ(l.Bullets[0].AtkValue.Atk, 5);
         EXPECT_TRUE(l.Bullets[0].DisableSplit);
     }},
    {"an area of no radius", "DamageAoe", {"6001", "0"}, true, false,
     [](const Left& l, const Scene&) { EXPECT_TRUE(l.Bullets.empty()); }},
    {"three orbiting the master", "ShootBulletCircle", {"6001", "3", "1.5"}, true, false,
     [](const Left& l, const Scene& s) {
         // Three bullets spread over the full turn, 360 / 3 = 120 degrees apart, around the
         // master. A count of 0 gives none here, unlike CircleBullet below.
         ASSERT_EQ(l.Bullets.size(), 3u);
         std::vector<float> angles;
         for (const BulletCreateBuffer& r : l.Bullets) {
             ExpectBullet(r, 9, 3, 4, s);  // from the stored position
             ExpectHeading(r.Direction, 0.6f, 0.8f);
             ExpectXY(r.AroundPos, l.Master.x, l.Master.y);
             EXPECT_EQ(r.AroundRadiusX, 1.5f);
             EXPECT_EQ(r.AroundRadiusY, 1.5f);
             EXPECT_FALSE(r.ReverseAround);
             angles.push_back(r.AroundDefaultAngle);
         }
         // Sorted first, so the row fixes the set of angles and not the order in which the bullets
         // were queued.
         std::sort(angles.begin(), angles.end());
         EXPECT_NEAR(angles[0], 0, 1e-4f);
         EXPECT_NEAR(angles[1], 120, 1e-4f);
         EXPECT_NEAR(angles[2], 240, 1e-4f);
     }},
    {"no orbiting bullet", "ShootBulletCircle", {"6001", "0", "1.5"}, true, false,
     [](const Left& l, const Scene&) { EXPECT_TRUE(l.Bullets.empty()); }},
    {"four circling a fixed point in reverse", "CircleBullet", {"6001", "1", "2", "4", "1", "-1", "0", "30"}, true,
     false,
     [](const Left& l, const Scene& s) {
         ASSERT_EQ(l.Bullets.size(), 4u);
         std::vector<std::pair<float, float3>> byAngle;
         for (const BulletCreateBuffer& r : l.Bullets) {
             // The attack is the entry's 9, and the start is (0, 1000), neither the master's
             // position nor the centre of the circle.
             ExpectBullet(r, 9, 0, 1000, s);
             EXPECT_TRUE(r.AroundEntity.IsNull());
             // With no target entity the centre is the stored point and AroundEntity stays null.
             // The two radii, 1 and 2, arrive separately, so swapping them would fail here.
             ExpectXY(r.AroundPos, 3, 4);
             EXPECT_EQ(r.AroundRadiusX, 1);
             EXPECT_EQ(r.AroundRadiusY, 2);
             EXPECT_TRUE(r.ReverseAround);
             byAngle.emplace_back(r.AroundDefaultAngle, r.Direction);
         }
         std::sort(byAngle.begin(), byAngle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
         // 30 + 90 k; the compass direction of 30 degrees is (sin 30, cos 30).
         const float want[4][3] = {{30, 0.5f, 0.8660254f}, {120, 0.8660254f, -0.5f}, {210, -0.5f, -0.8660254f},
                                   {300, -0.8660254f, 0.5f}};
         // The index k counts the sorted angles: k = 3 gives 30 + 270 = 300. Angle and direction
         // were paired before sorting, so a bullet with another bullet's direction would fail.
         for (int k = 0; k < 4; ++k) {
             EXPECT_NEAR(byAngle[k].first, want[k][0], 1e-3f);
             ExpectXY(byAngle[k].second, want[k][1], want[k][2]);
         }
     }},
    {"one circling the target creature", "CircleBullet", {"6001", "1", "1", "0", "0", "0", "0", "0"}, false, false,
     [](const Left& l, const Scene& s) {
         // A count of "0" still gives one bullet.
         ASSERT_EQ(l.Bullets.size(), 1u);
         EXPECT_EQ(l.Bullets[0].AroundEntity, s.Monster);
         // When the circle follows a creature, the fixed centre is left at zero and AroundEntity
         // carries the centre instead.
         ExpectXY(l.Bullets[0].AroundPos, 0, 0);
         EXPECT_FALSE(l.Bullets[0].ReverseAround);
         ExpectXY(l.Bullets[0].Direction, 0, 1);
     }},
    {"two circling the master, aimed at the target", "CircleBullet", {"6001", "1", "1", "2", "0", "0", "1", "0"},
     false, false,
     [](const Left& l, const Scene& s) {
         ASSERT_EQ(l.Bullets.size(), 2u);
         for (const BulletCreateBuffer& r : l.Bullets) {
             EXPECT_EQ(r.AroundEntity, s.Hero);
             // Both bullets share the heading from the master at the origin to the target, (3, 4)
             // / 5 = (0.6, 0.8), although they sit at different places on the circle.
             ExpectHeading(r.Direction, 0.6f, 0.8f);
         }
     }},
    {"left and right emitters", "ShootBulletLR", {"6001", "6002", "0.5", "2", "0.25"}, true, false,
     [](const Left& l, const Scene& s) {
         ASSERT_EQ(l.Orders.size(), 2u);
         // Aimed at (3, 4): right of it is (0.8, -0.6), left (-0.8, 0.6).
         const ShootBulletBuffer& left = l.Orders[0];
         const ShootBulletBuffer& right = l.Orders[1];
         EXPECT_EQ(left.BulletId, 6001);
         EXPECT_EQ(right.BulletId, 6002);
         // Half a unit along each side vector: 0.5 * (-0.8, 0.6) = (-0.4, 0.3), and the mirrored
         // point for the right one. The order of the two in the buffer counts: left comes first.
         ExpectXY(left.MuzzlePos, -0.4f, 0.3f);
         ExpectXY(right.MuzzlePos, 0.4f, -0.3f);
         for (const ShootBulletBuffer& o : l.Orders) {
             ExpectHeading(o.Direction, 0.6f, 0.8f);
             EXPECT_EQ(o.SkillEntity, s.Skill);
             EXPECT_FLOAT_EQ(o.MaxContTime, 0.5f);
             EXPECT_FLOAT_EQ(o.ShootInterval, 0.25f);
             EXPECT_EQ(o.IntervalShootCount, 1);
             EXPECT_EQ(o.RotateAngle, 0);
             EXPECT_TRUE(o.DisableSplit);
             // The entry aims at (3, 4), yet the order keeps only the direction and leaves the
             // forced position at zero.
             ExpectXY(o.ForceShootPos, 0, 0);
             EXPECT_EQ(o.MuzzleScale, 0);
             EXPECT_EQ(o.MuzzleAliveTime, 0);
         }
     }},
    {"a turning emitter from the muzzle", "ShootLaser", {"6001", "0.1", "2", "77", "45", "1.5", "0", "90"}, true,
     true,
     [](const Left& l, const Scene& s) {
         ASSERT_EQ(l.Orders.size(), 1u);
         const ShootBulletBuffer& o = l.Orders[0];
         EXPECT_EQ(o.BulletId, 6001);
         // The aim (3, 4) turned a further 90 degrees clockwise on the compass: (0.8, -0.6).
         ExpectHeading(o.Direction, 0.8f, -0.6f);
         EXPECT_EQ(o.SkillEntity, s.Skill);
         EXPECT_FLOAT_EQ(o.MaxContTime, 2);
         EXPECT_FLOAT_EQ(o.ShootInterval, 0.1f);
         EXPECT_EQ(o.IntervalShootCount, 1);
         EXPECT_EQ(o.RotateAngle, 0);
         EXPECT_EQ(o.RotateSpeed, 45);
         EXPECT_EQ(o.StartOverDist, 1.5f);
         ExpectXY(o.ForceShootPos, 0, 0);
         EXPECT_TRUE(o.DisableSplit);
         // The position comes from the master's CreatureMuzzlePos. The next row repeats the same
         // parameters without that component and expects no order at all.
         ExpectXY(o.MuzzlePos, 0.5f, 0.25f);
         EXPECT_EQ(o.MuzzleEffectId, 77);
         EXPECT_EQ(o.MuzzleScale, 1);
         EXPECT_EQ(o.MuzzleAliveTime, 0);
     }},
    {"no muzzle, no emitter", "ShootLaser", {"6001", "0.1", "2", "77", "45", "1.5", "0", "90"}, true, false,
     [](const Left& l, const Scene&) { EXPECT_TRUE(l.Orders.empty()); }},
};

// All rows share one test, so a failure in one check doesn't stop the rows that follow.
TEST(SkillActionTest, EveryBulletActionLeavesItsRequestFields) {
    for (const Case& c : kCases) {
        // Adds the row's name to each failure message, since the line number inside a shared
        // helper wouldn't tell which row failed.
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        ActionBattle b(c.Action, c.Params);
        auto& w = b.World();
        // The target stands 5 from the hero. The second monster is there for the area case, where
        // it must be left out.
        const Entity monster = b.Monster({3, 4, 0});
        b.Monster({3, 8, 0});
        if (c.Muzzle) w.AddComponent(b.Hero, CreatureMuzzlePos{{0.5f, 0.25f, 0}});
        // The buffer is added only where it is missing, and left disabled, so the setup itself
        // doesn't announce an order.
        if (!w.HasBuffer<ShootBulletBuffer>(b.Hero)) {
            w.AddBuffer<ShootBulletBuffer>(b.Hero);
            w.SetBufferEnabled<ShootBulletBuffer>(b.Hero, false);
        }
        b.Frames(1);  // the bodies reach the physics world
        // The stored position is (3, 4) in both kinds of case; just the entity differs. Cases with
        // a target therefore can't tell the stored position from the creature's own.
        SkillActionBuffer entry = ActionBattle::Entry(c.AtPoint ? Entity::Null() : monster, {3, 4, 0}, {0, 0, 0});
        // Differs from the skill's 5 on purpose of the checks: the attack found on a bullet tells
        // where the action took it from.
        entry.AtkValue.Atk = 9;
        entry.AtkValue.Team = ETeamId::Player;
        Left left;
        // The callback sees the world before later systems of the frame can use up the requests,
        // so everything a check needs is copied here.
        b.Run({entry}, [&](World& world) {
            left.Bullets = ActionBattle::Queue<BulletCreateBuffer>(world);
            left.Orders = Elements<ShootBulletBuffer>(world, b.Hero);
            left.OnMaster = Elements<CreatureDataProcess>(world, b.Hero);
            left.OnTarget = Elements<CreatureDataProcess>(world, monster);
            left.Master = world.GetComponent<platform::ecs::EntityTransform>(b.Hero).Position;
        });
        // The expected headings and side offsets are worked out from the origin, so a hero that
        // had moved would make them meaningless.
        ExpectXY(left.Master, 0, 0);
        c.Check(left, Scene{monster, b.Skill, b.Hero});
    }
}

}  // namespace
