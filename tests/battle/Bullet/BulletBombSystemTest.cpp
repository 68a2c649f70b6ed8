/*
 * Runs bullet explosions through a whole simulated battle and checks what comes out: damage on
 * creatures, effect, sound and camera shake requests, the skill's end entry and the hero's
 * triggers. BombBattle loads the rows below into the shared battle harness, and Blast makes a
 * bullet that explodes in its creation frame. Other tests let a bullet explode by itself, or
 * enable BulletBombTag by hand. Results must be read before another frame runs, because the
 * request buffers are emptied a frame later and a finished bullet is soon removed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle/Creature/DisableBulletHitTag.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// 20 to 23 stand still with a bomb radius of 2 and the hit rules Enemy, All, EnemyAndTeam,
// SelfAndTeam; 24 flies 0.05 s without a radius and explodes with an effect, a sound and a shake;
// 25 flies at 5, explodes on its first hit with a radius of 1, an effect, a sound and a shake.
constexpr std::string_view kRows =
    "id\tClassId\tResourceId\tScale\tVelocity\tContTime\tDamageCount\tHitForce\tDamageInterval\tDamageFactor\t"
    "BombRadius\tHitSameTeam\tHitSound\tBombEffectId\tBombSound\tBombShakeRadius\tBombShakeTime\n"
    "20\t7\t3\t1\t0\t0\t0\t0\t10\t1\t2\tEnemy\t9\t0\t0\t0\t0\n"
    "21\t7\t3\t1\t0\t0\t0\t0\t10\t1\t2\tAll\t9\t0\t0\t0\t0\n"
    "22\t7\t3\t1\t0\t0\t0\t0\t10\t1\t2\tEnemyAndTeam\t9\t0\t0\t0\t0\n"
    "23\t7\t3\t1\t0\t0\t0\t0\t10\t1\t2\tSelfAndTeam\t9\t0\t0\t0\t0\n"
    "24\t7\t3\t1\t5\t0.05\t0\t0\t10\t1\t0\tEnemy\t0\t6\t5\t3\t0.4\n"
    "25\t7\t3\t1\t5\t0\t1\t0\t10\t1\t1\tEnemy\t0\t6\t5\t3\t0.4\n";

struct BombBattle : test::BulletBattle {
    BombBattle() : BulletBattle(kRows) {}

    // ImmediatelyBomb makes the explosion part of the creation frame, which Shoot has already run
    // when it returns. Damages can therefore be read straight away, and creatures meant to be hit
    // must be placed before this call.
    Entity Blast(int32_t bulletId, ETeamId team, Entity owner) {
        BulletCreateBuffer r;
        r.BulletId = bulletId;
        r.ParentCreature = owner;
        r.Direction = {0, 1, 0};
        r.AtkValue.Atk = 10;
        r.AtkValue.Team = team;
        r.ImmediatelyBomb = true;
        return Shoot(r);
    }
    // A set drops repeats, so this tells who was hurt but not how often; a test that cares about
    // double hits has to count DamagesOn instead.
    std::set<Entity> Hurt() const {
        std::set<Entity> out;
        for (const Damage& d : Damages) out.insert(d.Target);
        return out;
    }
};

TEST(BulletBombSystemTest, TheBlastHitsWhomTheTeamAndTheHitRuleChoose) {
    // The values index the `who` array below, so both lists must keep the same order.
    enum Who { Hero, M1, M2, C };
    struct Case {
        int32_t Row;
        ETeamId Team;
        Who Owner;
        std::vector<Who> Hit;
    };
    const Case cases[] = {
        {20, ETeamId::Player, Hero, {M1, M2}},     // Enemy: the monster layer
        {21, ETeamId::Player, Hero, {M1, M2, C}},  // All: both layers
        {20, ETeamId::Monster, M1, {C}},           // Enemy: the character layer
        {22, ETeamId::Monster, M1, {M2, C}},       // EnemyAndTeam: all but the owner
        {23, ETeamId::Monster, M1, {M1, M2}},      // SelfAndTeam: the own side
        {23, ETeamId::Player, Hero, {C}},
    };
    // Each case gets a new battle, since damages collected in one would otherwise count in the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.Row << " team " << static_cast<int>(c.Team));
        platform::engine::LogCapture log;
        BombBattle b;
        const Entity who[] = {b.Hero, b.Monster({1, 0, 0}), b.Monster({0, 1, 0}), b.Body({-1, 0, 0}, ETeamId::Player)};
        // The comparison below is for equality, so a hit on this extra monster fails every case.
        // Its collider radius of 0.25 brings its near edge to 2.75, still beyond the radius of 2.
        b.Monster({3, 0, 0});  // outside the radius
        const Entity bullet = b.Blast(c.Row, c.Team, who[c.Owner]);
        std::set<Entity> expected;
        for (const Who w : c.Hit) expected.insert(who[w]);
        EXPECT_EQ(b.Hurt(), expected);
        for (const auto& d : b.Damages) {
            EXPECT_EQ(d.Entry.From, EDamageFrom::Bullet);
            // These rows carry HitSound 9, so a 0 here shows that blast damage does not take the
            // row's hit sound along.
            EXPECT_EQ(d.Entry.HitSoundId, 0);  // the blast's own sound plays instead
        }
        // The explosion both finishes the bullet and clears its own request.
        EXPECT_TRUE(b.Finished(bullet));
        EXPECT_FALSE(b.Bombing(bullet));
    }
}

TEST(BulletBombSystemTest, TheBlastSkipsProtectedCreaturesAndThoseHitBefore) {
    platform::engine::LogCapture log;
    BombBattle b;
    // With its near edge 0.75 from the origin, this monster lies within the blast radius of 1, so
    // the tag alone has to keep it out.
    const Entity guarded = b.Monster({1, 0, 0});
    b.World().SetComponentEnabled<DisableBulletHitTag>(guarded, true);
    const Entity first = b.Monster({0, 0.5f, 0});
    // About 1.12 from the origin, less 0.25 of collider, leaves 0.87: beyond the flying bullet's
    // own touch but inside the blast radius of 1.
    const Entity near = b.Monster({-1, 0.5f, 0});
    const Entity bullet = b.HeroShot(25, {0, 0, 0});  // hits `first`, then explodes around itself
    EXPECT_TRUE(b.Finished(bullet));
    // One damage, not two: the direct hit put the creature on the bullet's hit list, and the blast
    // passes over it.
    EXPECT_EQ(b.DamagesOn(first).size(), 1u);
    EXPECT_EQ(b.DamagesOn(near).size(), 1u);
    EXPECT_TRUE(b.DamagesOn(guarded).empty());
}

TEST(BulletBombSystemTest, WithoutARadiusTheBlastStillShowsSoundsShakesAndEnds) {
    platform::engine::LogCapture log;
    BombBattle b;
    const Entity monster = b.Monster({0.8f, 0.3f, 0});  // beside the path: only an area would reach it
    BulletCreateBuffer r;
    r.BulletId = 24;
    r.ParentCreature = b.Hero;
    r.ShootPos = {0, 0, 0};
    r.Direction = {0, 1, 0};
    r.AtkValue.Atk = 10;
    r.AtkValue.Team = ETeamId::Player;
    r.SkillEntity = b.HeroSkill;
    // Asks for a skill end entry when the bullet ends; the index 2 must come back as CastIndex
    // below.
    r.AllowSkillEndAction = true;
    r.SkillEndActionIndex = 2;
    const Entity bullet = b.Shoot(r);
    // The cap of ten frames turns a bullet that does not end into a failed assertion instead of an
    // endless loop.
    int32_t frames = 0;
    while (!b.Finished(bullet) && frames++ < 10) b.Frames(1);
    ASSERT_TRUE(b.Finished(bullet));
    // No frame may run from here to the last check: the buffers would be emptied, and `p` refers
    // to the bullet's live component.
    const float3 at = b.Pos(bullet);
    const BulletProperties& p = b.Props(bullet);
    EXPECT_TRUE(b.DamagesOn(monster).empty());

    auto global = b.Global();
    ASSERT_EQ(global.EffectCreateBuffer.Length(), 1);
    const EffectCreateBuffer& effect = global.EffectCreateBuffer[0];
    EXPECT_EQ(effect.ResourceId, 6);
    EXPECT_EQ(effect.Caster, b.Hero);
    EXPECT_EQ(effect.Pos, at);
    EXPECT_FLOAT_EQ(effect.DelayDestroy, 2);
    // Scale and rotation stay zeroed in the request. With w at 0 the rotation is not the identity,
    // whose w is 1.
    EXPECT_EQ(effect.Scale, 0);
    EXPECT_EQ(effect.Rotation.x, 0);
    EXPECT_EQ(effect.Rotation.w, 0);
    ASSERT_EQ(global.PlaySoundBuffer.Length(), 1);
    EXPECT_EQ(global.PlaySoundBuffer[0].SoundId, 5);
    EXPECT_FALSE(global.PlaySoundBuffer[0].IsLoop);
    ASSERT_EQ(global.PlayCameraShakeBuffer.Length(), 1);
    EXPECT_FLOAT_EQ(global.PlayCameraShakeBuffer[0].Radius, 3);
    EXPECT_FLOAT_EQ(global.PlayCameraShakeBuffer[0].Time, 0.4f);
    EXPECT_EQ(global.PlayCameraShakeBuffer[0].Pos, at);

    ASSERT_EQ(b.SkillEnds.size(), 1u);
    const SkillEndBuffer& end = b.SkillEnds[0].Entry;
    // StartPos is where the bullet was shot from and Pos where it exploded, so the two must not be
    // swapped.
    EXPECT_EQ(end.StartPos, p.ShootPos);
    EXPECT_EQ(end.Pos, at);
    EXPECT_EQ(end.CastIndex, 2);
    EXPECT_EQ(end.Forward, p.RunningDirection);
    EXPECT_FLOAT_EQ(end.AtkValue.Atk, 10);
    // Counting first keeps the loop below from passing without having checked anything; the loop
    // skips the hero's triggers of other types.
    ASSERT_EQ(b.TriggerCount(app::ESkillTrigger::OnBulletExplosion), 1);
    for (const auto& t : b.HeroTriggers) {
        if (t.Data.Type != app::ESkillTrigger::OnBulletExplosion) continue;
        EXPECT_EQ(t.Data.Pos, at);
        // The trigger names the bullet by its row id, 24, and then by that row's ClassId, 7.
        EXPECT_EQ(t.Data.IntValue1, 24);
        EXPECT_EQ(t.Data.IntValue2, 7);
    }
}

TEST(BulletBombSystemTest, AFinishedBulletNeitherExplodesNorLosesItsRequest) {
    platform::engine::LogCapture log;
    BombBattle b;
    const Entity monster = b.Monster({1, 0, 0});
    const Entity bullet = b.HeroShot(20, {0, 0, 0});
    b.World().SetComponentEnabled<BulletDestroyTag>(bullet, true);
    b.World().SetComponentEnabled<BulletBombTag>(bullet, true);
    // Run one frame and no more: a finished bullet is removed at the end of its third frame, and
    // its tags could no longer be read.
    b.Frames(1);
    EXPECT_TRUE(b.Bombing(bullet));
    EXPECT_TRUE(b.DamagesOn(monster).empty());
}

TEST(BulletBombSystemTest, ARequestWaitsOutAPause) {
    platform::engine::LogCapture log;
    BombBattle b;
    const Entity monster = b.Monster({1, 0, 0});
    const Entity bullet = b.HeroShot(20, {0, 0, 0});
    b.Global().SetInPause(true);
    // The request is made during the pause, so it has to outlast two frames that do not handle it
    // and then be served in the first running one, once.
    b.World().SetComponentEnabled<BulletBombTag>(bullet, true);
    b.Frames(2);
    EXPECT_TRUE(b.Bombing(bullet));
    EXPECT_FALSE(b.Finished(bullet));
    b.Global().SetInPause(false);
    b.Frames(1);
    EXPECT_TRUE(b.Finished(bullet));
    EXPECT_EQ(b.DamagesOn(monster).size(), 1u);
}

// The whole way of a hero's shot: asked for in frame N, made, flown, hit and exploded in N + 1,
// its explosion's requests served in N + 2, the bullet removed at the end of N + 3.
TEST(BulletBombSystemTest, AHeroShotKillsAMonsterAndLeavesOnSchedule) {
    platform::engine::LogCapture log;
    BombBattle b;
    // The second argument is the health: 5 against an attack of 10, so a single hit is enough to
    // kill.
    const Entity monster = b.Monster({0, 0.5f, 0}, 5);
    BulletCreateBuffer r;
    r.BulletId = 25;
    r.ParentCreature = b.Hero;
    r.ShootPos = {0, 0, 0};
    r.Direction = {0, 1, 0};
    r.AtkValue.Atk = 10;
    r.AtkValue.Team = ETeamId::Player;
    // Shoot would return a bullet already made and hide the frame between request and creation.
    // Here the request is written from within frame N, which is why no bullet exists after it.
    b.Writer->Next([r](platform::ecs::CommandBuffer& cb, Entity global) { cb.AppendToBuffer(global, r); });
    b.Frames(1);  // N
    EXPECT_EQ(b.World().Query<const BulletProperties>().Count(), 0);
    const int32_t n = b.FrameNumber;

    b.Frames(1);  // N + 1
    std::vector<Entity> bullets;
    // Nothing hands back the entity on this route, so the battle's single bullet is looked up.
    b.World().Query<const BulletProperties>().ToEntityArray(bullets);
    ASSERT_EQ(bullets.size(), 1u);
    const Entity bullet = bullets[0];
    const auto hits = b.DamagesOn(monster);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Frame, n + 1);
    EXPECT_EQ(hits[0].Entry.From, EDamageFrom::Bullet);
    EXPECT_TRUE(b.Finished(bullet));
    EXPECT_LE(b.Hp(monster), 0);
    EXPECT_EQ(b.Global().EffectCreateBuffer.Length(), 1);
    EXPECT_EQ(b.Global().PlaySoundBuffer.Length(), 1);
    EXPECT_EQ(b.Global().PlayCameraShakeBuffer.Length(), 1);

    b.Frames(1);  // N + 2
    // Empty again after one frame: each request is served once, while the bullet itself is still
    // there.
    EXPECT_EQ(b.Global().EffectCreateBuffer.Length(), 0);
    EXPECT_EQ(b.Global().PlaySoundBuffer.Length(), 0);
    EXPECT_EQ(b.Global().PlayCameraShakeBuffer.Length(), 0);
    EXPECT_TRUE(b.World().Exists(bullet));

    b.Frames(1);  // N + 3
    // The bullet was finished in N + 1 and is removed at the end of the second frame after that.
    EXPECT_FALSE(b.World().Exists(bullet));
}

}  // namespace
