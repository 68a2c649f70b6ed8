/*
 * Plays one fixed battle several times with different worker counts and requires the same result
 * each time. Play and PlayRules each set up a battle from table text, place a grid of monsters,
 * queue a batch of bullets, run a set number of frames and write the damages and the surviving
 * bullets down as strings. Each test takes the run with 0 workers as its reference and compares
 * the threaded runs with it string by string, so a change of order fails as surely as a change of
 * value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// 40 flies, bounces twice off what it hits and then explodes over 1; 41 stands and hurts what is
// within its circle every 0.2 s; 42 ends its short legs three times in a drawn direction.
constexpr std::string_view kRows =
    "id\tResourceId\tScale\tVelocity\tContTime\tDamageCount\tBounceCount\tHitForce\tDamageInterval\t"
    "DamageFactor\tBombRadius\n"
    "40\t3\t1\t6\t0\t1\t2\t0\t0.3\t1\t1\n"
    "41\t3\t2\t0\t0\t0\t0\t0\t0.2\t1\t0\n"
    "42\t3\t1\t6\t0.1\t0\t3\t0\t0.3\t1\t0\n";

// Numbers go in through std::to_string, which prints a float with six decimals, so a difference
// smaller than that does not show.
struct Outcome {
    std::vector<std::string> Hits;     // frame, target index, attack, in the order queued
    std::vector<std::string> Bullets;  // every bullet's position, direction and counts at the end
};

Outcome Play(uint32_t workers) {
    test::BulletBattle b(kRows);
    b.World().SetWorkerCount(workers);
    // Ten columns and six rows, 1.2 apart: monster 59 stands at (10.8, 6).
    for (int i = 0; i < 60; ++i)
        b.Monster({static_cast<float>(i % 10) * 1.2f, static_cast<float>(i / 10) * 1.2f, 0}, 100000);
    // The ids cycle through 40, 41 and 42, 100 bullets of each. The starting points form 20
    // columns and 15 rows, from (-1, -1) to (10.4, 6), so they lie over the monsters' grid.
    for (int i = 0; i < 300; ++i) {
        BulletCreateBuffer r;
        r.BulletId = 40 + i % 3;
        r.ParentCreature = b.Hero;
        r.ShootPos = {static_cast<float>(i % 20) * 0.6f - 1, static_cast<float>(i / 20) * 0.5f - 1, 0};
        // Sine and cosine of one angle give a direction of length 1; the angle grows by 0.37
        // radians per bullet, which spreads the shots all round.
        const float a = 0.37f * static_cast<float>(i);
        r.Direction = {std::sin(a), std::cos(a), 0};
        // Attack runs from 1 to 7. With three ids in turn, the same pair of id and attack comes
        // back only after 21 bullets, which helps to tell the recorded hits apart.
        r.AtkValue.Atk = 1.0f + static_cast<float>(i % 7);
        r.AtkValue.Team = ETeamId::Player;
        b.Global().BulletCreateBuffer.Add(r);
    }
    b.Frames(40);
    Outcome out;
    // The list is not sorted: the order in which hits were queued is part of what must match.
    for (const auto& d : b.Damages)
        out.Hits.push_back(std::to_string(d.Frame) + ":" + std::to_string(d.Target.Index) + ":" +
                           std::to_string(d.Entry.SourceAtk));
    // Bullets are written in the order the query visits them and with their entity index, so
    // entities must also be created and stored alike in both runs.
    b.World().Query<const BulletProperties, const platform::ecs::EntityTransform>().ForEach(
        [&](Entity e, const BulletProperties& p, const platform::ecs::EntityTransform& t) {
            out.Bullets.push_back(std::to_string(e.Index) + ":" + std::to_string(t.Position.x) + "," +
                                  std::to_string(t.Position.y) + ":" + std::to_string(p.RunningDirection.x) + ":" +
                                  std::to_string(p.CurrDamageCount) + ":" + std::to_string(p.CurrBounceCount));
        });
    return out;
}

TEST(BulletThreadsTest, TheBulletGroupGivesTheSameHitsAndBulletsOnAnyNumberOfWorkers) {
    platform::engine::LogCapture log;
    const Outcome serial = Play(0);
    // Two empty lists would compare equal, so the reference must first show that plenty of hits
    // took place.
    ASSERT_GT(serial.Hits.size(), 300u);
    for (const uint32_t workers : {1u, 4u}) {
        SCOPED_TRACE(workers);
        const Outcome threaded = Play(workers);
        EXPECT_EQ(threaded.Hits, serial.Hits);
        EXPECT_EQ(threaded.Bullets, serial.Bullets);
    }
}

}  // namespace

namespace {

// 50 splits into a fan of three after 0.1 s, each splitting once more into rows of two; 51 turns to
// a random foe in reach every 0.1 s and speeds up; 52 pulls what is near and fires a volley of
// two at random angles, then explodes.
constexpr std::string_view kRuleRows =
    "id\tResourceId\tScale\tVelocity\tContTime\tSplitTime\tSplitCount\tSplitAngle\tSplitBulletId\tHorizCount\t"
    "HorizDist\tBehaviour\tDamageCount\tDamageInterval\tDamageFactor\n"
    "50\t3\t1\t6\t1\t0.1\t3\t25\t53\t0\t0\t0\t1\t0.3\t1\n"
    "53\t3\t1\t6\t1\t0.1\t0\t0\t0\t2\t0.3\t0\t1\t0.3\t1\n"
    "51\t3\t1\t4\t1.5\t0\t0\t0\t0\t0\t0\t60\t0\t0.2\t1\n"
    "52\t3\t1\t3\t1\t0\t0\t0\t0\t0\t0\t63\t0\t0.2\t1\n";

// Bullet row 51 names rule 60, whose binding group 1 brings in 61 as well; row 52 names 63, whose
// group 2 brings in 64 and 65. Param1 of rule 64 is 51, so bullets of row 52 shoot bullets of row
// 51, which then follow group 1.
constexpr std::string_view kRules =
    "id\tBindingGroup\tTriggerAction\tTriggerParam1\tTriggerParam2\tTriggerParam3\tTriggerParam4\tTriggerParam5\t"
    "TriggerParam6\tAction\tParam1\tParam2\tParam3\tParam4\tParam5\tParam6\n"
    "60\t1\tInterval\t0.1\t0\t\t\t\t\tHeadingToRandomEnemy\t4\t8\t0\t\t\t\n"
    "61\t1\tOnFlyDist\t1\t0.5\t0\t0\t\t\tSetVelocityRandom\t3\t7\t0\t1\t\t\n"
    "63\t2\tOnHitEnemy\t1\t0\t1\t\t\t\tAbsorbEnemy\t2\t3\t0.5\t\t\t\n"
    "64\t2\tDelay\t0.3\t\t\t\t\t\tbh_ShootBullet\t51\t2\t0\t0\t-1\t0\n"
    "65\t2\tOnFlyOver\t\t\t\t\t\t\tSelfExplosion\t\t\t\t\t\t\n";

Outcome PlayRules(uint32_t workers) {
    test::BulletBattle b(kRuleRows, kRules, true);
    b.World().SetWorkerCount(workers);
    for (int i = 0; i < 40; ++i)
        b.Monster({static_cast<float>(i % 8) * 1.1f - 3, static_cast<float>(i / 8) * 1.1f + 1, 0}, 100000);
    // Only 50, 51 and 52 are queued, 30 of each; a bullet of row 53 can come only from a split of
    // 50.
    for (int i = 0; i < 90; ++i) {
        BulletCreateBuffer r;
        r.BulletId = 50 + i % 3;
        r.ParentCreature = b.Hero;
        r.ShootPos = {static_cast<float>(i % 10) * 0.5f - 2, static_cast<float>(i / 10) * 0.4f, 0};
        const float a = 0.61f * static_cast<float>(i);
        r.Direction = {std::sin(a), std::cos(a), 0};
        r.AtkValue.Atk = 2.0f + static_cast<float>(i % 5);
        r.AtkValue.Team = ETeamId::Player;
        b.Global().BulletCreateBuffer.Add(r);
    }
    b.Frames(60);
    Outcome out;
    for (const auto& d : b.Damages)
        out.Hits.push_back(std::to_string(d.Frame) + ":" + std::to_string(d.Target.Index) + ":" +
                           std::to_string(d.Entry.SourceAtk));
    // The row id and the target's index are recorded too, so a split or a random choice of target
    // that depended on the worker count would show here.
    b.World().Query<const BulletProperties, const platform::ecs::EntityTransform>().ForEach(
        [&](Entity e, const BulletProperties& p, const platform::ecs::EntityTransform& t) {
            out.Bullets.push_back(std::to_string(e.Index) + ":" + std::to_string(p.BulletId) + ":" +
                                  std::to_string(t.Position.x) + "," + std::to_string(t.Position.y) + ":" +
                                  std::to_string(p.V1) + ":" + std::to_string(p.HeadingToTarget.Index));
        });
    return out;
}

TEST(BulletThreadsTest, SplitsAndBehaviourRulesGiveTheSameBattleOnAnyNumberOfWorkers) {
    platform::engine::LogCapture log;
    const Outcome serial = PlayRules(0);
    ASSERT_GT(serial.Hits.size(), 50u);
    // Enough bullets must still be alive after the last frame, or the comparison of the bullet
    // lists would prove little.
    ASSERT_GT(serial.Bullets.size(), 10u);
    const Outcome threaded = PlayRules(3);
    EXPECT_EQ(threaded.Hits, serial.Hits);
    EXPECT_EQ(threaded.Bullets, serial.Bullets);
}

}  // namespace
