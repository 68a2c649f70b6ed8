/*
 * Follows a weapon skill from its trigger to the bullet, frame by frame. A learned skill is built,
 * triggered, targeted and cast in one frame; its end entries turn into shooting in the next, and
 * the bullet entity appears in the frame after that. Buffers on the skill and global request
 * buffers carry the data between these steps, so each check has to sit at the frame where a buffer
 * has just been filled or drained. Further tests compare runs across worker counts, follow the
 * reload request to the hero's HUD and play a row of the content skill table.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XResource.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Hybrid/HybridController.h"
#include "battle/Hybrid/HybridEntityController.h"
#include "battle/Hybrid/HybridLinkTag.h"
#include "battle/Player/PlayerWeaponProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Skill/SkillBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;
using Row = std::map<std::string, std::string>;

namespace {

// The hero's weapon: every 0.8 s the nearest enemy within 9 gets one bullet 3001.
Row Weapon() {
    return {{"id", "3001"}, {"ClassId", "1"}, {"CastCount", "1"}, {"TriggerMethod", "Interval"},
            {"TriggerParam1", "0.8"}, {"TargetMethod", "NearEnemy"}, {"TargetParam1", "9"},
            {"CastMethod", "Imminently"}, {"End_1", "ShootBullet"}, {"End_1_Param1", "3001"},
            {"End_1_Param2", "1"}, {"End_1_Param3", "0.1"}};
}

TEST(SkillPipelineTest, TheWeaponSkillTargetsAndCastsInItsFrameShootsInTheNextAndTheBulletFollows) {
    platform::engine::LogCapture log;
    test::SkillBattle b({Weapon()});
    log.Clear();  // the fixture's load logs one missing template on purpose
    const Entity monster = b.Monster({3, 0, 0});
    // The monster gets a frame of its own first, so it is there to be found when the skill targets
    // in the very frame it is built.
    b.Frames(1);
    b.Learn(b.Hero, 3001);
    b.Frames(1);  // frame N: built, triggered, targeted and cast
    const auto skills = b.Skills(b.Hero, 3001);
    ASSERT_EQ(skills.size(), 1u);
    const Entity skill = skills[0];
    EXPECT_EQ(b.Props(skill).TriggeredCount, 1);
    // Targeting and casting happen in the same frame, so both target buffers are drained again by
    // now. What remains is one end entry, enabled and waiting for the next frame.
    EXPECT_EQ(b.Buf<SkillTargetTags>(skill).Length(), 0);
    EXPECT_EQ(b.Buf<SkillTargetBuffer>(skill).Length(), 0);
    auto ends = b.Buf<SkillEndBuffer>(skill);
    ASSERT_EQ(ends.Length(), 1);
    EXPECT_TRUE(b.On<SkillEndBuffer>(skill));
    EXPECT_EQ(ends[0].Entity, monster);
    EXPECT_FLOAT_EQ(ends[0].Pos.x, 3);
    EXPECT_EQ(ends[0].CastIndex, 0);
    EXPECT_TRUE(b.Shooter->Seen.empty());

    b.Frames(1);  // N + 1: expanded, acted, and the emitter is read by the creature group
    ASSERT_EQ(b.Shooter->Seen.size(), 1u);
    const auto& [shooter, e] = b.Shooter->Seen[0];
    EXPECT_EQ(shooter, b.Hero);
    EXPECT_EQ(e.BulletId, 3001);
    EXPECT_EQ(e.SkillEntity, skill);
    // The direction is a unit vector: the monster at (3, 0) gives (1, 0).
    EXPECT_FLOAT_EQ(e.Direction.x, 1);
    EXPECT_FLOAT_EQ(e.Direction.y, 0);
    // The row's single 0.1, End_1_Param3, turns up both as the emitter's duration and as its
    // interval.
    EXPECT_FLOAT_EQ(e.MaxContTime, 0.1f);
    EXPECT_FLOAT_EQ(e.ShootInterval, 0.1f);
    EXPECT_EQ(e.IntervalShootCount, 1);
    EXPECT_FLOAT_EQ(e.MuzzleScale, 1);
    EXPECT_FLOAT_EQ(e.MuzzleAliveTime, 0.5f);
    // The end entry became an action and that action ran within this one frame, which leaves the
    // first buffer empty and the second switched off.
    EXPECT_EQ(b.Buf<SkillEndBuffer>(skill).Length(), 0);
    EXPECT_FALSE(b.On<SkillActionBuffer>(skill));
    // The shot is still a request at this point; the bullet factory has already had its turn in
    // this frame or does not see it until the next.
    EXPECT_EQ(b.Global().BulletCreateBuffer.Length(), 1);
    EXPECT_TRUE(b.Bullets().empty());

    b.Frames(1);  // N + 2: the bullet factory builds it
    EXPECT_EQ(b.Bullets().size(), 1u);
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 0u) << ::testing::PrintToString(log.Texts(platform::engine::LogLevel::Error));
}

TEST(SkillPipelineTest, TheWeaponRoadThroughRealTimedShootingGivesTheBulletTwoFramesAfterTheCast) {
    platform::engine::LogCapture log;
    // With the second argument set, the emitter stays in the hero's own buffer and asks for
    // bullets itself, so the checks read ShootBulletBuffer instead of Shooter->Seen.
    test::SkillBattle b({Weapon()}, true);
    log.Clear();  // the fixture's load logs one missing template on purpose
    const Entity monster = b.Monster({3, 0, 0});
    b.Frames(1);
    b.Learn(b.Hero, 3001);
    b.Frames(1);  // frame N: built, triggered, targeted and cast
    const auto skills = b.Skills(b.Hero, 3001);
    ASSERT_EQ(skills.size(), 1u);
    const Entity skill = skills[0];
    ASSERT_EQ(b.Buf<SkillEndBuffer>(skill).Length(), 1);
    EXPECT_EQ(b.Buf<SkillEndBuffer>(skill)[0].Entity, monster);
    EXPECT_EQ(b.World().GetBuffer<ShootBulletBuffer>(b.Hero).Length(), 0);
    EXPECT_EQ(b.Global().BulletCreateBuffer.Length(), 0);

    b.Frames(1);  // N + 1: the emitter, and its first volley asked of the bullet factory
    auto emitters = b.World().GetBuffer<ShootBulletBuffer>(b.Hero);
    ASSERT_EQ(emitters.Length(), 1);
    EXPECT_EQ(emitters[0].BulletId, 3001);
    EXPECT_EQ(emitters[0].SkillEntity, skill);
    auto requests = b.Global().BulletCreateBuffer;
    ASSERT_EQ(requests.Length(), 1);
    EXPECT_EQ(requests[0].BulletId, 3001);
    EXPECT_EQ(requests[0].ParentCreature, b.Hero);
    EXPECT_EQ(requests[0].SkillEntity, skill);
    EXPECT_FLOAT_EQ(requests[0].Direction.x, 1);
    EXPECT_FLOAT_EQ(requests[0].Direction.y, 0);
    EXPECT_TRUE(b.Bullets().empty());

    b.Frames(1);  // N + 2: the bullet factory builds it
    ASSERT_EQ(b.Bullets().size(), 1u);
    EXPECT_EQ(b.World().GetComponent<BulletProperties>(b.Bullets()[0]).BulletId, 3001);
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 0u)
        << ::testing::PrintToString(log.Texts(platform::engine::LogLevel::Error));
}

// What the pipeline hands the shooter over two seconds with two monsters about.
std::vector<std::tuple<int, uint32_t, float, float>> Shots(int workers) {
    test::SkillBattle b({Weapon()});
    b.World().SetWorkerCount(workers);
    // Measured from the origin, the monsters are about 4.1 and 3.6 away, both inside the range of
    // 9. The skill therefore has a real choice, and an unstable pick would show in the recorded
    // direction.
    b.Monster({4, 1, 0});
    b.Monster({-2, -3, 0});
    b.Frames(1);
    b.Learn(b.Hero, 3001);
    std::vector<std::tuple<int, uint32_t, float, float>> trace;
    for (int f = 0; f < 100; ++f) {
        b.Frames(1);
        for (const auto& [who, e] : b.Shooter->Seen) trace.emplace_back(f, who.Index, e.Direction.x, e.Direction.y);
        // Clearing after each frame ties a shot to the frame it was made in; otherwise later
        // frames would record it again.
        b.Shooter->Seen.clear();
    }
    return trace;
}

TEST(SkillPipelineTest, TwoRunsShootAlikeWhateverTheWorkers) {
    const auto serial = Shots(0);
    EXPECT_EQ(serial.size(), 3u);  // at 0, 0.8 and 1.6 s
    // The traces hold floats and are compared exactly, so a difference in frame, shooter or
    // direction fails, however small.
    EXPECT_EQ(serial, Shots(0));
    EXPECT_EQ(serial, Shots(3));
}

// One reload case: the skill ids in the hero's normal and ultimate slots, and the action and value
// that the display should be asked for.
struct ReloadCase {
    int32_t Normal;
    int32_t Ultimate;
    HybridActionType Shown;
    float Value;
};

class ReloadTest : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(ReloadTest, EachPeriodStartsWithTheReloadViewOfTheWeaponSlot) {
    const ReloadCase c = GetParam();
    test::SkillBattle b({Weapon()});
    b.World().AddComponent(b.Hero, PlayerWeaponProperties{1, c.Normal, c.Ultimate});
    // The hero has no view in this battle, so the request buffer is added by hand. Without it
    // nothing is recorded, as AHeroWithoutAViewShowsNoReload checks.
    b.World().AddBuffer<HybridActionBuffer>(b.Hero);
    b.Monster({3, 0, 0});
    b.Frames(1);
    b.Learn(b.Hero, 3001);
    std::vector<HybridActionBuffer> seen;
    for (int f = 0; f < 100; ++f) {
        b.Frames(1);
        auto actions = b.World().GetBuffer<HybridActionBuffer>(b.Hero);
        for (const HybridActionBuffer& a : actions) seen.push_back(a);
        // Entries are copied out before the buffer is cleared, so a request counts once. The three
        // seen below match the periods that begin within 2 s: at 0, 0.8 and 1.6 s.
        actions.Clear();
    }
    ASSERT_EQ(seen.size(), 3u);
    for (const HybridActionBuffer& a : seen) {
        EXPECT_EQ(a.HybridActionType, c.Shown);
        EXPECT_FLOAT_EQ(a.FloatValue, c.Value);
    }
}

// Weapon skill 3001 in the normal slot asks for a reload view lasting the row's 0.8 s interval; in
// the ultimate slot it asks to hide the view and passes 0.
INSTANTIATE_TEST_SUITE_P(SkillPipelineTest, ReloadTest,
                         ::testing::Values(ReloadCase{3001, 0, HybridActionType::ShowReload, 0.8f},
                                           ReloadCase{0, 3001, HybridActionType::HideReload, 0}));

// The trigger's request goes all the way to the hero's display: a bound view with the demo HUD.
TEST(SkillPipelineTest, TheReloadRequestReachesTheHerosDisplay) {
    test::SkillBattle b({Weapon()});
    b.W.Engine.Templates().LoadDescriptionFile(std::string(GAME_FIXTURES_DIR) + "/battle/views/Hud.json");
    b.W.Engine.Templates().LoadDescriptionFile(std::string(GAME_CONTENT_DIR) + "/Templates/UIBattle.json");
    app::XResource::Init(b.W.Engine);
    // The templates and this resource row are loaded before any frame runs, because the view is
    // built from them. The id 20 here is the 20 that the hero's HybridLinkTag names below.
    app::TableDatabase::SetHotTableText("Resource", "id\tResource\tScale\tFrameRate\tLoop\tZOffset\tAlpha\n"
                                                    "20\tTests/Hero.prefab\t1\t0\tfalse\t0\t1\n");
    auto& w = b.World();
    w.AddComponent(b.Hero, PlayerWeaponProperties{1, 3001, 0});
    w.AddComponent(b.Hero, platform::ecs::WorldMatrix{});
    w.AddComponent(b.Hero, HybridLinkTag{20, HybridType::Player, 1, 1, false, 1, false, Entity::Null()});
    b.Monster({3, 0, 0});
    b.Frames(2);
    const auto* view = w.TryGetComponent<HybridEntityController>(b.Hero);
    ASSERT_NE(view, nullptr);
    PlayerHud* hud = view->Value->Hud();
    ASSERT_NE(hud, nullptr);
    // The bar is hidden before the skill is learned, so finding it active later shows that the
    // trigger's request arrived.
    EXPECT_FALSE(hud->ReloadBar->ActiveSelf());
    b.Learn(b.Hero, 3001);
    b.Frames(3);
    EXPECT_TRUE(hud->ReloadBar->ActiveSelf());
    const float early = hud->ReloadProgress->FillAmount;
    // 10 frames are 0.2 s, a quarter of the 0.8 s cool-down, so the bar is still filling when it
    // is read again.
    b.Frames(10);
    EXPECT_GT(hud->ReloadProgress->FillAmount, early) << "filled with the 0.8 s cool-down";
}

TEST(SkillPipelineTest, AHeroWithoutAViewShowsNoReload) {
    test::SkillBattle b({Weapon()});
    b.World().AddComponent(b.Hero, PlayerWeaponProperties{1, 3001, 0});
    b.Monster({3, 0, 0});
    b.Frames(1);
    b.Learn(b.Hero, 3001);
    b.Frames(3);
    // The trigger does not create the buffer itself: with nowhere to put the reload request it
    // goes on, and the shot is still made.
    EXPECT_FALSE(b.World().HasBuffer<HybridActionBuffer>(b.Hero));
    EXPECT_EQ(b.Shooter->Seen.size(), 1u);
}

std::string ContentTable(const char* name) {
    // Binary mode keeps the line endings as they are stored. A file that cannot be opened yields
    // an empty string, not an error.
    std::ifstream in(std::string(GAME_CONTENT_DIR) + "/Tables/" + name + ".tab", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Repeats the first test's timing with row 1001 of the content table, so a change to that row's
// trigger, range or end action can fail here. From the origin the monster is about 2.8 away.
TEST(SkillPipelineTest, TheDemoHerosWeaponRowPlaysTheSameRoad) {
    test::SkillBattle b(ContentTable("Skill"));
    const Entity monster = b.Monster({2, 2, 0});
    b.Frames(1);
    b.Learn(b.Hero, 1001);
    b.Frames(1);
    const auto skills = b.Skills(b.Hero, 1001);
    ASSERT_EQ(skills.size(), 1u);
    auto ends = b.Buf<SkillEndBuffer>(skills[0]);
    ASSERT_EQ(ends.Length(), 1);
    EXPECT_EQ(ends[0].Entity, monster);
    b.Frames(1);
    ASSERT_EQ(b.Shooter->Seen.size(), 1u);
    EXPECT_EQ(b.Shooter->Seen[0].second.BulletId, 1001);
    EXPECT_EQ(b.Global().BulletCreateBuffer.Length(), 1);
}

}  // namespace
