/*
 * Checks how learning a skill that is already owned stacks layers on the existing entity, and how
 * binding groups, replacing groups, pause and self-teaching skills affect that. The tests build a
 * battle from table rows, queue requests with Learn and step frames. Since the factory serves one
 * request a frame, the number of frames run decides which requests have landed when the properties
 * are read. Layers then show up as extra casts in what the recording shooter has seen.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/Utility/RandomSeed.h"
#include "battle/Skill/SkillLayerAddBuffer.h"
#include "tests/battle/Skill/SkillBattle.h"

using namespace battle;
using platform::ecs::Entity;
using Row = std::map<std::string, std::string>;

namespace {

// Casts twice a second on the hero himself, one bullet per cast.
Row Twice() {
    return {{"id", "3002"}, {"CastCount", "2"}, {"TriggerMethod", "Interval"}, {"TriggerParam1", "1"},
            {"TargetMethod", "Self"}, {"CastMethod", "Imminently"}, {"End_1", "ShootBullet"},
            {"End_1_Param1", "3002"}, {"End_1_Param2", "1"}};
}
Row Bound(const char* id) { return {{"id", id}, {"BindingGroup", "30"}, {"CastCount", "1"}}; }
Row Grouped(const char* id) { return {{"id", id}, {"Group", "31"}, {"CastCount", "1"}}; }

TEST(SkillLayerTest, LearningTheSameSkillThriceGivesThreeLayersAndSixCastsATrigger) {
    test::SkillBattle b({Twice()});
    for (int i = 0; i < 3; ++i) b.Learn(b.Hero, 3002);
    b.Frames(3);  // one request a frame
    const auto skills = b.Skills(b.Hero, 3002);
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(b.Props(skills[0]).CurrLayer, 3);
    EXPECT_EQ(b.Props(skills[0]).AddedLayer, 2);  // read only once the skill is over
    // The first trigger fired in the frame that built the skill, before the other two requests
    // landed, so it gave 1 layer x 2 casts = 2 shots.
    b.Frames(2);
    EXPECT_EQ(b.Shooter->Seen.size(), 2u);  // the first trigger, at one layer
    b.Shooter->Seen.clear();
    // 55 frames at 50 a second are 1.1 s, room for one more trigger of the 1 s interval but not
    // two: 3 layers x 2 casts = 6.
    b.Frames(55);
    EXPECT_EQ(b.Shooter->Seen.size(), 6u);
}

TEST(SkillLayerTest, ABindingGroupIsBuiltAndLayeredTogether) {
    test::SkillBattle b({Bound("3011"), Bound("3012"), Bound("3013")});
    b.Learn(b.Hero, 3011);
    b.Frames(1);
    const auto all = b.Skills(b.Hero);
    ASSERT_EQ(all.size(), 3u);
    // The flag marks the members built along with the requested skill; the requested one stays
    // unmarked.
    EXPECT_FALSE(b.Props(b.Skills(b.Hero, 3011)[0]).StartInfo.IsBindSkill);
    EXPECT_TRUE(b.Props(b.Skills(b.Hero, 3012)[0]).StartInfo.IsBindSkill);
    EXPECT_TRUE(b.Props(b.Skills(b.Hero, 3013)[0]).StartInfo.IsBindSkill);
    // Asking for one bound member raises the whole group from 1 to 2 and creates no new entity.
    b.Learn(b.Hero, 3012);
    b.Frames(1);
    ASSERT_EQ(b.Skills(b.Hero).size(), 3u);
    for (const Entity s : b.Skills(b.Hero)) EXPECT_EQ(b.Props(s).CurrLayer, 2);
}

TEST(SkillLayerTest, ASkillOfTheSameGroupReplacesTheOwnedOne) {
    test::SkillBattle b({Grouped("3021"), Grouped("3022")});
    b.Learn(b.Hero, 3021);
    b.Frames(1);
    b.Learn(b.Hero, 3022);
    b.Frames(1);
    const auto all = b.Skills(b.Hero);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(b.Props(all[0]).Id, 3022);
    // The replacement starts afresh at one layer and takes over none from the skill it pushed out.
    EXPECT_EQ(b.Props(all[0]).CurrLayer, 1);
}

TEST(SkillLayerTest, WhilePausedLayersLandButNothingFires) {
    test::SkillBattle b({Twice()});
    b.Learn(b.Hero, 3002);
    b.Frames(2);
    b.Shooter->Seen.clear();
    b.Global().SetInPause(true);
    b.Learn(b.Hero, 3002);
    // 80 frames are 1.6 s, longer than the 1 s interval, so an unpaused skill would have fired
    // again.
    b.Frames(80);
    const Entity s = b.Skills(b.Hero, 3002)[0];
    EXPECT_EQ(b.Props(s).CurrLayer, 2);
    EXPECT_EQ(b.Props(s).TriggeredCount, 1);
    EXPECT_TRUE(b.Shooter->Seen.empty());
}

TEST(SkillLayerTest, TwoEntriesInOneFrameAddTwoAndLeaveTheBufferEmptyAndOff) {
    test::SkillBattle b({Bound("3011")});
    b.Learn(b.Hero, 3011);
    b.Frames(1);
    const Entity s = b.Skills(b.Hero)[0];
    auto adds = b.Buf<SkillLayerAddBuffer>(s);
    adds.Add({1});
    adds.Add({1});
    // The entries are written directly, without a request to the factory, so the buffer is
    // switched on by hand. The step that consumes them empties it and switches it off again.
    b.World().SetBufferEnabled<SkillLayerAddBuffer>(s, true);
    b.Frames(1);
    // 1 layer from learning plus two entries of 1.
    EXPECT_EQ(b.Props(s).CurrLayer, 3);
    EXPECT_EQ(b.Props(s).AddedLayer, 2);
    EXPECT_EQ(b.Buf<SkillLayerAddBuffer>(s).Length(), 0);
    EXPECT_FALSE(b.On<SkillLayerAddBuffer>(s));
}

TEST(SkillLayerTest, ASkillIsSeededFromTheFrameStepAndItsId) {
    EXPECT_EQ(app::RandomSeed::StateFromIndex(21001), 0x7E92AEF8u);
    test::SkillBattle b(std::vector<Row>{Row{{"id", "1001"}}});
    b.Learn(b.Hero, 1001);
    b.Frames(1);
    app::RandomSeed seed = b.World().GetComponent<app::RandomSeed>(b.Skills(b.Hero)[0]);
    EXPECT_EQ(seed.Value, 0x7E92AEF8u);
    EXPECT_FLOAT_EQ(seed.NextFloat(), 0.49442565f);
}

// A skill that teaches itself again at every cast re-fires at every new layer: each new layer
// passes the skill factory, which builds one request a frame, so the loop never runs within a
// frame.
TEST(SkillLayerTest, ASkillThatRelearnsItselfAtEveryCastGainsAtMostALayerAFrame) {
    const Row self{{"id", "3031"}, {"CastCount", "1"}, {"TriggerMethod", "OnCreate"}, {"TargetMethod", "Self"},
                   {"CastMethod", "Imminently"}, {"End_1", "AddSkill"}, {"End_1_Param1", "3031"}};
    test::SkillBattle b({self});
    b.Learn(b.Hero, 3031);
    int32_t last = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        b.Frames(1);
        const auto skills = b.Skills(b.Hero, 3031);
        ASSERT_EQ(skills.size(), 1u);
        const int32_t layer = b.Props(skills[0]).CurrLayer;
        EXPECT_LE(layer - last, 1) << frame;
        last = layer;
        EXPECT_LE(b.Global().CreateSkillBuffer.Length(), 1);
    }
    // Without this lower bound, a skill that fails to teach itself again would pass too.
    EXPECT_GT(last, 5);
}

}  // namespace
