/*
 * Checks which requests a skill's configured end action writes for effects, warning lines, monster
 * pause, view, sound, drops and script events. A test boots an ActionBattle with the action's name
 * and its table parameters, adjusts creatures, then hands entries aimed at an entity or a position
 * to Run. The callback given to Run copies the request queues in the middle of the frame, and the
 * assertions work on those copies afterwards. Action and parameters are fixed when the battle is
 * built, so another set of parameters needs another battle. The last tests cover the pass as a
 * whole: no owned action is reported as undefined, and results do not depend on the number of
 * workers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Game/ESkillAction.h"
#include "battle/Common/XChild.h"
#include "battle/Effect/EffectProperties.h"
#include "battle/Global/DropItemCreateBuffer.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalMonsterPauseData.h"
#include "battle/Global/PlaySoundBuffer.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Skill/ActionBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::ecs::World;
using platform::engine::float3;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using test::ActionBattle;

namespace {

// Runs a single entry and returns the effect requests as they stand right after the action pass.
// They are copied inside the callback because later systems of the same frame take the queue's
// content. Capturing the local by reference works because Run finishes the frame and drops the
// callback before it returns.
std::vector<EffectCreateBuffer> Effects(ActionBattle& b, const SkillActionBuffer& entry) {
    std::vector<EffectCreateBuffer> seen;
    b.Run({entry}, [&](World& w) { seen = ActionBattle::Queue<EffectCreateBuffer>(w); });
    return seen;
}

// The resource id is the field RemoveEffect matches on, so the rest can stay zeroed.
EffectProperties OfResource(int32_t id) {
    EffectProperties p{};
    p.ResourceId = id;
    return p;
}

// Sets the flag and the scale on the creature only; FaceForward keeps pointing right. The scale
// matters because offsets of parented effects are multiplied by it.
void LookLeft(ActionBattle& b, Entity e, float scale) {
    b.Get<CreatureForward>(e).LookingLeft = true;
    b.Get<platform::ecs::EntityTransform>(e).Scale = scale;
}

// ---- effects --------------------------------------------------------------------------------

TEST(SkillActionTest, PlayEffectSitsOnALeftLookingCreatureOrUnparentedAtItsPosition) {
    // Param3 chooses between riding on the target (0) and standing free at its position (1).
    // Parented, the offset of 0.5 and 0.25 is multiplied by the monster's scale of 2, giving 1 and
    // 0.5, and the effect is flipped with the creature. Unparented, it lands on the monster's own
    // 3 and 4, without offset or flip. Param6 of 0 still asks for scale 1.
    for (const char* p3 : {"0", "1"}) {
        ActionBattle b("PlayEffect", {"40", "1.5", p3, "1", "0", "0", "0.5", "0.25"});
        const Entity monster = b.Monster({3, 4, 0});
        LookLeft(b, monster, 2);
        const auto seen = Effects(b, ActionBattle::Entry(monster));
        ASSERT_EQ(seen.size(), 1u);
        const EffectCreateBuffer& e = seen[0];
        EXPECT_EQ(e.ResourceId, 40);
        EXPECT_EQ(e.Caster, b.Hero);
        EXPECT_FLOAT_EQ(e.DelayDestroy, 1.5f);
        EXPECT_FLOAT_EQ(e.Scale, 1);
        if (std::string(p3) == "0") {
            EXPECT_EQ(e.Parent, monster);
            EXPECT_FLOAT_EQ(e.Pos.x, 1);
            EXPECT_FLOAT_EQ(e.Pos.y, 0.5f);
            EXPECT_TRUE(e.FlipToLeft);
        } else {
            EXPECT_EQ(e.Parent, Entity::Null());
            EXPECT_FLOAT_EQ(e.Pos.x, 3);
            EXPECT_FLOAT_EQ(e.Pos.y, 4);
            EXPECT_FALSE(e.FlipToLeft);
        }
    }
}

// Param5 switches the range factor on and Param6 is the base size: 2 * (1 + 0.5) = 3.
TEST(SkillActionTest, PlayEffectScalesByTheMastersRangeOnRequest) {
    ActionBattle b("PlayEffect", {"40", "1", "1", "0", "1", "2"});
    b.Get<CreatureProperties>(b.Hero).Props.AtkRangeFactor = 0.5f;
    const auto seen = Effects(b, ActionBattle::Entry(Entity::Null(), {1, 1, 0}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].Scale, 3);
}

// The effect rides on the master although the entry has no target. Param5 decides which direction
// turns it: with 1 the entry's Forward, which points left here, and with 0 the master's own
// facing.
TEST(SkillActionTest, PlayEffectMasterFacesTheCastDirectionOnRequest) {
    for (const char* p5 : {"0", "1"}) {
        ActionBattle b("PlayEffectMaster", {"41", "2", "0", "0", p5});
        SkillActionBuffer entry = ActionBattle::Entry(Entity::Null());
        entry.Forward = {-1, 0, 0};
        const auto seen = Effects(b, entry);
        ASSERT_EQ(seen.size(), 1u);
        const bool cast = std::string(p5) == "1";
        EXPECT_EQ(seen[0].Parent, b.Hero);
        EXPECT_EQ(seen[0].FlipToLeft, cast);  // the hero itself faces +x
        EXPECT_EQ(seen[0].RotateToLeft, cast);
        EXPECT_FLOAT_EQ(seen[0].Scale, 1);
    }
}

TEST(SkillActionTest, PlayAttackEffectChoosesBySideAndAStraightAimByFacing) {
    struct Case {
        float3 At;
        bool HeroLooksLeft;
        int32_t Resource;
    };
    // Param1 is the resource for the right side and Param2 the one for the left. An aim with a
    // sideways part goes by its side whatever the hero's facing, so x = 2 gives 50 even when he
    // looks left. With x = 0 there is no side, and the facing decides between 50 and 51.
    for (const Case c : {Case{{-2, 1, 0}, false, 51}, Case{{2, 1, 0}, true, 50}, Case{{0, 3, 0}, false, 50},
                         Case{{0, 3, 0}, true, 51}}) {
        ActionBattle b("PlayAttackEffect", {"50", "51", "0.5", "6001"});
        // This turns FaceForward and leaves the LookingLeft flag as it is, the reverse of what
        // LookLeft does.
        if (c.HeroLooksLeft) b.Get<CreatureForward>(b.Hero).FaceForward = {-1, 0, 0};
        const auto seen = Effects(b, ActionBattle::Entry(Entity::Null(), c.At));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].ResourceId, c.Resource) << c.At.x << " " << c.HeroLooksLeft;
        EXPECT_FLOAT_EQ(seen[0].Scale, 3);  // twice bullet 6001's radius of 1.5
        EXPECT_FLOAT_EQ(seen[0].Pos.y, c.At.y);
        EXPECT_EQ(seen[0].Parent, Entity::Null());
    }
}

// A bullet id without a row must not cost the player the effect: the request still goes out with a
// fallback size. For PlayAttackEffect that is 2. WarningCircle falls back to its Param3 as a
// radius, so 2.5 gives a scale of 5.
TEST(SkillActionTest, EffectsSizedByAMissingBulletRowReportItAndKeepTheirOwnSize) {
    for (const char* id : {"0", "9999"}) {
        // Created anew for each id and before the battle, so an error logged for one id cannot
        // satisfy the check for the other.
        LogCapture log;
        ActionBattle attack("PlayAttackEffect", {"50", "51", "0.5", id});
        const auto seen = Effects(attack, ActionBattle::Entry(Entity::Null(), {1, 0, 0}));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FLOAT_EQ(seen[0].Scale, 2) << id;
        EXPECT_EQ(log.Contains(LogLevel::Error, "GetBulletConfig error, id:9999"), std::string(id) == "9999");
    }
    ActionBattle circle("WarningCircle", {"1", "84", "2.5", "1", "9999"});
    const auto seen = Effects(circle, ActionBattle::Entry(Entity::Null(), {4, 4, 0}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].Scale, 5);
}

TEST(SkillActionTest, EffectActionsWithoutAResourceRequestNothing) {
    for (const char* action : {"PlayEffect", "PlayEffectMaster", "WarningLine", "WarningLineHorizSplit",
                               "WarningLineSectorSplit"}) {
        // PlayEffect and PlayEffectMaster take the resource from Param1, the warning lines from
        // Param2. Setting both to 0 covers either layout.
        ActionBattle b(action, {"0", "0"});
        EXPECT_TRUE(Effects(b, ActionBattle::Entry(Entity::Null(), {1, 1, 0})).empty()) << action;
    }
}

// Children are compared by ResourceId, so both effects of 60 are queued for destruction in list
// order and the 61 between them is kept. An entry without an entity has no children to search, and
// the action logs an error instead.
TEST(SkillActionTest, RemoveEffectDestroysEveryChildOfTheResource) {
    ActionBattle b("RemoveEffect", {"60"});
    auto& w = b.World();
    const Entity monster = b.Monster({3, 0, 0});
    const Entity a = w.CreateEntity(OfResource(60));
    const Entity other = w.CreateEntity(OfResource(61));
    const Entity c = w.CreateEntity(OfResource(60));
    auto children = w.AddBuffer<XChild>(monster);
    children.Add({a});
    children.Add({other});
    children.Add({c});
    std::vector<EntityDestroyBuffer> seen;
    b.Run({ActionBattle::Entry(monster)}, [&](World& world) { seen = ActionBattle::Queue<EntityDestroyBuffer>(world); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Value, a);
    EXPECT_EQ(seen[1].Value, c);

    // Declared after the first run, so the error can only come from the entry aimed at a position.
    LogCapture log;
    b.Run({ActionBattle::Entry(Entity::Null(), {1, 1, 0})});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RemoveEffect error, 选择目标为坐标点， 目标点必须是Creature才生效"));
}

// Param1 is the length of the pause and also the lifetime of the effect on the hero, Param2 the
// effect's resource. A second cast during the pause sets Timer back to 0, so the full 3 seconds
// run again.
TEST(SkillActionTest, TheWorldStartsOrRestartsTheMonsterPauseWithItsEffect) {
    ActionBattle b("TheWorld", {"3", "70"});
    GlobalMonsterPauseData pause;
    std::vector<EffectCreateBuffer> effects;
    // Used by both runs; each call overwrites the copies, so they describe the latest cast.
    auto look = [&](World& w) {
        pause = w.GetComponent<GlobalMonsterPauseData>(w.GetSingletonEntity<GlobalInitialized>());
        effects = ActionBattle::Queue<EffectCreateBuffer>(w);
    };
    b.Run({ActionBattle::Entry(Entity::Null())}, look);
    EXPECT_TRUE(pause.InMonsterPause);
    EXPECT_TRUE(pause.PauseMonsterTag);
    EXPECT_FLOAT_EQ(pause.ContTime, 3);
    EXPECT_FLOAT_EQ(pause.Timer, 0);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].Parent, b.Hero);
    EXPECT_FLOAT_EQ(effects[0].DelayDestroy, 3);
    // Lets the timer move away from 0 first, otherwise the 0 after the second cast would not prove
    // a restart.
    b.Frames(10);
    EXPECT_GT(b.Global().GlobalMonsterPauseData->Timer, 0);
    b.Run({ActionBattle::Entry(Entity::Null())}, look);
    EXPECT_FLOAT_EQ(pause.Timer, 0);
    EXPECT_TRUE(pause.InMonsterPause);
}

// ---- lines and warnings ---------------------------------------------------------------------

TEST(SkillActionTest, DrawLineChainsDelayedSegmentsAndRecordsThemOnTheMaster) {
    // Param1 is the drawing time of a segment, Param3 the width, Param4 the number of segments and
    // Param7 their length. A target at 1, 1 with length 4 puts the first start at 1 - 4 / 2 = -1
    // on both axes. Each further segment starts where the previous one ends and waits for it, with
    // delays of 0, 0.2 and 0.4.
    ActionBattle b("DrawLine", {"0.2", "80", "0.3", "3", "10", "30", "4"});
    const auto seen = Effects(b, ActionBattle::Entry(Entity::Null(), {1, 1, 0}, {0.5f, 0, 0}));
    ASSERT_EQ(seen.size(), 3u);
    // Read after the frame, unlike the effects: the recorded lines stay on the master once the
    // effect queue has been taken.
    const auto lines = ActionBattle::On<CreatureDrawLineData>(b.World(), b.Hero);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(b.World().IsBufferEnabled<CreatureDrawLineData>(b.Hero));
    EXPECT_FLOAT_EQ(seen[0].StretchData.StartPos.x, -1);  // the target less half a length on each axis
    EXPECT_FLOAT_EQ(seen[0].StretchData.StartPos.y, -1);
    for (size_t i = 0; i < 3; ++i) {
        const EffectCreateBuffer& e = seen[i];
        EXPECT_NEAR(e.Delay, 0.2f * static_cast<float>(i), 1e-6f);
        EXPECT_TRUE(e.StretchData.Enable);
        EXPECT_FLOAT_EQ(e.StretchData.AniTime, 0.2f);
        EXPECT_FLOAT_EQ(e.StretchData.Width, 0.3f);
        EXPECT_FLOAT_EQ(e.DelayDestroy, 30);
        EXPECT_FLOAT_EQ(e.Pos.x, 0.5f);
        EXPECT_EQ(e.DestroyWithEntity, b.Hero);
        EXPECT_FLOAT_EQ(e.Scale, 0);
        const float3 d = e.StretchData.TargetPos - e.StretchData.StartPos;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 4, 1e-4f);
        // The Uid ties a recorded line to the effect that draws it, so both must carry the same
        // one in the same order.
        EXPECT_EQ(lines[i].EffectUid, e.Uid);
        EXPECT_FLOAT_EQ(lines[i].End.x, e.StretchData.TargetPos.x);
        if (i > 0) {
            EXPECT_FLOAT_EQ(e.StretchData.StartPos.x, seen[i - 1].StretchData.TargetPos.x);
        }
    }
    // Even segments head right of up, odd ones left of down: the zigzag.
    EXPECT_GT(seen[0].StretchData.TargetPos.x, seen[0].StretchData.StartPos.x);
}

// Param5 is how far the line runs past the target: a monster at y = 3 and an overshoot of 2 end it
// at 5. The end is a fixed point with no target entity, so the line does not follow the monster,
// and it is tied to the hero's life instead.
TEST(SkillActionTest, WarningLineRunsFromTheMasterPastTheTarget) {
    ActionBattle b("WarningLine", {"0.8", "81", "0.4", "1", "2"});
    const Entity monster = b.Monster({0, 3, 0});
    const auto seen = Effects(b, ActionBattle::Entry(monster));
    ASSERT_EQ(seen.size(), 1u);
    const EffectCreateBuffer& e = seen[0];
    EXPECT_FLOAT_EQ(e.StretchData.TargetPos.y, 5);
    EXPECT_EQ(e.StretchData.TargetEntity, Entity::Null());
    EXPECT_FLOAT_EQ(e.StretchData.ContTime, 0.8f);
    EXPECT_FLOAT_EQ(e.DelayDestroy, 0.8f);
    EXPECT_EQ(e.DestroyWithEntity, b.Hero);
}

// An aim on the master's own position has no direction in which to add the overshoot of 2, so the
// line ends at the target itself.
TEST(SkillActionTest, AWarningLineAimedAtTheMasterEndsOnIt) {
    ActionBattle b("WarningLine", {"0.8", "81", "0.4", "1", "2"});
    const auto seen = Effects(b, ActionBattle::Entry(Entity::Null(), {0, 0, 0}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].StretchData.TargetPos.x, 0);
    EXPECT_FLOAT_EQ(seen[0].StretchData.TargetPos.y, 0);
}

TEST(SkillActionTest, HorizontalWarningLinesSpreadAcrossTheAim) {
    // Param4 is the length, Param6 the number of lines and Param7 the gap between them. An even
    // count straddles the aim, so two lines start at 0.5 and -0.5. An odd count puts one on the
    // aim and the rest in pairs beside it, giving 0, -1 and 1. The lines stay parallel and are 6
    // long, however far away the target at y = 10 is.
    for (const char* n : {"2", "3"}) {
        ActionBattle b("WarningLineHorizSplit", {"0.5", "82", "0.2", "6", "0", n, "1"});
        const auto seen = Effects(b, ActionBattle::Entry(Entity::Null(), {0, 10, 0}));
        std::vector<float> xs;
        for (const EffectCreateBuffer& e : seen) {
            xs.push_back(e.StretchData.StartPos.x);
            EXPECT_FLOAT_EQ(e.StretchData.TargetPos.y - e.StretchData.StartPos.y, 6);
        }
        if (std::string(n) == "2") {
            // Compares whole lists, so the number and the order of the lines are checked along
            // with their positions.
            EXPECT_EQ(xs, (std::vector<float>{0.5f, -0.5f}));
        } else {
            EXPECT_EQ(xs, (std::vector<float>{0, -1, 1}));
        }
    }
}

// The first line follows the aim and the others turn away from it in pairs. Param7 is the angle
// between neighbours, not the width of the whole fan: with 90 the outer lines end 5 to either
// side, while a fan of 90 in total would put them at 45 degrees and about 3.54.
TEST(SkillActionTest, SectorWarningLinesFanFromTheStart) {
    ActionBattle b("WarningLineSectorSplit", {"0.5", "83", "0.2", "5", "0", "3", "90"});
    const auto seen = Effects(b, ActionBattle::Entry(Entity::Null(), {0, 10, 0}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0].StretchData.TargetPos.y, 5, 1e-4f);
    EXPECT_NEAR(std::fabs(seen[1].StretchData.TargetPos.x), 5, 1e-4f);
    EXPECT_NEAR(seen[1].StretchData.TargetPos.x, -seen[2].StretchData.TargetPos.x, 1e-4f);
    for (const EffectCreateBuffer& e : seen) EXPECT_FLOAT_EQ(e.StretchData.StartPos.y, 0);
}

// Unlike WarningLine, which ends on the target, the split lines need a direction to spread from.
// An aim on the master leaves none, so they point up, and a length of 6 ends at y = 6.
TEST(SkillActionTest, WarningLinesWithoutAnAimPointUpTheScreen) {
    ActionBattle b("WarningLineHorizSplit", {"0.5", "82", "0.2", "6", "0", "1", "1"});
    const auto seen = Effects(b, ActionBattle::Entry(Entity::Null(), {0, 0, 0}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].StretchData.TargetPos.y, 6);
}

// Param3 is a radius, and a parented effect inherits its parent's scale. The request therefore
// asks for the diameter divided by that scale: 2 * 3 / 2 = 3. The position is relative to the
// monster, hence x = 0, and the circle goes away with the hero who cast it.
TEST(SkillActionTest, WarningCircleOnAScaledCreatureAsksForItsOwnScale) {
    ActionBattle b("WarningCircle", {"1", "84", "3"});
    const Entity monster = b.Monster({3, 0, 0});
    b.Get<platform::ecs::EntityTransform>(monster).Scale = 2;
    const auto seen = Effects(b, ActionBattle::Entry(monster));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].Scale, 3);
    EXPECT_EQ(seen[0].Parent, monster);
    EXPECT_FLOAT_EQ(seen[0].Pos.x, 0);
    EXPECT_EQ(seen[0].DestroyWithEntity, b.Hero);

    // The bullet's radius takes the place of Param3 here: 2 * 1.5 = 3, whereas Param3 alone would
    // give 6.
    ActionBattle point("WarningCircle", {"1", "84", "3", "1", "6001"});
    const auto atPoint = Effects(point, ActionBattle::Entry(Entity::Null(), {4, 4, 0}));
    ASSERT_EQ(atPoint.size(), 1u);
    EXPECT_FLOAT_EQ(atPoint[0].Scale, 3);  // bullet 6001's radius of 1.5
    EXPECT_FLOAT_EQ(atPoint[0].Pos.x, 4);
}

// ---- sounds, views, drops, script events ----------------------------------------------------

TEST(SkillActionTest, ViewActionsWriteTheMastersViewRequests) {
    // Type is the request expected on the hero's own buffer, whatever the entry is aimed at.
    struct Case {
        const char* Action;
        std::vector<std::string> Params;
        HybridActionType Type;
    };
    for (const Case& c : {Case{"PlayAnimation", {"7"}, HybridActionType::PlayAnimation},
                          Case{"PlayAnimationIdle", {}, HybridActionType::PlayIdle},
                          Case{"PlayEffectPrefabSlot", {"90", "2", "0.5"}, HybridActionType::SlotPlayEffect},
                          Case{"ShootBulletPrefabSlot", {"6001", "3"}, HybridActionType::SlotShootBullet},
                          Case{"SetWeaponActive", {"1"}, HybridActionType::SetWeaponActive}}) {
        ActionBattle b(c.Action, c.Params);
        std::vector<HybridActionBuffer> seen;
        // The buffer is copied from the hero within the frame, before the presentation systems
        // take the requests.
        b.Run({ActionBattle::Entry(Entity::Null(), {2, 2, 0})},
              [&](World& w) { seen = ActionBattle::On<HybridActionBuffer>(w, b.Hero); });
        ASSERT_EQ(seen.size(), 1u) << c.Action;
        EXPECT_EQ(seen[0].HybridActionType, c.Type);
        // Fields are checked only for the types that use them. The slot actions differ in layout:
        // for the effect Param1 goes to AttachId and Param2 to SlotId, and the shot also passes on
        // the entry's position as its target.
        if (c.Type == HybridActionType::PlayAnimation) {
            EXPECT_EQ(seen[0].AttachId, 7);
        }
        if (c.Type == HybridActionType::SlotPlayEffect) {
            EXPECT_EQ(seen[0].AttachId, 90);
            EXPECT_EQ(seen[0].SlotId, 2);
            EXPECT_FLOAT_EQ(seen[0].FloatValue, 0.5f);
        }
        if (c.Type == HybridActionType::SlotShootBullet) {
            EXPECT_EQ(seen[0].SlotId, 3);
            EXPECT_FLOAT_EQ(seen[0].TargetPos.x, 2);
        }
        if (c.Type == HybridActionType::SetWeaponActive) {
            EXPECT_TRUE(seen[0].Value);
        }
    }
}

TEST(SkillActionTest, PlaySoundAndDropItemQueueTheirRequests) {
    ActionBattle sound("PlaySound", {"12"});
    std::vector<PlaySoundBuffer> sounds;
    sound.Run({ActionBattle::Entry(Entity::Null())}, [&](World& w) { sounds = ActionBattle::Queue<PlaySoundBuffer>(w); });
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].SoundId, 12);
    EXPECT_FALSE(sounds[0].IsLoop);

    // Param1 is the item. With Param2 at 0 the request still asks for one piece, scattered within
    // 0.5 of the entry's position.
    ActionBattle drop("DropItem", {"1003", "0"});
    std::vector<DropItemCreateBuffer> drops;
    drop.Run({ActionBattle::Entry(Entity::Null(), {3, 1, 0})},
             [&](World& w) { drops = ActionBattle::Queue<DropItemCreateBuffer>(w); });
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].DropItemId, 1003);
    EXPECT_EQ(drops[0].Count, 1);
    EXPECT_FLOAT_EQ(drops[0].RandomRange, 0.5f);
    EXPECT_FLOAT_EQ(drops[0].Pos.x, 3);
}

TEST(SkillActionTest, DropExpSplitsTheHerosNextLevelShareIntoOrbs) {
    struct Case {
        std::vector<std::string> Params;
        int32_t Orbs;
        int32_t Each;
    };
    // Param1 is the share of NeedExp, Param2 and Param3 the bounds of the orb count. Half of 100
    // split over 5 orbs gives 10 each. An upper bound of 3 below the lower bound of 5 leaves the
    // count at 5. A share of 0 or a count of 0 drops nothing, so no division by zero orbs takes
    // place.
    for (const Case& c : {Case{{"0.5", "5", "5"}, 5, 10}, Case{{"0.5", "5", "3"}, 5, 10}, Case{{"0", "5", "5"}, 0, 0},
                          Case{{"0.5", "0", "0"}, 0, 0}}) {
        ActionBattle b("DropExp", c.Params);
        // Set after the battle has booted and before Run, because the action reads it when the
        // entry is handled.
        b.Get<LocalPlayerTag>(b.Hero).NeedExp = 100;
        std::vector<DropItemCreateBuffer> drops;
        b.Run({ActionBattle::Entry(Entity::Null(), {1, 1, 0})},
              [&](World& w) { drops = ActionBattle::Queue<DropItemCreateBuffer>(w); });
        ASSERT_EQ(drops.size(), static_cast<size_t>(c.Orbs)) << c.Params[0] << c.Params[1] << c.Params[2];
        for (const DropItemCreateBuffer& d : drops) {
            EXPECT_EQ(d.DynamicParam1, c.Each);
            EXPECT_EQ(d.DropItemId, 1006);
            EXPECT_FLOAT_EQ(d.RandomRange, 2);
        }
    }
}

// The lower bound can be drawn and the upper one cannot, so 2 and 6 allow 2 to 5 orbs. The count
// is random, so eight casts in one battle are checked against the range and not against fixed
// values.
TEST(SkillActionTest, DropExpDrawsTheOrbCountWithinItsRange) {
    ActionBattle b("DropExp", {"1", "2", "6"});
    b.Get<LocalPlayerTag>(b.Hero).NeedExp = 100;
    for (int i = 0; i < 8; ++i) {
        size_t n = 0;
        b.Run({ActionBattle::Entry(Entity::Null())},
              [&](World& w) { n = ActionBattle::Queue<DropItemCreateBuffer>(w).size(); });
        EXPECT_GE(n, 2u);
        EXPECT_LT(n, 6u);
    }
}

// P1 is the text put into the skill table and Param1 the number the event must carry, so a case
// also pins down the conversion.
struct EventCase {
    const char* Action;
    const char* P1;
    UIEventToTS Type;
    double Param1;
};

// Holds no state of its own and only passes the case in; the test builds a separate battle for
// each master.
class SkillEventActionTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(SkillEventActionTest, TheHerosSkillSendsTheEventAndAServantsDoesNot) {
    const EventCase c = GetParam();
    for (const bool hero : {true, false}) {
        ActionBattle b(c.Action, {c.P1});
        const Entity servant = b.Monster({1, 0, 0});
        // Only the skill's master changes: the skill stays the same entity and still handles its
        // entry. The hero's buffer is read in both rounds, as that is where an event would show
        // up.
        if (!hero) b.World().SetComponent(b.Skill, MasterCreature{servant});
        std::vector<UIUpdateBuffer> seen;
        b.Run({ActionBattle::Entry(Entity::Null())}, [&](World& w) { seen = ActionBattle::On<UIUpdateBuffer>(w, b.Hero); });
        if (!hero) {
            EXPECT_TRUE(seen.empty()) << c.Action;
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << c.Action;
        EXPECT_EQ(seen[0].Type, c.Type);
        EXPECT_DOUBLE_EQ(seen[0].Param1, c.Param1);
        EXPECT_DOUBLE_EQ(seen[0].Param2, 0);
    }
}

// The number goes out as a whole one, so 2.7 becomes 2, and negative values such as -1 are kept.
// SmallMonsterToElite does not send its parameter, so the event carries 0 although the table says
// 3.
INSTANTIATE_TEST_SUITE_P(
    SkillActionTest, SkillEventActionTest,
    ::testing::Values(EventCase{"SmallMonsterToElite", "3", UIEventToTS::SmallMonsterToElite, 0},
                      EventCase{"TS_MaxSkillTypeCount", "2.7", UIEventToTS::TS_MaxSkillTypeCount, 2},
                      EventCase{"TS_MissionTimeRate", "-1", UIEventToTS::TS_MissionTimeRate, -1},
                      EventCase{"TS_UpgradeReselect", "1", UIEventToTS::TS_UpgradeReselect, 1},
                      EventCase{"TS_TotalReselect", "4", UIEventToTS::TS_TotalReselect, 4},
                      EventCase{"TS_UpgradeLearnSkillCount", "1", UIEventToTS::TS_UpgradeLearnSkillCount, 1}));

// ---- the pass as a whole --------------------------------------------------------------------

// Every action these families own runs without the undefined-action error, with or without a
// target, parameters or not.
TEST(SkillActionTest, NoOwnedActionIsReportedAsUndefined) {
    // The value is turned into its enum name, since the skill table names actions by text.
    for (int32_t value = 9; value <= 73; ++value) {
        if (value >= 16 && value <= 18) continue;  // the sub-skill actions
        const auto action = static_cast<app::ESkillAction>(value);
        if (value == 19 || value == 20 || value == 32 || value == 33) continue;  // bullet actions
        LogCapture log;
        ActionBattle b(std::string(EnumName(action)), {"1", "1", "1", "1", "1", "1", "1", "1"});
        const Entity monster = b.Monster({2, 1, 0});
        // Drops whatever booting and table loading have logged, so only the action pass is judged.
        log.Clear();
        b.Run({ActionBattle::Entry(monster), ActionBattle::Entry(Entity::Null(), {1, 1, 0})});
        EXPECT_FALSE(log.Contains(LogLevel::Error, "配置了不存在的SkillAction")) << value;
        // A buffer switched off shows that the pass did handle the entries; without this check, a
        // pass that never ran would also log no error.
        EXPECT_FALSE(b.World().IsBufferEnabled<SkillActionBuffer>(b.Skill)) << value;
    }
}

// The same entries give the same requests, whatever the number of workers.
TEST(SkillActionTest, RandomActionsGiveTheSameRequestsInEveryRun) {
    // Builds the whole battle anew on each call, so every run starts from the same random state.
    // The result holds the values that could differ: random line ends, effect ids handed out in
    // order, and randomly picked monsters.
    auto run = [](int32_t workers) {
        ActionBattle b("DrawLine", {"0.1", "80", "0.3", "4", "-40", "40", "2"}, {},
                       {{{"id", "6091"}, {"TriggerMethod", "Delay"}, {"TriggerParam1", "100000"},
                         {"TargetMethod", "Self"}, {"CastMethod", "Imminently"}, {"End_1", "SummonMonsterRandom"},
                         {"End_1_Param1", "820"}, {"End_1_Param2", "821"}, {"End_1_Param3", "822"}}});
        b.World().SetWorkerCount(workers);
        // The battle's constructor creates only its own skill, so the second one is requested here
        // and needs a frame to come to life.
        b.Global().CreateSkillBuffer.Add(
            CreateSkillBuffer(b.Hero, 6091, AtkValue(5, 0, 0, ETeamId::Player), b.Hero, {0, 0, 0}));
        b.Frames(1);
        std::vector<float> out;
        for (const SkillEntities& s : b.World().GetBuffer<SkillEntities>(b.Hero)) {
            auto entries = b.World().GetBuffer<SkillActionBuffer>(s.Value);
            for (int i = 0; i < 3; ++i) entries.Add(ActionBattle::Entry(Entity::Null(), {1, 2, 0}));
            b.World().SetBufferEnabled<SkillActionBuffer>(s.Value, true);
        }
        // No entries are passed because both skills already hold theirs; the call only installs
        // the callback and runs the frame.
        b.Run({}, [&](World& w) {
            for (const EffectCreateBuffer& e : ActionBattle::Queue<EffectCreateBuffer>(w)) {
                out.push_back(e.StretchData.TargetPos.x);
                out.push_back(static_cast<float>(e.Uid));
            }
            for (const SummonMonsterCreateBuffer& s : ActionBattle::Queue<SummonMonsterCreateBuffer>(w))
                out.push_back(static_cast<float>(s.MonsterId));
        });
        return out;
    };
    const auto serial = run(0);
    // Three entries of four segments with two numbers each, plus three summoned monsters, make 27.
    // Checking this first keeps two empty results from passing as equal.
    EXPECT_EQ(serial.size(), 3u * 4u * 2u + 3u);
    EXPECT_EQ(serial, run(0));
    EXPECT_EQ(serial, run(3));
}

}  // namespace
