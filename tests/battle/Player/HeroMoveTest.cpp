/*
 * Turns stick, key, wall and wind input into hero steps in a booted battle and compares the
 * resulting position, walking flag, facing and speed with worked numbers. The usual path is to
 * spawn the hero, write the joystick statics with Stick, run frames, then read EntityTransform,
 * CreatureMove and CreatureForward. The joystick and fight parameters are process-wide, and
 * ~HeroWorld puts them back, so the order of tests and table rows does not matter. Wind and Hold
 * add outside forces and blocking states between two frames, and StillStates keeps such a state
 * from ending by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffFreeze.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/InputProperties.h"
#include "battle/Player/InputSystem.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/battle/OneWall.h"
#include "tests/battle/Player/HeroWorld.h"

using namespace battle;
using battle::test::HeroWorld;
using platform::ecs::EntityTransform;
using platform::engine::float2;
using platform::engine::float3;

namespace {

// Broken stick input for the table below. A NaN that reached the position would stay there,
// because adding a later step to NaN gives NaN again.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Writes the values as given, with no normalising or clamping, so the battle code has to deal with
// overlong directions and odd percents. The next frame run picks them up. Call it while a
// HeroWorld is alive: its destructor is what resets these statics.
void Stick(EMoveJoyMode mode, float2 direction, float percent) {
    app::VirtualMoveJoystick::Mode = mode;
    app::VirtualMoveJoystick::Direction = direction;
    app::VirtualMoveJoystick::Percent = percent;
}

}  // namespace

// Calls the key mapping directly, without a world, so a failure here points at the mapping and not
// at the frame order. Opposite keys cancel, and a cancelled pair reports None with percent 0, just
// like no keys at all.
TEST(HeroInput, KeysGiveAUnitDirectionOrNone) {
    struct Case {
        bool W, A, S, D;
        EMoveJoyMode Mode;
        float2 Direction;
        float Percent;
    };
    // One over the square root of 2. Two such parts give a length of 1 (0.5 + 0.5), so W and D
    // together walk no faster than W alone.
    const float h = 0.70710677f;
    // The flags stand in the order W, A, S, D: the second row holds W and S, the third A and D,
    // and both come out as no movement.
    for (const Case c : {Case{false, false, false, false, EMoveJoyMode::None, {0, 0}, 0},
                         Case{true, false, true, false, EMoveJoyMode::None, {0, 0}, 0},
                         Case{false, true, false, true, EMoveJoyMode::None, {0, 0}, 0},
                         Case{true, false, false, false, EMoveJoyMode::Walk, {0, 1}, 1},
                         Case{false, true, false, false, EMoveJoyMode::Walk, {-1, 0}, 1},
                         Case{true, false, false, true, EMoveJoyMode::Walk, {h, h}, 1},
                         Case{false, true, true, false, EMoveJoyMode::Walk, {-h, -h}, 1}}) {
        const InputProperties in = InputSystem::FromKeys(c.W, c.A, c.S, c.D);
        EXPECT_EQ(in.MoveMode, c.Mode);
        EXPECT_NEAR(in.MoveDirection.x, c.Direction.x, 1e-6f);
        EXPECT_NEAR(in.MoveDirection.y, c.Direction.y, 1e-6f);
        // Compared exactly, since keys have no half way: the percent is 1 with a direction and 0
        // without.
        EXPECT_EQ(in.MovePercent, c.Percent);
    }
}

// The boot clock steps 0.02 s and character 1 walks 5 a second: a full step is 0.1.
TEST(HeroMove, TheStickStepsTheHeroAndSetsHisFacing) {
    // InMove and Moved are separate on purpose: a stick held at percent 0 counts as walking and
    // turns the hero, yet moves him nowhere.
    struct Case {
        EMoveJoyMode Mode;
        float2 Direction;
        float Percent;
        float3 Moved;   // after one frame
        bool InMove;
        bool LookingLeft;
    };
    for (const Case c : {
             // The direction is brought to length 1 and the percent is capped at 1. {-3, 4} has
             // length 5 and becomes (-0.6, 0.8); at half of the 0.1 step that is (-0.03, 0.04). A
             // percent of 1e30 still gives one step of 0.1. Zero, NaN and infinite values mean no
             // walk, and so does 1e-30, whose square is too small for a float and becomes 0. A
             // purely vertical direction leaves the facing to the right, as it was at birth.
             Case{EMoveJoyMode::Walk, {1, 0}, 1, {0.1f, 0, 0}, true, false},
             Case{EMoveJoyMode::Walk, {-3, 4}, 0.5f, {-0.03f, 0.04f, 0}, true, true},
             Case{EMoveJoyMode::Walk, {0, 2}, 1e30f, {0, 0.1f, 0}, true, false},
             Case{EMoveJoyMode::Walk, {-1, 0}, 0, {0, 0, 0}, true, true},
             Case{EMoveJoyMode::Walk, {0, 0}, 1, {0, 0, 0}, false, false},
             Case{EMoveJoyMode::None, {1, 0}, 1, {0, 0, 0}, false, false},
             Case{EMoveJoyMode::Walk, {Nan, 1}, 1, {0, 0, 0}, false, false},
             Case{EMoveJoyMode::Walk, {Inf, 0}, 1, {0, 0, 0}, false, false},
             Case{EMoveJoyMode::Walk, {1, 0}, Nan, {0, 0, 0}, false, false},
             Case{EMoveJoyMode::Walk, {1e-30f, 1e-30f}, 1, {0, 0, 0}, false, false},
         }) {
        // A new world for each row, as the facing and the position would otherwise carry over from
        // the row before.
        HeroWorld b;
        b.Spawn();
        ASSERT_FALSE(b.Hero.IsNull());
        auto& w = b.World();
        // Read after Spawn, whose two frames ran with the stick at rest, so the difference below
        // comes from one frame of input.
        const float3 from = w.GetComponent<EntityTransform>(b.Hero).Position;
        Stick(c.Mode, c.Direction, c.Percent);
        b.Frames(1);
        const float3 to = w.GetComponent<EntityTransform>(b.Hero).Position;
        EXPECT_NEAR(to.x - from.x, c.Moved.x, 1e-5f) << c.Direction.x << "," << c.Direction.y << " " << c.Percent;
        EXPECT_NEAR(to.y - from.y, c.Moved.y, 1e-5f) << c.Direction.x << "," << c.Direction.y << " " << c.Percent;
        EXPECT_TRUE(std::isfinite(to.x) && std::isfinite(to.y));
        EXPECT_EQ(w.GetComponent<CreatureMove>(b.Hero).InMove, c.InMove);
        EXPECT_EQ(w.GetComponent<CreatureForward>(b.Hero).LookingLeft, c.LookingLeft);
        // The speed is worked out in rows without a step too, so it does not depend on the input.
        // 5 a second times 0.02 s is the 0.1 of the table.
        EXPECT_EQ(w.GetComponent<CreatureMove>(b.Hero).MoveSpeedResult, 5);
        // The input record holds the stick as it stands.
        const auto& input = w.GetComponent<InputProperties>(w.GetSingletonEntity<GlobalInitialized>());
        // A row with a NaN direction therefore still shows Walk here, although InMove is false:
        // bad values are turned down when the hero steps, not when the input is recorded.
        EXPECT_EQ(input.MoveMode, c.Mode);
    }
}

// Starts with a walk to the left, because facing right is the state at birth and would not show
// that the facing is kept.
TEST(HeroMove, WalkingStopsWhenTheInputEndsAndKeepsTheFacing) {
    HeroWorld b;
    b.Spawn();
    auto& w = b.World();
    Stick(EMoveJoyMode::Walk, {-1, 0}, 1);
    b.Frames(3);
    EXPECT_TRUE(w.GetComponent<CreatureMove>(b.Hero).InMove);
    // Three frames of 0.1. The count is still under one unit, so it has not started again at 0.
    EXPECT_NEAR(w.GetComponent<CreatureMove>(b.Hero).MoveDistTemp, 0.3f, 1e-5f);
    Stick(EMoveJoyMode::None, {0, 0}, 0);
    // Taken after the stick is released but before the next frame, so one step too many would show
    // as a difference of 0.1.
    const float3 at = w.GetComponent<EntityTransform>(b.Hero).Position;
    b.Frames(1);
    EXPECT_FALSE(w.GetComponent<CreatureMove>(b.Hero).InMove);
    // z is draw depth, kept by its own system.
    EXPECT_EQ(w.GetComponent<EntityTransform>(b.Hero).Position.x, at.x);
    // Exact equality: a standing hero gets no step at all, not a very small one.
    EXPECT_EQ(w.GetComponent<EntityTransform>(b.Hero).Position.y, at.y);
    const auto& forward = w.GetComponent<CreatureForward>(b.Hero);
    EXPECT_TRUE(forward.LookingLeft);
    // The vector and the flag both describe the facing and have to agree: left is -x.
    EXPECT_EQ(forward.FaceForward, (float3{-1, 0, 0}));
}

// The stick and the key ask for different axes, which shows the source used: the stick would
// change x, the key changes y.
TEST(HeroMove, KeyboardModeIgnoresTheStick) {
    HeroWorld b;
    app::FightData::Params.KeyboardMode = true;
    b.Spawn();
    auto& w = b.World();
    Stick(EMoveJoyMode::Walk, {-1, 0}, 1);
    // The key stays down until it is set again, so both frames below see it: 2 x 0.1 = 0.2 upward.
    b.Keys.SetKey(platform::engine::Key::W, true);
    const float3 from = w.GetComponent<EntityTransform>(b.Hero).Position;
    b.Frames(2);
    const float3 to = w.GetComponent<EntityTransform>(b.Hero).Position;
    EXPECT_NEAR(to.x - from.x, 0, 1e-6f);
    EXPECT_NEAR(to.y - from.y, 0.2f, 1e-5f);
}

// Death differs from the blocking states tested further down: here even the speed is left alone,
// while a frozen or dashing hero has his worked out anew.
TEST(HeroMove, ADeadHeroNeitherStepsNorUpdatesHisSpeed) {
    HeroWorld b;
    b.Spawn();
    auto& w = b.World();
    w.SetComponentEnabled<InDeadTag>(b.Hero, true);
    // A value the speed rule would not produce. Had the rule run, it would read 5 after the frame.
    w.GetComponent<CreatureMove>(b.Hero).MoveSpeedResult = -1;
    Stick(EMoveJoyMode::Walk, {1, 0}, 1);
    const float3 from = w.GetComponent<EntityTransform>(b.Hero).Position;
    b.Frames(1);
    // Compares all three axes, so a dead hero keeps his z as well.
    EXPECT_EQ(w.GetComponent<EntityTransform>(b.Hero).Position, from);
    EXPECT_EQ(w.GetComponent<CreatureMove>(b.Hero).MoveSpeedResult, -1);
}

// The pause stops movement but not the reading of input, so the record holds the present stick and
// not the one from before the pause.
TEST(HeroMove, APauseHoldsTheHeroWhileTheInputRecordFollowsTheStick) {
    HeroWorld b;
    b.Spawn();
    auto& w = b.World();
    b.Global().SetInPause(true);
    Stick(EMoveJoyMode::Walk, {0, -1}, 1);
    const float3 from = w.GetComponent<EntityTransform>(b.Hero).Position;
    // Two frames, so that a step delayed by one frame would show as well.
    b.Frames(2);
    EXPECT_EQ(w.GetComponent<EntityTransform>(b.Hero).Position, from);
    const auto& input = w.GetComponent<InputProperties>(w.GetSingletonEntity<GlobalInitialized>());
    EXPECT_EQ(input.MoveMode, EMoveJoyMode::Walk);
    EXPECT_EQ(input.MoveDirection, (float2{0, -1}));
}

// A wall whose face is at x = 0.5, the hero born at the origin.
TEST(HeroMove, AWallStopsAHeadOnStepAndTurnsASlantedOneAlongIt) {
    // One unit thick and centred at x = 1, which puts the near face at 1 - 0.5 = 0.5. It is
    // declared before the hero's world and so is destroyed after it, since the world holds just a
    // pointer to the physics.
    battle::test::OneWall wall({1, 20, 1}, {1, 0, 0}, PhysicsLayers::Character);
    auto& physics = wall.Physics;

    HeroWorld b;
    b.World().SetResource(&physics);
    b.Spawn();
    auto& w = b.World();
    Stick(EMoveJoyMode::Walk, {1, 0}, 1);
    // Twelve free steps would reach 1.2, well beyond the face, so he is sure to have met the wall
    // by now.
    b.Frames(12);
    const float3 stopped = w.GetComponent<EntityTransform>(b.Hero).Position;
    // The lower bound shows that he walked up to the wall rather than being stuck at birth. The
    // upper one keeps his centre in front of the face.
    EXPECT_GT(stopped.x, 0.1f);
    EXPECT_LT(stopped.x, 0.5f);
    const float counted = w.GetComponent<CreatureMove>(b.Hero).MoveDistTemp;
    b.Frames(1);
    // Exact, because a blocked head-on step leaves him where he stands, without creeping or
    // bouncing back.
    EXPECT_EQ(w.GetComponent<EntityTransform>(b.Hero).Position, stopped);
    EXPECT_TRUE(w.GetComponent<CreatureMove>(b.Hero).InMove);
    // The blocked step still counts as walked (a full unit starts the count again at 0).
    const float after = w.GetComponent<CreatureMove>(b.Hero).MoveDistTemp;
    EXPECT_TRUE(after == 0 || std::fabs(after - counted - 0.1f) < 1e-4f) << counted << " " << after;

    // 30 degrees in radians. The direction is about (0.87, 0.5), still mostly into the wall but
    // with a part along it.
    const float r = 30 * 0.017453292f;
    Stick(EMoveJoyMode::Walk, {std::cos(r), std::sin(r)}, 1);
    b.Frames(3);
    const float3 slid = w.GetComponent<EntityTransform>(b.Hero).Position;
    EXPECT_LT(slid.x, 0.5f);
    // The sideways part alone is 0.05 a frame, so three frames give at least 0.15 along the wall
    // and the margin of 0.1 holds even if the step is not stretched to full length.
    EXPECT_GT(slid.y, stopped.y + 0.1f);
    // Takes the pointer out of the world before either object is torn down.
    b.World().SetResource<platform::physics::PhysicsWorld>(nullptr);
}

namespace {

// The creature rules that would end a dash, a freeze or a lock keep still here, so each state
// holds for as long as the test enables it.
platform::ecs::SystemBase* StillStates(platform::ecs::World& w, std::string_view name) {
    // The plain base system takes over the slot under the same name and does nothing in it. The
    // world creates and owns it.
    for (const char* slot : {"Creature_DashStart", "Creature_DashUpdate", "Creature_DashFollowLine", "Creature_Freeze",
                             "Creature_DisableMove"})
        if (name == slot) return &w.CreateSystem<platform::ecs::SystemBase>(std::string(name));
    // Null hands the slot back to HeroWorld's own replacement, which still has to fill
    // MapInitialSystem.
    return nullptr;
}

// A wind on the hero blowing toward `angle` (compass degrees) at `strength` a second.
void Wind(HeroWorld& b, float angle, float strength) {
    // Angle 0 is +y and angles grow clockwise, so 90 blows toward +x and 180 toward -y. Call it
    // after Spawn, since it needs the hero and his buff list.
    auto& w = b.World();
    const platform::ecs::Entity buff = w.CreateEntity();
    w.AddComponent(buff, BuffTag{1, app::BuffType::MissionBuff_Wind});
    w.AddComponent(buff, BuffProperties{1, 0, {}, b.Hero, 1, 0});
    BuffCommonData data;
    // The wind reads its strength from AddFactor and its angle from TempData. Swapped, they would
    // still compile, as both are floats here.
    data.AddFactor = strength;
    data.TempData = angle;
    w.AddComponent(buff, data);
    w.AddComponent(buff, BuffFreeze{});
    w.AddBuffer<BuffUpdateBuffer>(buff);
    w.SetBufferEnabled<BuffUpdateBuffer>(buff, false);
    // The buff names the hero in its properties and the hero lists the buff, so the link is set
    // from both ends.
    w.GetBuffer<BuffEntities>(b.Hero).Add(BuffEntities{buff});
}

template <class Tag>
void Hold(HeroWorld& b, Tag value) {
    // The value goes in before the tag is switched on, so the state does not begin with old
    // fields.
    b.World().SetComponent(b.Hero, value);
    b.World().SetComponentEnabled<Tag>(b.Hero, true);
}

}  // namespace

// These four states block the walk alone. Wind still pushes the hero and his speed is still worked
// out, which sets them apart from death and pause.
TEST(HeroMove, ADashingFrozenLockedOrNewbornHeroStandsButKeepsHisSpeedAndTheWind) {
    struct Case {
        const char* Name;
        // A plain function pointer is enough, as none of the lambdas captures anything.
        void (*Enter)(HeroWorld&);
    };
    // The dash gets a long total time, far more than the one frame of 0.02 s that it has to last.
    for (const Case c : {
             Case{"dashing", [](HeroWorld& b) {
                      InDashingTag d;
                      d.TotalTime = 100;
                      Hold(b, d);
                  }},
             Case{"frozen", [](HeroWorld& b) { Hold(b, InFreezeTag{}); }},
             Case{"locked", [](HeroWorld& b) { Hold(b, DisableMoveTag{}); }},
             Case{"newborn", [](HeroWorld& b) { Hold(b, InBornTag{}); }},
         }) {
        HeroWorld b(&StillStates);
        b.Spawn();
        auto& w = b.World();
        Stick(EMoveJoyMode::Walk, {-1, 0}, 1);
        b.Frames(1);
        // One free step to the left comes first. Without it InMove would be false and the facing
        // right anyway, and the checks below would say nothing about the state.
        ASSERT_TRUE(w.GetComponent<CreatureMove>(b.Hero).InMove) << c.Name;
        c.Enter(b);
        Wind(b, 180, 2);  // toward -y
        // A marker again: this time it has to be overwritten with 5.
        w.GetComponent<CreatureMove>(b.Hero).MoveSpeedResult = -1;
        const float3 from = w.GetComponent<EntityTransform>(b.Hero).Position;
        b.Frames(1);
        const float3 to = w.GetComponent<EntityTransform>(b.Hero).Position;
        EXPECT_NEAR(to.x - from.x, 0, 1e-6f) << c.Name;
        // Strength 2 times 0.02 s is 0.04 downward, while the stick, still held to the left, adds
        // nothing to x.
        EXPECT_NEAR(to.y - from.y, -2 * 0.02f, 1e-5f) << c.Name;
        EXPECT_FALSE(w.GetComponent<CreatureMove>(b.Hero).InMove) << c.Name;
        EXPECT_EQ(w.GetComponent<CreatureMove>(b.Hero).MoveSpeedResult, 5) << c.Name;
        // The facing stays where the last step left it.
        EXPECT_TRUE(w.GetComponent<CreatureForward>(b.Hero).LookingLeft) << c.Name;
    }
}

// Wind and walk are simply added: 1 x 0.02 along x and the full 0.1 along y. The sum is not cut
// back to the walking speed.
TEST(HeroMove, AWalkingHeroDriftsWithTheWind) {
    HeroWorld b;
    b.Spawn();
    auto& w = b.World();
    Wind(b, 90, 1);  // toward +x
    Stick(EMoveJoyMode::Walk, {0, 1}, 1);
    const float3 from = w.GetComponent<EntityTransform>(b.Hero).Position;
    b.Frames(1);
    const float3 to = w.GetComponent<EntityTransform>(b.Hero).Position;
    EXPECT_NEAR(to.x - from.x, 0.02f, 1e-5f);
    EXPECT_NEAR(to.y - from.y, 0.1f, 1e-5f);
}

// 0.1 a frame: each unit asked gives one trigger, the rest of a frame's step is dropped.
TEST(HeroMove, EveryUnitWalkedTellsTheSkillsOnce) {
    HeroWorld b;
    b.Spawn();
    auto& w = b.World();
    // A trigger needs somewhere to land: the skill must own a trigger buffer and stand in the
    // hero's skill list.
    const platform::ecs::Entity skill = w.CreateEntity(SkillTag{1}, SkillProperties{});
    w.AddBuffer<SkillTriggerData>(skill);
    w.GetBuffer<SkillEntities>(b.Hero).Add({skill});
    // Brought to length 1 this is 0.1 a frame. Left at its raw length of 1.41 it would pass a unit
    // every 8 frames and give 4 triggers instead of 3.
    Stick(EMoveJoyMode::Walk, {1, 1}, 1);
    int moved = 0;
    // 35 frames leave room for float rounding: whether a unit takes ten or eleven frames, three
    // fit and a fourth does not.
    for (int frame = 0; frame < 35; ++frame) {
        b.Frames(1);
        auto events = w.GetBuffer<SkillTriggerData>(skill);
        for (const SkillTriggerData& t : events) moved += t.Type == app::ESkillTrigger::OnMove1M;
        // Emptied after counting, so that a trigger is not counted again in the next frame.
        events.Clear();
    }
    EXPECT_EQ(moved, 3);
}
