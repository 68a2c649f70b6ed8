/*
 * Drives buffs through a running battle, from a queued request to the removal of the buff entity,
 * and checks what each stage leaves behind. A test queues requests by row id or sends update
 * events straight to a buff, advances whole frames, then reads the buff's components, the victim,
 * or the landing and freeze records of the battle. Timing within and between frames is part of
 * what is checked: a Remove sent before a frame is handled in that frame, while one raised by a
 * time-out waits for the next. Entity handles are taken while the buff lives, so that its end can
 * be checked with Exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/Buff/BuffAttachElement.h"
#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffGenerateCollisionDamage.h"
#include "battle/Buff/BuffTransfusion.h"
#include "battle/Creature/CreatureFps.h"
#include "battle/Creature/Creature_Freeze.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Effect/EffectProperties.h"
#include "battle/rules/BuffHelper.h"
#include "platform/engine/EngineLog.h"
#include "platform/physics/BodyComponents.h"
#include "tests/battle/Buff/BuffBattle.h"

using namespace battle;
using app::BuffType;
using platform::ecs::Entity;

namespace {

using test::BuffBattle;

TEST(BuffLifeCycleTest, ARequestLandsStacksToItsLimitTimesOutAndIsPruned) {
    platform::engine::LogCapture log;
    BuffBattle b;
    b.Queue(101);  // crit, 2 s, three layers
    b.Frames(1);
    const Entity crit = b.BuffOf(101);
    ASSERT_FALSE(crit.IsNull());
    EXPECT_TRUE(b.On<BuffCommonData>(crit));
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(b.Victim, BuffType::Crit, 0, 0, 0, false, b.Rules()), 0.1f);
    const auto landed = b.LandingsSeenBy(b.Attacker, b.Last());
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(landed[0].Entity, b.Victim);
    EXPECT_EQ(landed[0].IntValue1, static_cast<int32_t>(BuffType::Crit));
    // The row's 2 s arrive as 2.1 on the component, and the time-out below is measured against
    // 2.1.
    EXPECT_FLOAT_EQ(b.Part<BuffTimeProperty>(crit).ContTime, 2.1f);

    // Keeps the time of the latest overlap after the loop, since the lifetime counts from there
    // and not from the first landing.
    float start = 0;
    // Three more requests on top of the landed layer: 1 becomes 2, then 3, and the last one stays
    // at 3 because the row allows three.
    for (int32_t layer : {2, 3, 3}) {
        b.Queue(101);
        b.Frames(1);
        start = b.Now();
        EXPECT_EQ(b.Part<BuffProperties>(crit).Layer, layer);
        EXPECT_EQ(b.Part<BuffTimeProperty>(crit).StartTime, start);  // restarted, also at the limit
        EXPECT_EQ(b.LandingsSeenBy(b.Attacker, b.Last()).size(), 1u);
    }
    // Three layers of 0.1 each; the request made at the limit added nothing.
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(b.Victim, BuffType::Crit, 0, 0, 0, false, b.Rules()), 0.3f);
    EXPECT_FLOAT_EQ(b.Part<BuffTimeProperty>(crit).ContTime, 2.1f);

    // The time-out falls on the first frame whose elapsed time exceeds the lifetime.
    float before = b.Now();
    // A lifetime of zero marks a buff that has timed out, so the loop stops on exactly that frame.
    // The guard keeps a buff that never ends from hanging the test, and the assertion after the
    // loop then fails.
    for (int guard = 0; guard < 500 && b.Part<BuffTimeProperty>(crit).ContTime > 0; ++guard) {
        before = b.Now();
        b.Frames(1);
    }
    ASSERT_EQ(b.Part<BuffTimeProperty>(crit).ContTime, 0.0f);
    // Together these two lines pin the time-out to one frame: the elapsed time is past 2.1 now and
    // was not yet past it one frame earlier.
    EXPECT_GT(b.Now() - start, 2.1f);
    EXPECT_LE(before - start, 2.1f);
    EXPECT_TRUE(b.On<BuffCommonData>(crit));  // the Remove waits for the next frame

    b.Frames(1);  // handled and destroyed at the end of the frame
    EXPECT_FALSE(b.World().Exists(crit));
    // The victim's list still names the destroyed entity for one frame, and the factor query has
    // to cope with that stale entry.
    EXPECT_EQ(b.Listed(b.Victim), 1);
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(b.Victim, BuffType::Crit, 0, 0, 0, false, b.Rules()), 0.0f);
    b.Frames(1);
    EXPECT_EQ(b.Listed(b.Victim), 0);
}

TEST(BuffLifeCycleTest, ABuffOfTheSameGroupReplacesTheOldOneInOneFrame) {
    platform::engine::LogCapture log;
    BuffBattle b;
    b.Queue(102);
    b.Frames(1);
    const Entity slow = b.BuffOf(102);
    b.Queue(103);
    b.Frames(1);
    // One frame both destroys the old buff and lands the new one, so the victim is not left
    // without either in between.
    EXPECT_FALSE(b.World().Exists(slow));
    const Entity deeper = b.BuffOf(103);
    ASSERT_FALSE(deeper.IsNull());
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(b.Victim, BuffType::MoveSpeed, 0, 0, 0, false, b.Rules()), -0.5f);
}

TEST(BuffLifeCycleTest, TwoRemovesInOneWalkDestroyOnceAndLeaveTheFreezeOnce) {
    platform::engine::LogCapture log;
    BuffBattle b;
    b.Queue(104);
    b.Frames(1);
    const Entity freeze = b.BuffOf(104);
    // Both events are in the buffer before the frame runs, so the same walk meets them one after
    // the other.
    b.Send(freeze, EBuffUpdate::Remove);
    b.Send(freeze, EBuffUpdate::Remove);
    b.Frames(3);
    EXPECT_FALSE(b.World().Exists(freeze));
    int leaves = 0;
    // Counts the records that are not entries, which are the leaves.
    for (const auto& f : b.Freezes) leaves += f.Enter ? 0 : 1;
    EXPECT_EQ(leaves, 1);  // the second finds the master's state raised already
    EXPECT_EQ(b.Listed(b.Victim), 0);
}

TEST(BuffLifeCycleTest, FreezeKindsEnterOnceWithTheFirstKindAndLeaveWithTheLast) {
    platform::engine::LogCapture log;
    BuffBattle b;
    // Requests for one victim land one a frame, newest first. The order of these two lines
    // therefore makes the stun the kind that enters the freeze.
    b.Queue(104);  // freeze, 1 s: served second
    b.Queue(105);  // stun, 2 s: the newer, served first
    b.Frames(1);
    // Index of the frame just run, for comparison with the frame noted in the freeze record.
    const size_t added = b.Log.size() - 1;
    ASSERT_EQ(b.Freezes.size(), 1u);
    EXPECT_TRUE(b.Freezes[0].Enter);
    EXPECT_EQ(b.Freezes[0].Kind, EFreezeType::Stun);
    EXPECT_EQ(b.Freezes[0].Frame, added);  // in the frame of its Add
    b.Frames(1);
    EXPECT_FALSE(b.BuffOf(104).IsNull());
    // The second kind has landed by now, but the victim was already frozen, so no further entry is
    // recorded.
    EXPECT_EQ(b.Freezes.size(), 1u);

    const Entity stun = b.BuffOf(105);
    const Entity freeze = b.BuffOf(104);
    // The freeze lands a frame after the stun but lasts 1 s against 2 s, so it still ends first.
    for (int guard = 0; guard < 300 && b.World().Exists(freeze); ++guard) b.Frames(1);
    EXPECT_EQ(b.Freezes.size(), 1u);  // the stun still holds
    for (int guard = 0; guard < 300 && b.World().Exists(stun); ++guard) b.Frames(1);
    ASSERT_EQ(b.Freezes.size(), 2u);
    EXPECT_FALSE(b.Freezes[1].Enter);
    EXPECT_EQ(b.Freezes[1].Frame, b.Log.size() - 1);  // in the frame of the last Remove
}

// The real freeze consumer: the victim's body and animation, read after each frame.
struct Frozen {
    bool In = false;
    EFreezeType Kind = EFreezeType::Freeze;
    float InverseMass = 0;
    bool AnimationStopped = false;
};
// Needs a BodyMass on the victim, which the tests add themselves. The kind is read whether or not
// the tag is enabled, so it tells something about the present only while In is true.
Frozen FrozenState(BuffBattle& b) {
    auto& w = b.World();
    Frozen f;
    f.In = w.IsComponentEnabled<InFreezeTag>(b.Victim);
    f.Kind = w.GetComponent<InFreezeTag>(b.Victim).Type;
    f.InverseMass = w.GetComponent<platform::physics::BodyMass>(b.Victim).InverseMass;
    f.AnimationStopped = w.GetComponent<CreatureFps>(b.Victim).FpsFactorZero;
    return f;
}

TEST(BuffLifeCycleTest, AFreezeBuffFreezesItsMasterInTheFrameOfItsAddAndFreesItAtItsRemoval) {
    platform::engine::LogCapture log;
    BuffBattle b(true);
    // The inverse mass of 1 is the value the freeze has to put back at the end.
    b.World().AddComponent(b.Victim, platform::physics::BodyMass{1, {}});
    b.Queue(104);  // freeze, 1 s
    b.Frames(1);
    const Entity freeze = b.BuffOf(104);
    ASSERT_FALSE(freeze.IsNull());
    Frozen f = FrozenState(b);
    EXPECT_TRUE(f.In);
    EXPECT_EQ(f.Kind, EFreezeType::Freeze);
    EXPECT_FLOAT_EQ(f.InverseMass, Creature_Freeze::FrozenInverseMass);
    EXPECT_TRUE(f.AnimationStopped);
    // The state is checked before every step, so the victim must stay frozen up to the very frame
    // that destroys the buff.
    for (int guard = 0; guard < 300 && b.World().Exists(freeze); ++guard) {
        EXPECT_TRUE(FrozenState(b).In);
        b.Frames(1);
    }
    ASSERT_FALSE(b.World().Exists(freeze));
    f = FrozenState(b);  // the frame of its Remove
    EXPECT_FALSE(f.In);
    EXPECT_FLOAT_EQ(f.InverseMass, 1);
    EXPECT_FALSE(f.AnimationStopped);
}

TEST(BuffLifeCycleTest, AFreezeAndAStunEnterTheRealFreezeOnceAndLeaveItWithTheLastRemoval) {
    platform::engine::LogCapture log;
    BuffBattle b(true);
    b.World().AddComponent(b.Victim, platform::physics::BodyMass{1, {}});
    b.Queue(105);  // stun, 2 s: served second
    b.Queue(104);  // freeze, 1 s: the newer, served first
    // Two frames, because the two requests land one after the other.
    b.Frames(2);
    const Entity freeze = b.BuffOf(104);
    const Entity stun = b.BuffOf(105);
    ASSERT_FALSE(freeze.IsNull());
    ASSERT_FALSE(stun.IsNull());
    // A second entry would have kept the frozen mass as the one to restore.
    Frozen f = FrozenState(b);
    EXPECT_TRUE(f.In);
    // The stun landed later and does not overwrite the kind that entered first.
    EXPECT_EQ(f.Kind, EFreezeType::Freeze);
    EXPECT_FLOAT_EQ(f.InverseMass, Creature_Freeze::FrozenInverseMass);
    for (int guard = 0; guard < 300 && b.World().Exists(freeze); ++guard) b.Frames(1);
    ASSERT_TRUE(b.World().Exists(stun));
    EXPECT_TRUE(FrozenState(b).In);  // the stun still holds
    for (int guard = 0; guard < 300 && b.World().Exists(stun); ++guard) {
        EXPECT_TRUE(FrozenState(b).In);
        b.Frames(1);
    }
    f = FrozenState(b);
    EXPECT_FALSE(f.In);
    EXPECT_FLOAT_EQ(f.InverseMass, 1);
    EXPECT_FALSE(f.AnimationStopped);
}

TEST(BuffLifeCycleTest, StackingSumsLayerByLayerWithoutALimit) {
    platform::engine::LogCapture log;
    BuffBattle b;
    // The two requests of a round share a victim and need a frame each, hence two frames per
    // round. Three rounds give three layers: 3 x 0.1 for the transfusion and 3 x 0.2 for the
    // debuff.
    for (int i = 0; i < 3; ++i) {
        b.Queue(106);  // transfusion 0.1
        b.Queue(b.Victim, 107, b.Attacker);  // debuff damage 0.2 for fire
        b.Frames(2);
    }
    const Entity t = b.BuffOf(106);
    EXPECT_EQ(b.Part<BuffProperties>(t).Layer, 3);
    EXPECT_FLOAT_EQ(b.Part<BuffTransfusion>(t).Factor, 0.3f);
    EXPECT_EQ(b.Part<BuffTransfusion>(t).Attacker, b.Attacker);
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(b.Victim, BuffType::DebuffDamage, 1, 0, 0, false, b.Rules()), 0.6f);
    // The same buff asked about another element than the one in its row contributes nothing.
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(b.Victim, BuffType::DebuffDamage, 4, 0, 0, false, b.Rules()), 0.0f);
}

TEST(BuffLifeCycleTest, AFireOverlapKeepsItsRhythmAndGrowsItsDamageToTheLimit) {
    platform::engine::LogCapture log;
    BuffBattle b;
    b.Queue(108);
    b.Frames(1);
    const Entity fire = b.BuffOf(108);
    ASSERT_TRUE(b.On<BuffDotDamage>(fire));
    BuffDotDamage& d = b.Part<BuffDotDamage>(fire);
    EXPECT_FLOAT_EQ(d.Interval, 0.5f);
    EXPECT_FLOAT_EQ(d.DamageFactor, 0.5f);
    EXPECT_EQ(d.Attacker, b.Attacker);
    EXPECT_EQ(d.BuffType, BuffType::Fire);
    // A recognisable value in the middle of the interval: an overlap that restarted the rhythm
    // would overwrite it, and the check after the loop would no longer find 0.25.
    d.Timer = 0.25f;
    // Every overlap adds the row's 0.5 to the damage factor, 0.5 to 1.0 to 1.5, and the last one
    // finds the limit reached.
    for (float want : {1.0f, 1.5f, 1.5f}) {
        b.Queue(108);
        b.Frames(1);
        EXPECT_FLOAT_EQ(b.Part<BuffDotDamage>(fire).DamageFactor, want);
    }
    EXPECT_FLOAT_EQ(b.Part<BuffDotDamage>(fire).Timer, 0.25f);
    EXPECT_FLOAT_EQ(b.Part<BuffDotDamage>(fire).Interval, 0.5f);
    b.Send(fire, EBuffUpdate::Remove);
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(fire));
}

TEST(BuffLifeCycleTest, ContactDamageFromABuffStaysOnAfterTheBuffEnds) {
    platform::engine::LogCapture log;
    BuffBattle b;
    // The victim has contact damage of its own, switched off and with a sound id of 3. That shows
    // whether the buff merely enables the component or replaces its values.
    b.World().AddComponent(b.Victim, CollisionDamage{app::EDamageCalc::RoleDamage, 1, 1, 1, 3});
    b.World().SetComponentEnabled<CollisionDamage>(b.Victim, false);
    b.Queue(109);
    b.Frames(1);
    const Entity buff = b.BuffOf(109);
    ASSERT_TRUE(b.On<BuffGenerateCollisionDamage>(buff));
    const auto& c = b.Part<BuffGenerateCollisionDamage>(buff);
    EXPECT_FLOAT_EQ(c.Factor, 1.5f);
    EXPECT_FLOAT_EQ(c.Interval, 0.5f);
    EXPECT_FLOAT_EQ(c.Range, 2.0f);
    EXPECT_TRUE(b.World().IsComponentEnabled<CollisionDamage>(b.Victim));
    EXPECT_EQ(b.World().GetComponent<CollisionDamage>(b.Victim).SoundId, 3);  // its own values stay
    // Two Removes in one walk, so that a repeated removal is covered as well; neither may switch
    // the victim's contact damage off.
    b.Send(buff, EBuffUpdate::Remove);
    b.Send(buff, EBuffUpdate::Remove);
    b.Frames(1);
    EXPECT_TRUE(b.World().IsComponentEnabled<CollisionDamage>(b.Victim));
}

TEST(BuffLifeCycleTest, ALandingBringsTheAttachedBuffOfItsTypeOnly) {
    platform::engine::LogCapture log;
    BuffBattle b;
    b.Queue(110);  // fire landings bring crit
    b.Frames(2);
    // Landing the carrier itself requests nothing, because its own type is not the fire it reacts
    // to.
    EXPECT_EQ(b.Global().CreateBuffData.Length(), 0);
    b.Queue(108);
    b.Frames(1);
    auto queue = b.Global().CreateBuffData;
    // The attached buff is requested during the fire's landing and still waits at the end of that
    // frame, so it lands in a later one.
    ASSERT_EQ(queue.Length(), 1);
    EXPECT_EQ(queue[0].BuffId, 101);
    EXPECT_EQ(queue[0].Attacker, b.Attacker);
    EXPECT_EQ(queue[0].From, EBuffFrom::None);
    // More frames than the crit needs, so that a second request set off by its own landing would
    // show as another layer.
    b.Frames(3);
    EXPECT_FALSE(b.BuffOf(101).IsNull());
    EXPECT_EQ(b.Part<BuffProperties>(b.BuffOf(101)).Layer, 1);  // the crit's landing brings nothing
    EXPECT_EQ(b.Global().CreateBuffData.Length(), 0);
}

// The filter of 111 accepts any landing, including that of the 112 it brings. Each landing of 112
// therefore requests the next one, and the loop goes on without further input.
TEST(BuffLifeCycleTest, AnAttachedBuffWithAnOpenFilterFeedsItselfEveryFrame) {
    platform::engine::LogCapture log;
    BuffBattle b;
    b.Queue(111);
    b.Frames(1);
    b.Queue(106);  // any landing starts it
    b.Frames(3);
    const Entity fed = b.BuffOf(112);
    ASSERT_FALSE(fed.IsNull());
    const int32_t layer = b.Part<BuffProperties>(fed).Layer;
    // Competes with the self-feeding buff for the same victim, and its request must be neither
    // served nor dropped.
    b.QueueFromHit(b.Victim, 101, b.Attacker);
    b.Frames(3);
    EXPECT_EQ(b.Part<BuffProperties>(fed).Layer, layer + 3);  // one overlap a frame
    EXPECT_TRUE(b.BuffOf(101).IsNull());  // the hit's request keeps waiting for the master's slot
    int waiting = 0;
    for (const CreateBuffData& r : b.Global().CreateBuffData) waiting += r.BuffId == 101 ? 1 : 0;
    EXPECT_EQ(waiting, 1);
}

TEST(BuffLifeCycleTest, EventsOfAPauseWaitAndAnEarlyOverlapStacksNothing) {
    platform::engine::LogCapture log;
    BuffBattle b;
    // Requests are still turned into buffs during a pause; it is the handling of their update
    // events that stops.
    b.Global().SetInPause(true);
    b.Queue(112);
    b.Frames(1);
    b.Queue(112);
    b.Frames(1);
    const Entity buff = b.BuffOf(112);
    // The Add of the first request and the overlap of the second, both still unhandled.
    EXPECT_EQ(b.World().GetBuffer<BuffUpdateBuffer>(buff).Length(), 2);
    b.Global().SetInPause(false);
    b.Frames(1);
    // The layer count rises to 2 while the factor stays at the 0.1 of one layer, because the
    // overlap was walked before the Add had set a value to stack on.
    EXPECT_EQ(b.Part<BuffProperties>(buff).Layer, 2);
    EXPECT_FLOAT_EQ(b.Part<BuffCommonData>(buff).AddFactor, 0.1f);  // the overlap came first
    EXPECT_FALSE(b.World().IsBufferEnabled<BuffUpdateBuffer>(buff));
}

TEST(BuffLifeCycleTest, OwnPartsOfElementAndWindTypes) {
    platform::engine::LogCapture log;
    BuffBattle b;
    b.Queue(114);
    b.Frames(1);
    const auto& e = b.Part<BuffAttachElement>(b.BuffOf(114));
    EXPECT_FLOAT_EQ(e.Prob, 1.0f);
    EXPECT_EQ(e.Value1, 3);
    EXPECT_TRUE(b.On<BuffAttachElement>(b.BuffOf(114)));

    b.Queue(113);
    b.Frames(1);
    const auto& wind = b.Part<BuffCommonData>(b.BuffOf(113));
    EXPECT_FLOAT_EQ(wind.AddFactor, 0.5f);
    // The value differs from buff to buff, so just its range is checked, with 360 itself excluded.
    EXPECT_GE(wind.TempData, 0.0f);
    EXPECT_LT(wind.TempData, 360.0f);
}

TEST(BuffLifeCycleTest, RemovalEndsTheLoopingEffectAndPlaysTheRemovalEffect) {
    platform::engine::LogCapture log;
    BuffBattle b;
    b.Queue(118);
    b.Frames(3);
    const Entity buff = b.BuffOf(118);
    const uint32_t loop = b.Part<BuffProperties>(buff).LoopEffectUid;
    ASSERT_NE(loop, 0u);
    // Counts the live effects that satisfy the given test. It queries the world anew at every
    // call, so the same helper serves before and after the removal.
    auto effects = [&](auto pick) {
        int n = 0;
        b.World().Query<EffectProperties>().ForEach([&](const EffectProperties& e) { n += pick(e) ? 1 : 0; });
        return n;
    };
    EXPECT_EQ(effects([&](const EffectProperties& e) { return e.Uid == loop; }), 1);
    // The removal effect must be absent first, or the count of one at the end would prove nothing.
    EXPECT_EQ(effects([](const EffectProperties& e) { return e.ResourceId == 2; }), 0);
    b.Send(buff, EBuffUpdate::Remove);
    b.Frames(3);
    EXPECT_FALSE(b.World().Exists(buff));
    EXPECT_EQ(effects([&](const EffectProperties& e) { return e.Uid == loop; }), 0);
    EXPECT_EQ(effects([](const EffectProperties& e) { return e.ResourceId == 2; }), 1);
}

TEST(BuffLifeCycleTest, FaultyRowsLogAndTheBuffLivesOn) {
    platform::engine::LogCapture log;
    BuffBattle b;
    b.Queue(115);
    b.Frames(1);
    // The text is matched as it is logged, so rewording the message in the system breaks this
    // test.
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "配置了不生效的buffType:0"));
    EXPECT_FALSE(b.BuffOf(115).IsNull());

    b.Queue(116);
    b.Frames(1);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "诅咒buff的时常为无限?, buffId:116"));
    EXPECT_FLOAT_EQ(b.Part<BuffDotDamage>(b.BuffOf(116)).Interval, 1.0f);
    b.Queue(117);
    b.Frames(1);
    EXPECT_FLOAT_EQ(b.Part<BuffDotDamage>(b.BuffOf(117)).Interval, 1.05f);

    // Built by hand, past the request queue, because row 999 has no configuration. The Add event
    // is put in its buffer directly.
    const Entity orphan = b.World().CreateEntity(BuffProperties{999, 0, b.Attacker, b.Victim, 1, 0});
    b.World().AddBuffer<BuffUpdateBuffer>(orphan).Add({EBuffUpdate::Add});
    // The event is not consumed while the row is missing, so every frame meets it again and logs
    // again: two frames, two messages.
    b.Frames(2);
    size_t missing = 0;
    for (const std::string& t : log.Texts(platform::engine::LogLevel::Error))
        missing += t.find("找不到buffConfig, buffId:999") != std::string::npos ? 1 : 0;
    EXPECT_EQ(missing, 2u);
    EXPECT_EQ(b.World().GetBuffer<BuffUpdateBuffer>(orphan).Length(), 1);  // it waits
}

}  // namespace
