/*
 * Flies bullets at creatures and at other bullets' bodies in a simulated battle and checks who is
 * hit, how often, and whether the bullet explodes, bounces, turns back or flies on. HitBattle
 * loads the rows below and adds helpers for enemy bullet bodies, buffs and bounded waiting. A shot
 * already moves and hits in its creation frame, which HeroShot and Shoot run before they return.
 * Targets and buffs are therefore placed before the shot, unless a test wants that first frame to
 * miss. At 5 units per second and 0.02 s per frame, a flying bullet moves 0.1 each frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Game/BuffType.h"
#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/DisableBulletHitTag.h"
#include "battle/Creature/InDeadTag.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// 10 flies at 5 and explodes on its first hit; 11 a still circle of size 2 with a 0.5 s re-hit
// interval; 12 a still 90 degree sector of size 2; 13 flies with reach 1, explodes on its first
// hit and has two bounces; 14, 15 and 16 are still bodies that destroy, reflect, and reflect
// without taking the team; 17 flies at 5 and never stops for hits; 18 as 17 without a resource;
// 19 as 11 with its hits banned.
constexpr std::string_view kRows =
    "id\tResourceId\tScale\tVelocity\tContTime\tBounceCount\tDamageCount\tHitForce\tDamageInterval\t"
    "DamageShape\tDamageShapeParam\tCollisionWithBullet\tDamageFactor\tb_BanHit\n"
    "10\t3\t1\t5\t0\t0\t1\t0\t0.5\tCircle\t0\tNone\t1\tfalse\n"
    "11\t3\t2\t0\t0\t0\t0\t0\t0.5\tCircle\t0\tNone\t1\tfalse\n"
    "12\t3\t2\t0\t0\t0\t0\t0\t10\tSector\t90\tNone\t1\tfalse\n"
    "13\t3\t4\t5\t0\t2\t1\t0\t10\tCircle\t0\tNone\t1\tfalse\n"
    "14\t3\t1\t0\t0\t0\t0\t0\t10\tCircle\t0\tDestroyEnemyBullet\t1\tfalse\n"
    "15\t3\t1\t0\t0\t0\t0\t0\t10\tCircle\t0\tBounceEnemyBullet\t1\tfalse\n"
    "16\t3\t1\t0\t0\t0\t0\t0\t10\tCircle\t0\tBounceEnemyBullet_DontChangeTeam\t1\tfalse\n"
    "17\t3\t1\t5\t0\t0\t0\t0\t10\tCircle\t0\tNone\t1\tfalse\n"
    "18\t0\t1\t5\t0\t0\t0\t0\t10\tCircle\t0\tNone\t1\tfalse\n"
    "19\t3\t2\t0\t0\t0\t0\t0\t0.5\tCircle\t0\tNone\t1\tTRUE\n";

struct HitBattle : test::BulletBattle {
    HitBattle() : BulletBattle(kRows) {}

    // A still bullet body of the monster side.
    Entity MonsterBody(int32_t bulletId, float3 at) {
        // The hero is the owner even here: the side a bullet fights for comes from AtkValue.Team,
        // not from its parent. The hero's shots therefore treat this body as an enemy's.
        BulletCreateBuffer r;
        r.BulletId = bulletId;
        r.ParentCreature = Hero;
        r.ShootPos = at;
        r.Direction = {0, 1, 0};
        r.AtkValue.Team = ETeamId::Monster;
        return Shoot(r);
    }
    // A buff is an entity of its own, and the creature refers to it through its BuffEntities
    // buffer. Both are written directly, without running a frame, so the buff counts from the next
    // frame on.
    void AddBuff(Entity creature, app::BuffType type, BuffCommonData data) {
        BuffTag tag;
        tag.BuffType = type;
        const Entity buff = World().CreateEntity(tag, data, BuffProperties{});
        World().GetBuffer<BuffEntities>(creature).Add({buff});
    }
    // With keepTeam 1 the reflected bullet stays on its shooter's side; with 0 it changes to the
    // side of the creature that reflected it.
    void AddReflectBuff(Entity creature, int32_t keepTeam) {
        BuffCommonData data;
        data.TempData = 1;  // always passes its roll
        data.AttachInt = keepTeam;
        AddBuff(creature, app::BuffType::ReflectBullet, data);
    }
    // Frames until `done` holds, at most `limit`; whether it did.
    template <class F>
    bool RunUntil(F done, int limit = 40) {
        // The condition is tested before the first frame, because the shot's creation frame may
        // already have met it, and once more after the last. A condition that is never met returns
        // false after `limit` frames, so callers assert on the result.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
};

TEST(BulletHitSystemTest, AFlyingBulletHitsTheMonsterAheadOnceAndExplodes) {
    platform::engine::LogCapture log;
    HitBattle b;
    const Entity monster = b.Monster({0, 1.5f, 0});
    const Entity bullet = b.HeroShot(10, {0, 0, 0});
    // The monster's near edge is at 1.25, about a dozen steps of 0.1 away, well within the default
    // limit of 40 frames.
    ASSERT_TRUE(b.RunUntil([&] { return b.Finished(bullet); }));
    const auto hits = b.DamagesOn(monster);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Entry.From, EDamageFrom::Bullet);
    // FromParam carries the bullet's row id, so the damage can be traced to its kind of bullet.
    EXPECT_EQ(hits[0].Entry.FromParam, 10);
    EXPECT_EQ(hits[0].Entry.Attacker, b.Hero);
    EXPECT_TRUE(b.OnHitList(bullet, monster));
    // The cast reaches 0.25 + 0.1 beyond the bullet's centre: it never came nearer than that.
    EXPECT_GT(1.5f - b.Pos(bullet).y, 0.25f + 0.25f - 1e-4f);
    // A monster made without a health argument starts with 1000.
    EXPECT_LT(b.Hp(monster), 1000);
    EXPECT_EQ(b.TriggerCount(app::ESkillTrigger::BulletHitEnemy), 1);
}

TEST(BulletHitSystemTest, AStillCircleOfSizeTwoHurtsWhatReachesWithinOneOncePerInterval) {
    platform::engine::LogCapture log;
    HitBattle b;
    const Entity inside = b.Monster({1.2f, 0, 0});   // collider reaches 0.95 from the centre
    const Entity outside = b.Monster({0, -1.3f, 0});  // 1.05
    b.HeroShot(11, {0, 0, 0});
    // The first hit falls in the creation frame, the next two about 25 and 50 frames later. A
    // fourth could come after 75 at the earliest, so 59 more frames give exactly three.
    b.Frames(59);
    const auto hits = b.DamagesOn(inside);
    ASSERT_EQ(hits.size(), 3u);
    for (size_t i = 1; i < hits.size(); ++i) {
        // 25 frames of 0.02 s add up to exactly 0.5 s, so rounding decides whether the interval is
        // over in that frame or in the one after.
        const int32_t gap = hits[i].Frame - hits[i - 1].Frame;
        EXPECT_TRUE(gap == 25 || gap == 26) << gap;  // 0.5 s of 0.02 s frames
    }
    EXPECT_TRUE(b.DamagesOn(outside).empty());
}

// The creature's centre decides, not its edge. The monster 50.2 degrees off is 1.56 away, where a
// collider radius of 0.25 spans about 9 degrees to each side; its edge lies at 41 degrees, inside
// the half angle of 45, yet it is not hit. The sector also reaches further than a circle of the
// same size: the monster straight ahead begins at 1.25, where a circle of size 2 ends at 1.
TEST(BulletHitSystemTest, AStillSectorKeepsOnlyCreaturesWithinHalfItsAngle) {
    platform::engine::LogCapture log;
    HitBattle b;
    struct Case {
        float3 At;
        bool Hit;
    };
    const Case cases[] = {
        {{0, 1.5f, 0}, true},      // straight ahead
        {{1.0f, 1.2f, 0}, true},   // 39.8 degrees off
        {{-1.2f, 1.0f, 0}, false}, // 50.2 degrees off, collider inside the radius
        {{1.5f, 0.2f, 0}, false},  // 82 degrees off
    };
    Entity monsters[4];
    for (int i = 0; i < 4; ++i) monsters[i] = b.Monster(cases[i].At);
    b.HeroShot(12, {0, 0, 0});
    // The row's interval of 10 s keeps these extra frames from adding a second hit, so the counts
    // stay at one or none.
    b.Frames(2);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.DamagesOn(monsters[i]).size(), cases[i].Hit ? 1u : 0u);
    }
}

TEST(BulletHitSystemTest, OneHitAllowedAndTwoBouncesUseThreeCreaturesInOneFrame) {
    platform::engine::LogCapture log;
    HitBattle b;
    // All three stand within reach of the starting point, so the whole chain can run without the
    // bullet having to fly from one to the next.
    const Entity m1 = b.Monster({0, 0.6f, 0});
    const Entity m2 = b.Monster({0.6f, 0.2f, 0});
    const Entity m3 = b.Monster({-0.6f, 0.2f, 0});
    const Entity bullet = b.HeroShot(13, {0, 0, 0});  // hit, bounce, hit, bounce, hit, explode
    // The row allows one hit, and each of its two bounces allows one more: 1 + 2 = 3. The third
    // hit finds no bounce left and explodes the bullet.
    EXPECT_EQ(b.Props(bullet).CurrDamageCount, 3);
    EXPECT_EQ(b.Props(bullet).CurrBounceCount, 2);
    EXPECT_TRUE(b.Finished(bullet));
    for (const Entity m : {m1, m2, m3}) EXPECT_EQ(b.DamagesOn(m).size(), 1u);
    EXPECT_EQ(b.TriggerCount(app::ESkillTrigger::OnBulletBounce), 2);
    EXPECT_EQ(b.TriggerCount(app::ESkillTrigger::OnBulletExplosion), 1);
}

TEST(BulletHitSystemTest, AForcedTargetIsHitAtOnceEvenWhenDeadOrProtected) {
    struct Case {
        const char* Name;
        bool Dead;
        bool Protected;
    };
    for (const Case c : {Case{"live", false, false}, Case{"dead", true, false}, Case{"protected", false, true}}) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        HitBattle b;
        // Thirty units to the side of a bullet that flies straight up: nothing but
        // ForceHitCreature can bring about this hit.
        const Entity target = b.Monster({30, 0, 0}, 100);
        b.World().SetComponentEnabled<InDeadTag>(target, c.Dead);
        b.World().SetComponentEnabled<DisableBulletHitTag>(target, c.Protected);
        BulletCreateBuffer r;
        r.BulletId = 17;
        r.ParentCreature = b.Hero;
        r.ShootPos = {0, 0, 0};
        r.Direction = {0, 1, 0};
        r.AtkValue.Atk = 10;
        r.AtkValue.Team = ETeamId::Player;
        r.ForceHitCreature = target;
        const Entity bullet = b.Shoot(r);
        ASSERT_FALSE(bullet.IsNull());
        // The hit is recorded for the dead target too. Whether it costs health is decided later,
        // when the creature takes the damage in.
        EXPECT_EQ(b.DamagesOn(target).size(), 1u);
        EXPECT_EQ(b.TriggerCount(app::ESkillTrigger::BulletHitEnemy), 1);
        // Row 17 has no damage count and would otherwise fly on after a hit; a forced hit ends it
        // all the same.
        EXPECT_TRUE(b.Finished(bullet));  // exploded in the same frame
        // The creatures' own intake drops a dead creature's hits; a protected one takes them.
        if (c.Dead) EXPECT_EQ(b.Hp(target), 100);
        else EXPECT_LT(b.Hp(target), 100);
    }
}

TEST(BulletHitSystemTest, DeadAndProtectedCreaturesAreFlownThrough) {
    platform::engine::LogCapture log;
    HitBattle b;
    const Entity dead = b.Monster({0, 1, 0});
    b.World().SetComponentEnabled<InDeadTag>(dead, true);
    const Entity guarded = b.Monster({0, 2, 0});
    b.World().SetComponentEnabled<DisableBulletHitTag>(guarded, true);
    const Entity bullet = b.HeroShot(10, {0, 0, 0});
    // With the creation frame this makes 21 steps of 0.1, so the bullet ends at about 2.1, past
    // the dead monster at 1 and inside the collider of the protected one at 2.
    b.Frames(20);
    // Row 10 explodes on its first hit, so a bullet still flying is a second sign that neither
    // creature was hit.
    EXPECT_FALSE(b.Finished(bullet));
    EXPECT_TRUE(b.Damages.empty());
}

TEST(BulletHitSystemTest, EnemyBulletBodiesDestroyOrReflect) {
    struct Case {
        int32_t Body;
        bool Explodes;
        ETeamId TeamAfter;
    };
    for (const Case c : {Case{14, true, ETeamId::Player}, Case{15, false, ETeamId::Monster},
                         Case{16, false, ETeamId::Player}}) {
        SCOPED_TRACE(c.Body);
        platform::engine::LogCapture log;
        HitBattle b;
        const Entity body = b.MonsterBody(c.Body, {0, 1, 0});
        const Entity bullet = b.HeroShot(17, {0, 0, 0});
        // Waits for either outcome, so that a body which does the wrong one fails in the checks
        // below and not by running out of frames.
        ASSERT_TRUE(b.RunUntil([&] { return b.Finished(bullet) || b.Props(bullet).Reflected; }));
        EXPECT_LT(b.Pos(bullet).y, 0.5f);  // met the body's edge without entering it
        // The meeting is one-sided: the body stays, whether it destroys the bullet or reflects it.
        EXPECT_FALSE(b.Finished(body));
        const BulletProperties& p = b.Props(bullet);
        if (c.Explodes) {
            EXPECT_TRUE(b.Finished(bullet));
            continue;
        }
        EXPECT_FALSE(b.Finished(bullet));
        EXPECT_NEAR(p.RunningDirection.y, -1, 1e-4f);
        EXPECT_EQ(p.D1.y, p.RunningDirection.y);
        // Row 17 has a ContTime of 0. A reflected bullet gets 5 s instead, counted from the
        // reflection because its running time starts again at 0.
        EXPECT_EQ(p.RunningTime, 0);
        EXPECT_FLOAT_EQ(p.ContTime, 5);
        // Body 15 takes the bullet over to its own side, while 16 turns it back without changing
        // its team.
        EXPECT_EQ(p.AtkValue.Team, c.TeamAfter);
    }
}

TEST(BulletHitSystemTest, ABulletWithoutResourceStopsAtABounceBodyUnreflected) {
    platform::engine::LogCapture log;
    HitBattle b;
    b.MonsterBody(15, {0, 1, 0});
    const Entity behind = b.Monster({0, 0.9f, 0});  // in the cast's reach from y 0.3 on
    const Entity bullet = b.HeroShot(18, {0, 0, 0});
    b.Frames(3);  // the body's edge is in the ray's reach from y 0.3 on
    // The creation frame and three more give four steps of 0.1. The bullet is at 0.4, just short
    // of the body's edge at 0.5.
    EXPECT_NEAR(b.Pos(bullet).y, 0.4f, 1e-4f);
    EXPECT_FALSE(b.Props(bullet).Reflected);
    EXPECT_EQ(b.Props(bullet).AtkValue.Team, ETeamId::Player);
    // The monster has been in reach since 0.3 and is still unhurt: the body shields what stands
    // behind it even when it reflects nothing.
    EXPECT_TRUE(b.DamagesOn(behind).empty());
}

TEST(BulletHitSystemTest, AReflectBuffSendsTheBulletBackWithoutDamage) {
    for (const int32_t keepTeam : {0, 1}) {
        SCOPED_TRACE(keepTeam);
        platform::engine::LogCapture log;
        HitBattle b;
        const Entity monster = b.Monster({0, 1.5f, 0});
        b.AddReflectBuff(monster, keepTeam);
        const Entity bullet = b.HeroShot(17, {0, 0, 0});
        // The loop stops in the frame of the reflection, so the position below is still the point
        // where the bullet turned.
        ASSERT_TRUE(b.RunUntil([&] { return b.Props(bullet).Reflected; }));
        const BulletProperties& p = b.Props(bullet);
        EXPECT_NEAR(p.RunningDirection.y, -1, 1e-3f);
        EXPECT_FLOAT_EQ(p.ContTime, 5);
        // The reflection point becomes the new ShootPos, as if the bullet had been shot from
        // there.
        EXPECT_EQ(p.ShootPos.y, b.Pos(bullet).y);
        EXPECT_EQ(p.AtkValue.Team, keepTeam == 1 ? ETeamId::Player : ETeamId::Monster);
        // Reflecting takes the place of the hit, whichever side the bullet ends up on.
        EXPECT_TRUE(b.DamagesOn(monster).empty());
    }
}

TEST(BulletHitSystemTest, AReflectBuffGainedByACreatureAlreadyHitStillSendsTheBulletBack) {
    platform::engine::LogCapture log;
    HitBattle b;
    const Entity monster = b.Monster({0, 1.5f, 0});
    const Entity bullet = b.HeroShot(17, {0, 0, 0});  // passes through, re-hits only after 10 s
    // Stops as soon as the monster is on the hit list. The bullet is then at the near side of the
    // collider and stays in contact for the frames that follow.
    ASSERT_TRUE(b.RunUntil([&] { return b.OnHitList(bullet, monster); }));
    ASSERT_EQ(b.DamagesOn(monster).size(), 1u);
    b.Frames(1);  // still overlapping, on the list: passed over
    ASSERT_FALSE(b.Props(bullet).Reflected);
    // The first reflecting buff of the battle, on a creature the bullet is still passing through.
    b.AddReflectBuff(monster, 0);
    // One frame has to be enough. Being on the hit list suppresses further damage for 10 s, but it
    // must not suppress the check for a reflecting buff.
    b.Frames(1);
    const BulletProperties& p = b.Props(bullet);
    EXPECT_TRUE(p.Reflected);
    EXPECT_NEAR(p.RunningDirection.y, -1, 1e-3f);
    EXPECT_EQ(p.AtkValue.Team, ETeamId::Monster);
    // Still the one hit from before the buff: turning back adds no damage.
    EXPECT_EQ(b.DamagesOn(monster).size(), 1u);
}

TEST(BulletHitSystemTest, ANonFiniteSizeHitsNothing) {
    platform::engine::LogCapture log;
    HitBattle b;
    const Entity monster = b.Monster({0, 0.5f, 0});
    // Shot from far away because the creation frame already tests for hits. The size is spoilt
    // first and only then is the bullet moved next to the monster.
    const Entity bullet = b.HeroShot(17, {0, 10, 0});
    // The row's scale of 1 divided by 0 gives infinity, which taken as a reach would cover every
    // creature in the battle.
    b.Props(bullet).ResourceScale = 0;  // size = scale / 0
    b.World().GetComponent<platform::ecs::EntityTransform>(bullet).Position = {0, 0, 0};
    b.Frames(3);
    EXPECT_TRUE(b.DamagesOn(monster).empty());
}

TEST(BulletHitSystemTest, ANanDirectionIsLoggedAndHitsNothing) {
    platform::engine::LogCapture log;
    HitBattle b;
    const Entity monster = b.Monster({0, 0.3f, 0});
    const Entity bullet = b.HeroShot(11, {0, 10, 0});
    // The still circle would cover the monster whichever way it faced, so the NaN direction alone
    // makes the difference. As above, the bullet is spoilt out of range and then moved into place.
    b.Props(bullet).RunningDirection = {NAN, 0, 0};
    b.World().GetComponent<platform::ecs::EntityTransform>(bullet).Position = {0, 0, 0};
    b.Frames(1);
    EXPECT_TRUE(b.DamagesOn(monster).empty());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "Bullet error, RunningDirection is nan"));
}

TEST(BulletHitSystemTest, NothingIsHitWhilePaused) {
    platform::engine::LogCapture log;
    HitBattle b;
    b.HeroShot(11, {0, 0, 0});
    b.Global().SetInPause(true);
    // Added after the shot and after the pause began, so the creation frame had nothing to hit.
    // The first possible hit is the one after the pause.
    const Entity monster = b.Monster({0, 0.3f, 0});
    b.Frames(3);
    EXPECT_TRUE(b.DamagesOn(monster).empty());
    b.Global().SetInPause(false);
    b.Frames(1);
    EXPECT_EQ(b.DamagesOn(monster).size(), 1u);
}


TEST(BulletHitSystemTest, WithoutADamageCountABulletPiercesEveryCreature) {
    platform::engine::LogCapture log;
    HitBattle b;
    const Entity monsters[] = {b.Monster({0, 1, 0}), b.Monster({0, 2, 0}), b.Monster({0, 3, 0})};
    const Entity bullet = b.HeroShot(17, {0, 0, 0});
    // 41 steps of 0.1 with the creation frame carry the bullet to about 4.1, clear of the last
    // monster, whose far edge is at 3.25.
    b.Frames(40);
    // The bullet overlaps each monster for several frames, but the 10 s interval allows a single
    // hit on each.
    for (const Entity m : monsters) EXPECT_EQ(b.DamagesOn(m).size(), 1u);
    EXPECT_FALSE(b.Finished(bullet));
    // Hits are counted even though the row sets no limit for them.
    EXPECT_EQ(b.Props(bullet).CurrDamageCount, 3);
}

// The buff's value replaces the row's b_BanHit in both directions: 0 lets the banned row 19 hit,
// and 1 stops row 11, which hits without a buff.
TEST(BulletHitSystemTest, TheOwnersBanBuffsOverruleTheRowsBan) {
    struct Case {
        int32_t Row;
        int32_t Ban;  // the buff's value; -1: no buff
        bool Hits;
    };
    for (const Case c : {Case{11, -1, true}, Case{19, -1, false}, Case{19, 0, true}, Case{11, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.Row << " " << c.Ban);
        platform::engine::LogCapture log;
        HitBattle b;
        // A value of 0 is itself an order to allow hits, so having no buff needs the separate mark
        // -1.
        if (c.Ban >= 0) {
            BuffCommonData data;
            data.AttachInt = c.Ban;
            b.AddBuff(b.Hero, app::BuffType::BulletChangeBanHit, data);
        }
        const Entity monster = b.Monster({0, 0.5f, 0});
        b.HeroShot(c.Row, {0, 0, 0});
        // Read without running another frame, since the creation frame decides. For that reason
        // the buff is attached before the shot.
        EXPECT_EQ(b.DamagesOn(monster).size(), c.Hits ? 1u : 0u);
    }
}

}  // namespace
