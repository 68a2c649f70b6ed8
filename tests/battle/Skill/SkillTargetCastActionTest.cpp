/*
 * Drives one configured skill through a small simulated battle and checks what its targeting,
 * casting and end actions leave behind. A test builds a row of strings, hands it to a SkillBattle,
 * learns the skill and runs one frame, which is enough for an immediate cast to be created,
 * triggered, aimed and delivered. Results are read from the skill entity's buffers, the global
 * bullet requests or the shooter's record. End actions are checked one frame after the cast. Tests
 * that look for log messages clear the log once the battle is built, so set-up messages do not
 * count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureMuzzlePos.h"
#include "battle/Player/PlayerProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Skill/SkillBattle.h"

using namespace battle;
using app::MathHelper;
using platform::ecs::Entity;
using platform::engine::float3;
using Row = std::map<std::string, std::string>;

namespace {

// Fires once on creation; the target method and cast are the test's.
Row Once(const char* target, std::vector<std::string> params, const char* cast = "Imminently",
         std::vector<std::string> castParams = {}, const char* count = "1") {
    // CastCount is how many casts one trigger makes, so a count of 2 still leaves TriggeredCount
    // at 1.
    Row r{{"id", "3041"}, {"CastCount", count}, {"TriggerMethod", "OnCreate"}, {"TargetMethod", target},
          {"CastMethod", cast}};
    // Column names count from 1, so params[0] becomes TargetParam1. An empty list leaves the
    // columns out of the row.
    for (size_t i = 0; i < params.size(); ++i) r["TargetParam" + std::to_string(i + 1)] = params[i];
    for (size_t i = 0; i < castParams.size(); ++i) r["CastParam" + std::to_string(i + 1)] = castParams[i];
    return r;
}

// Learns 3041 and runs its first frame; the skill.
Entity Fire(test::SkillBattle& b) {
    // Monsters and components the skill must see have to be in place before this, since targeting
    // happens within the frame run here.
    b.Learn(b.Hero, 3041);
    b.Frames(1);
    return b.Skills(b.Hero, 3041)[0];
}

// Copies the entries out, so the result does not depend on what later frames do to the buffer.
std::vector<SkillEndBuffer> Delivered(test::SkillBattle& b, Entity s) {
    std::vector<SkillEndBuffer> out;
    for (const SkillEndBuffer& e : b.Buf<SkillEndBuffer>(s)) out.push_back(e);
    return out;
}

TEST(SkillTargetTest, SelfCircleMakesOnePointPerStepWithinTheRadii) {
    test::SkillBattle b({Once("SelfCircle", {"1", "3", "4"})});
    const auto ends = Delivered(b, Fire(b));
    ASSERT_EQ(ends.size(), 4u);
    // Cast last first, so the points come back in reverse.
    for (size_t i = 0; i < 4; ++i) {
        const float3 p = ends[3 - i].Pos;
        // Measuring from the world origin works because the hero stands there.
        const float r = std::sqrt(p.x * p.x + p.y * p.y);
        EXPECT_GE(r, 1);
        // The distance may equal the inner radius 1 but must stay below the outer radius 3.
        EXPECT_LT(r, 3);
        // Four points give a step of 360 / 4 = 90 degrees, so the casts sit at 0, 90, 180 and 270.
        EXPECT_NEAR(MathHelper::Forward2Angle(p), 90.0f * static_cast<float>(i), 0.01f);
        EXPECT_EQ(ends[3 - i].Entity, Entity::Null());
        EXPECT_EQ(ends[3 - i].CastIndex, static_cast<int32_t>(i));
    }
}

// A target-count buff of `add` on the hero shrinks the ring; a ring of no point makes one at angle
// 0, a ring below that makes none.
TEST(SkillTargetTest, SelfCircleBelowOnePointKeepsOnePointAtZeroDegreesOrNone) {
    // The row asks for 1 point, so the buff brings the count to 0, -1 and -4 in turn.
    for (const int add : {-1, -2, -5}) {
        // Equal radii of 2 take the randomness out of the distance, so the position can be checked
        // exactly.
        test::SkillBattle b({Once("SelfCircle", {"2", "2", "1"})});
        auto& w = b.World();
        BuffTag tag;
        tag.BuffType = app::BuffType::SkillTargetCount;
        BuffCommonData count;
        count.AddValue = static_cast<float>(add);
        const Entity buff = w.CreateEntity(tag, count, BuffProperties{});
        if (!w.HasBuffer<BuffEntities>(b.Hero)) w.AddBuffer<BuffEntities>(b.Hero);
        w.GetBuffer<BuffEntities>(b.Hero).Add({buff});
        const auto ends = Delivered(b, Fire(b));
        if (add < -1) {
            EXPECT_TRUE(ends.empty()) << add;
            continue;
        }
        ASSERT_EQ(ends.size(), 1u);
        const float3 hero = w.GetComponent<platform::ecs::EntityTransform>(b.Hero).Position;
        EXPECT_NEAR(ends[0].Pos.x, hero.x, 1e-5f);
        // Zero degrees points up the screen, along +y, which puts the single point 2 above the
        // hero.
        EXPECT_NEAR(ends[0].Pos.y, hero.y + 2, 1e-5f);
        EXPECT_EQ(ends[0].Entity, Entity::Null());
    }
}

TEST(SkillTargetTest, ScreenEdgeLinesPointsUpAlongTheRightEdge) {
    test::SkillBattle b({Once("ScreenEdge", {"3", "0", "3", "2"})});
    const Entity s = Fire(b);
    const auto bound = b.Global().ScreenBound();
    const auto ends = Delivered(b, s);
    ASSERT_EQ(ends.size(), 3u);
    // y and w bound the screen vertically and z is its right edge. With y = -5 and w = 5 the
    // middle would be 0 and the points would sit at 0, 2 and 4, going up.
    const float midY = bound.y + std::fabs(bound.w - bound.y) * 0.5f;
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(ends[2 - k].Pos.x, bound.z);
        EXPECT_FLOAT_EQ(ends[2 - k].Pos.y, midY + 2.0f * static_cast<float>(k));
    }
}

TEST(SkillTargetTest, RandomEnemyPicksEachEnemyOnceThenRepeatsTheLastSeenUnlessForbidden) {
    for (const char* noRepeat : {"0", "1"}) {
        // Three casts meet two enemies, so the third finds no unused one. That is where allowing
        // repeats ("0") and forbidding them ("1") differ.
        test::SkillBattle b({Once("RandomEnemy", {"0", "10", noRepeat}, "Imminently", {}, "3")});
        const Entity near = b.Monster({2, 0, 0});
        const Entity far = b.Monster({0, 4, 0});
        b.Frames(1);
        const auto ends = Delivered(b, Fire(b));
        ASSERT_EQ(ends.size(), std::string(noRepeat) == "1" ? 2u : 3u) << noRepeat;
        // The last two entries are the first two casts, so this holds for both lengths: no enemy
        // is picked twice while another is still free.
        EXPECT_NE(ends[ends.size() - 1].Entity, ends[ends.size() - 2].Entity);
        if (ends.size() == 3) {
            EXPECT_EQ(ends[0].Entity, far);  // the last seen in overlap order
        }
        (void)near;
    }
}

TEST(SkillTargetTest, SelfTargetsTheStartEntityAndNoneAndUnknownMethodsReportEachCast) {
    // One capture serves the three blocks, so the later two clear it or they would also see
    // messages from the blocks before them.
    platform::engine::LogCapture log;
    {
        test::SkillBattle b({Once("Self", {})});
        const auto ends = Delivered(b, Fire(b));
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].Entity, b.Hero);
    }
    {
        // Two casts from one trigger: the error comes once per cast, while the trigger is counted
        // once.
        test::SkillBattle b({Once("None", {}, "Imminently", {}, "2")});
        log.Clear();
        const Entity s = Fire(b);
        EXPECT_TRUE(Delivered(b, s).empty());
        size_t reported = 0;
        for (const std::string& t : log.Texts(platform::engine::LogLevel::Error)) reported += t == "SkillTarget沒配置, id:3041";
        EXPECT_EQ(reported, 2u);
        EXPECT_EQ(b.Props(s).TriggeredCount, 1);
    }
    {
        // An unknown method does not stop the skill from being created; Fire still finds it after
        // the frame.
        test::SkillBattle b({Once("40", {})});
        log.Clear();
        Fire(b);
        EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "配置了不存在的SkillTarget:40 skillId:3041"));
    }
}

TEST(SkillCastTest, ADelayedCastWaitsItsTimeOnTheBattleClock) {
    test::SkillBattle b({Once("Self", {}, "DelayCast", {"0.5"})});
    const Entity s = Fire(b);
    // The wait is measured from the moment the target was chosen.
    const float chosen = b.Buf<SkillTargetBuffer>(s)[0].CreateTime;
    int frames = 0;
    // The cap ends the loop if the cast never arrives; the frame count check below then fails.
    while (b.Buf<SkillEndBuffer>(s).Length() == 0 && frames < 100) {
        // As long as nothing is delivered, less than half a second may have passed, which catches
        // a cast that comes late.
        EXPECT_LT(b.Global().Time() - chosen, 0.5f);
        b.Frames(1);
        ++frames;
    }
    // A frame lasts 0.02 seconds, so 0.5 / 0.02 = 25 frames. One frame of slack absorbs rounding
    // in the summed time.
    EXPECT_NEAR(frames, 25, 1);
    EXPECT_GE(static_cast<double>(b.Global().Time() - chosen), 0.5);
}

// KeepFlight and Target are text because they go into the row unchanged; Distance and Direction
// are what the request must then carry.
struct BulletCase {
    const char* KeepFlight;
    const char* Target;
    float Distance;
    float3 Direction;
};

class SkillBulletCastTest : public ::testing::TestWithParam<BulletCase> {};

TEST_P(SkillBulletCastTest, ABulletCastAsksForOneBulletTowardTheTarget) {
    const BulletCase c = GetParam();
    test::SkillBattle b({Once(c.Target, {"9"}, "Bullet", {"3001", c.KeepFlight, "1"})});
    const Entity monster = b.Monster({6, 0, 0});
    b.Frames(1);
    const Entity s = Fire(b);
    auto requests = b.Global().BulletCreateBuffer;
    ASSERT_EQ(requests.Length(), 1);
    const BulletCreateBuffer r = requests[0];
    EXPECT_EQ(r.BulletId, 3001);
    EXPECT_FLOAT_EQ(r.ForceDistance, c.Distance);
    EXPECT_FLOAT_EQ(r.Direction.x, c.Direction.x);
    EXPECT_FLOAT_EQ(r.Direction.y, c.Direction.y);
    EXPECT_EQ(r.SkillEntity, s);
    EXPECT_TRUE(r.AllowSkillEndAction);
    EXPECT_TRUE(r.DisableSplit && r.DisableBounce);
    EXPECT_EQ(r.ParentCreature, b.Hero);
    // Followed when the target is a creature: the monster, or the hero himself for Self.
    EXPECT_EQ(r.TraceCreature, std::string(c.Target) == "NearEnemy" ? monster : b.Hero);
    // A bullet cast delivers nothing itself in this frame. Its output is the request, which
    // carries the skill entity and the permission to run end actions.
    EXPECT_TRUE(Delivered(b, s).empty());
}

// With the hero at the origin and the monster at (6, 0, 0), the distance is 6 and the direction
// (1, 0). A KeepFlight of "1" makes the forced distance 0 but leaves the direction alone. For Self
// the start and target coincide, so the direction falls back to straight up.
INSTANTIATE_TEST_SUITE_P(SkillCastTest, SkillBulletCastTest,
                         ::testing::Values(BulletCase{"0", "NearEnemy", 6, {1, 0, 0}},
                                           BulletCase{"1", "NearEnemy", 0, {1, 0, 0}},
                                           BulletCase{"0", "Self", 0, {0, 1, 0}}));

TEST(SkillTargetTest, TheFaceForwardAimLandsAShareOfTheAimedEnemysDistanceAway) {
    for (const char* d : {"1", "2"}) {
        // The first two parameters are equal, so the landing point can be checked against one
        // number: 1 lands on the enemy, 2 twice as far out.
        test::SkillBattle b({Once("SelfFaceForward", {d, d, "0", "8"})});
        b.World().AddComponent(b.Hero, CreatureForward{{0, 1, 0}, {0, 1, 0}, false});
        PlayerProperties player;
        player.AimAngle = 60;
        b.World().AddComponent(b.Hero, player);
        // The angle is taken from straight up, so x uses the sine and y the cosine: 20 degrees at
        // distance 5 is about (1.71, 4.70). That is inside an aim angle of 60 spread 30 to each
        // side.
        const float a = 20 * MathHelper::Deg2Rad;
        const float3 enemy{5 * std::sin(a), 5 * std::cos(a), 0};
        b.Monster(enemy);
        // This monster is nearer, about 4.24 against 5, so picking the nearest enemy without the
        // cone would fail the test.
        b.Monster({-3, 3, 0});  // 45 degrees off: outside the aim cone
        b.Frames(1);
        const auto ends = Delivered(b, Fire(b));
        ASSERT_EQ(ends.size(), 1u);
        const float share = std::string(d) == "1" ? 1.0f : 2.0f;
        EXPECT_NEAR(ends[0].Pos.x, enemy.x * share, 1e-4f);
        EXPECT_NEAR(ends[0].Pos.y, enemy.y * share, 1e-4f);
    }
}

struct TagCase {
    const char* Method;
    app::ESkillTrigger Trigger;
    bool Made;
};

class SkillTagTargetTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(SkillTagTargetTest, EventMethodsTakeTheTagsEntityOnlyFromTheirOwnTriggers) {
    const TagCase c = GetParam();
    test::SkillBattle b({Once(c.Method, {})});
    const Entity monster = b.Monster({1, 1, 0});
    b.Frames(1);
    const Entity s = Fire(b);
    // The creation trigger brings no tag. These frames let its run pass, so what is delivered
    // later comes from the tag alone.
    b.Frames(2);
    SkillTargetTags tag;
    tag.TriggerType = c.Trigger;
    tag.EntityValue = monster;
    // The test plays the trigger's part: the tag must be added and its buffer enabled before the
    // frame that reads them.
    b.Buf<SkillTargetTags>(s).Add(tag);
    b.World().SetBufferEnabled<SkillTargetTags>(s, true);
    b.Frames(1);
    const auto ends = Delivered(b, s);
    ASSERT_EQ(ends.size(), c.Made ? 1u : 0u);
    if (c.Made) {
        EXPECT_EQ(ends[0].Entity, monster);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SkillTargetTest, SkillTagTargetTest,
    ::testing::Values(TagCase{"KilledEnemy", app::ESkillTrigger::KillEnemy, true},
                      TagCase{"KilledEnemy", app::ESkillTrigger::KillEnemyViaBuff, true},
                      TagCase{"KilledEnemy", app::ESkillTrigger::OnHit, false},
                      TagCase{"HitMeEnemy", app::ESkillTrigger::OnHit, true},
                      TagCase{"BulletHitCreature", app::ESkillTrigger::BulletHitEnemy, true},
                      TagCase{"BulletHitCreature", app::ESkillTrigger::KillEnemy, false}));

// Acts once, from End_1, on a cast at the hero.
Row Acting(const char* action, std::vector<std::string> params) {
    Row r = Once("Self", {});
    r["End_1"] = action;
    // Parameters are named after their slot, so params[0] becomes End_1_Param1.
    for (size_t i = 0; i < params.size(); ++i) r["End_1_Param" + std::to_string(i + 1)] = params[i];
    return r;
}

TEST(SkillActionTest, ShootBulletBuildsOneEmitterFromTheMuzzle) {
    // Both rounds shoot 3 bullets. At 0.1 they go one at a time over 3 * 0.1 = 0.3 seconds; at 0
    // all three leave together and the duration is 0.
    for (const char* interval : {"0.1", "0"}) {
        test::SkillBattle b({Acting("ShootBullet", {"3001", "3", interval})});
        b.World().AddComponent(b.Hero, CreatureMuzzlePos{{0.5f, 0.25f, 0}});
        Fire(b);
        b.Frames(1);
        ASSERT_EQ(b.Shooter->Seen.size(), 1u);
        const ShootBulletBuffer& e = b.Shooter->Seen[0].second;
        const bool timed = std::string(interval) == "0.1";
        EXPECT_FLOAT_EQ(e.MaxContTime, timed ? 0.3f : 0.0f);
        EXPECT_EQ(e.IntervalShootCount, timed ? 1 : 3);
        EXPECT_FLOAT_EQ(e.MuzzlePos.x, 0.5f);
        EXPECT_FLOAT_EQ(e.MuzzleScale, 1);
        EXPECT_FLOAT_EQ(e.MuzzleAliveTime, 0.5f);
        // The target is the start itself: no direction, so up the screen.
        EXPECT_FLOAT_EQ(e.Direction.y, 1);
    }
}

TEST(SkillActionTest, ShootBulletWithoutAnIdReportsAndShootsNothing) {
    platform::engine::LogCapture log;
    test::SkillBattle b({Acting("ShootBullet", {"0", "1"})});
    log.Clear();
    Fire(b);
    b.Frames(1);
    EXPECT_TRUE(b.Shooter->Seen.empty());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error,
                             "Skill Action ShootBullet Error, bulletId <= 0, 是否未使用BulletHitEnemy配对? skillId:3041"));
}

TEST(SkillActionTest, RandomPlacementsDoNotRepeatWithinTheFrame) {
    // With two ids to choose from, two picks without a repeat must be one of each, whatever the
    // random draw gives.
    test::SkillBattle b({Acting("SummonDoodadRandom", {"3001", "3002"})});
    const Entity s = Fire(b);
    b.Frames(1);
    // Drops the placement made by the creation cast, so only the two entries added below are
    // counted.
    b.Shooter->Seen.clear();
    auto entries = b.Buf<SkillActionBuffer>(s);
    SkillActionBuffer entry;
    entry.Idx = 1;
    entries.Add(entry);
    entries.Add(entry);
    b.World().SetBufferEnabled<SkillActionBuffer>(s, true);
    b.Frames(1);
    ASSERT_EQ(b.Shooter->Seen.size(), 2u);
    EXPECT_NE(b.Shooter->Seen[0].second.BulletId, b.Shooter->Seen[1].second.BulletId);
}

TEST(SkillActionTest, AnEntryOutsideTheSixSlotsIsReportedAndTheOthersStillRun) {
    platform::engine::LogCapture log;
    test::SkillBattle b({Acting("ShootBullet", {"3001"})});
    const Entity s = Fire(b);
    b.Frames(1);
    b.Shooter->Seen.clear();
    log.Clear();
    auto entries = b.Buf<SkillActionBuffer>(s);
    SkillActionBuffer entry;
    entry.Idx = 1;
    entries.Add(entry);
    // Slots run from 1 to 6, so 7 is the first index past the end.
    entry.Idx = 7;
    entries.Add(entry);
    b.World().SetBufferEnabled<SkillActionBuffer>(s, true);
    b.Frames(1);
    EXPECT_EQ(b.Shooter->Seen.size(), 1u);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "cant find skill end config, idx:7"));
    // The buffer is switched off even though one entry failed, so no entry is left waiting for the
    // next frame.
    EXPECT_FALSE(b.On<SkillActionBuffer>(s));
}

}  // namespace
