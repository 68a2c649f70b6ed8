/*
 * Tests how the hero takes hits, dies and comes back, by raising requests on his entity, stepping
 * frames and reading what the frame left behind. Hit goes through the damage buffer and Kill
 * raises the death request directly, so death can be tested with or without a landed hit.
 * TakeAsked empties the request buffers as it reads them, which lets a test tell one frame's
 * output from the next. Frame counts matter throughout: a request raised between frames is
 * answered in the next unpaused one, and the revive runs on a timer of play time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/Creature/DamageBuffer.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/EnterHitTag.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Player/PlayerHitSystem.h"
#include "battle/Player/PlayerProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Player/HeroLifeWorld.h"

using namespace battle;
using app::ESkillTrigger;
using battle::test::HeroLifeWorld;
using platform::ecs::Entity;

namespace {

// Hits the hero through the creature hit intake, which resolves it in the next frame.
void Hit(HeroLifeWorld& b, float damage) {
    auto& w = b.World();
    CreatureProperties monster;
    monster.Type = app::ECreatureType::Small;
    DamageBuffer hit;
    // Every hit gets a newly created small monster as its attacker, so repeated hits do not share
    // one.
    hit.Attacker = w.CreateEntity(monster);
    hit.SourceAtk = damage;
    hit.DamageFactor = 1;
    hit.CritDamage = 1.5f;
    w.GetBuffer<DamageBuffer>(b.Hero).Add(hit);
    w.SetBufferEnabled<DamageBuffer>(b.Hero, true);
}

// Asks for death without any damage, so no hit sound or hit effect comes with it, and the request
// itself leaves CurHp as it was. The whole tag is written before it is enabled, so a BanTrigger
// from an earlier request does not linger.
void Kill(HeroLifeWorld& b, bool banTrigger = false) {
    auto& w = b.World();
    EnterDieTag die;
    die.BanTrigger = banTrigger;
    w.SetComponent(b.Hero, die);
    w.SetComponentEnabled<EnterDieTag>(b.Hero, true);
}

// What the frame asked of the sound, effect and shake factories and of the scripts.
struct Asked {
    std::vector<int32_t> Sounds;
    // Whole entries are kept here, since the tests also look at parent, position and scale.
    std::vector<EffectCreateBuffer> Effects;
    std::vector<int32_t> Shakes;
    int DeadEvents = 0;
};

// Copies the requests out and clears them, so a call reports what was asked since the call before.
// Tests call it once up front to discard what the boot left. Clearing the hero's UI buffer also
// drops events other than Dead, which are not counted.
Asked TakeAsked(HeroLifeWorld& b) {
    Asked a;
    auto g = b.Global();
    for (const auto& s : g.PlaySoundBuffer) a.Sounds.push_back(s.SoundId);
    for (const auto& e : g.EffectCreateBuffer) a.Effects.push_back(e);
    for (const auto& s : g.ControllerShakeBuffer) a.Shakes.push_back(s.ShakeType);
    g.PlaySoundBuffer.Clear();
    g.EffectCreateBuffer.Clear();
    g.ControllerShakeBuffer.Clear();
    auto events = b.World().GetBuffer<UIUpdateBuffer>(b.Hero);
    for (const auto& e : events) a.DeadEvents += e.Type == UIEventToTS::Dead;
    events.Clear();
    return a;
}

}  // namespace

TEST(HeroHit, ALandedHitGivesTheRowsSoundAndEffectAndAShake) {
    struct Case {
        int32_t CharacterId;
        std::vector<int32_t> Sounds;
        std::vector<int32_t> Effects;
    };
    // Character 1 has a hit sound and a hit effect in its row, character 2 has neither; the shake
    // is expected for both.
    for (const Case& c : {Case{1, {21}, {5}}, Case{2, {}, {}}}) {
        HeroLifeWorld b(c.CharacterId);
        TakeAsked(b);
        Hit(b, 10);
        b.Frames(1);
        auto& w = b.World();
        EXPECT_EQ(b.Creature().CurHp, 90);
        // The hit request is raised and spent within the same frame.
        EXPECT_FALSE(w.IsComponentEnabled<EnterHitTag>(b.Hero));
        const Asked a = TakeAsked(b);
        EXPECT_EQ(a.Sounds, c.Sounds) << c.CharacterId;
        std::vector<int32_t> effects;
        for (const auto& e : a.Effects) {
            effects.push_back(e.ResourceId);
            EXPECT_EQ(e.Parent, b.Hero);
        }
        EXPECT_EQ(effects, c.Effects) << c.CharacterId;
        EXPECT_EQ(a.Shakes, std::vector<int32_t>{PlayerHitSystem::HitShakeType}) << c.CharacterId;
        EXPECT_FALSE(b.Dead());
    }
}

TEST(HeroDeath, ALethalHitKillsTheHeroOnceAndTellsEveryone) {
    HeroLifeWorld b;
    auto& w = b.World();
    // The hero's own entity stands in as his view. Its action buffer starts disabled, so finding
    // it enabled later shows that the death wrote to it.
    const Entity view = b.Hero;
    w.AddBuffer<HybridActionBuffer>(view);
    w.SetBufferEnabled<HybridActionBuffer>(view, false);
    TakeAsked(b);
    b.TakeTriggers();
    // A position away from the origin, so the death effect's place can be told from a default one.
    w.GetComponent<platform::ecs::EntityTransform>(b.Hero).Position = {2, 3, 0};

    Hit(b, 500);
    b.Frames(1);
    EXPECT_TRUE(b.Dead());
    EXPECT_FALSE(w.IsComponentEnabled<EnterDieTag>(b.Hero));
    EXPECT_FALSE(w.IsComponentEnabled<EnterReviveTag>(b.Hero));
    const Asked a = TakeAsked(b);
    EXPECT_EQ(a.DeadEvents, 1);
    EXPECT_EQ(a.Sounds, (std::vector<int32_t>{21, 22}));  // hit, then death
    // The first effect is the hit's, the second the death's. The death effect has no parent and
    // carries the hero's position instead, unlike the hit effect, which hangs on him.
    ASSERT_EQ(a.Effects.size(), 2u);
    EXPECT_EQ(a.Effects[1].ResourceId, 6);
    EXPECT_EQ(a.Effects[1].Parent, Entity::Null());
    EXPECT_EQ(a.Effects[1].Pos.x, 2);
    EXPECT_EQ(a.Effects[1].Pos.y, 3);
    EXPECT_EQ(a.Effects[1].Scale, 1.5f);
    const auto triggers = b.TakeTriggers();
    EXPECT_EQ(std::count(triggers.begin(), triggers.end(), ESkillTrigger::OnDead), 1);
    ASSERT_TRUE(w.IsBufferEnabled<HybridActionBuffer>(view));
    auto actions = w.GetBuffer<HybridActionBuffer>(view);
    // Other actions may come before it, so the last one is checked: it must switch the view off.
    ASSERT_GE(actions.Length(), 1);
    EXPECT_EQ(actions[actions.Length() - 1].HybridActionType, HybridActionType::SetActive);
    EXPECT_FALSE(actions[actions.Length() - 1].Value);

    // Without the mission's revive he stays dead, and says so once.
    b.Frames(240);
    // 240 frames of 1/60 s are 4 s, well past the 3 s a mission's revive would take.
    EXPECT_TRUE(b.Dead());
    EXPECT_EQ(TakeAsked(b).DeadEvents, 0);
}

TEST(HeroDeath, ABannedTriggerKeepsEverythingButOnDead) {
    HeroLifeWorld b;
    TakeAsked(b);
    b.TakeTriggers();
    Kill(b, true);
    b.Frames(1);
    EXPECT_TRUE(b.Dead());
    const Asked a = TakeAsked(b);
    EXPECT_EQ(a.DeadEvents, 1);
    EXPECT_EQ(a.Sounds, std::vector<int32_t>{22});
    const auto triggers = b.TakeTriggers();
    EXPECT_EQ(std::count(triggers.begin(), triggers.end(), ESkillTrigger::OnDead), 0);
}

// Death in frame D; the revive's timer takes 181 steps of 1/60 s to reach 3, checked before it
// adds, so he is back in frame D + 182, and a pause holds the count.
TEST(HeroDeath, TheMissionsReviveComesThreeSecondsOfPlayLater) {
    for (const int paused : {0, 25}) {
        HeroLifeWorld b(1, true);
        auto& w = b.World();
        w.AddBuffer<HybridActionBuffer>(b.Hero);
        w.SetBufferEnabled<HybridActionBuffer>(b.Hero, false);
        Kill(b);
        b.Frames(1);  // D
        ASSERT_TRUE(b.Dead());
        ASSERT_TRUE(w.IsComponentEnabled<EnterReviveTag>(b.Hero));
        EXPECT_EQ(w.GetComponent<EnterReviveTag>(b.Hero).Delay, 3);
        EXPECT_EQ(w.GetComponent<EnterReviveTag>(b.Hero).Timer, 0);
        // Emptied by hand, because Kill does no damage; full health after the revive then proves a
        // refill.
        b.Creature().CurHp = 0;
        // 90 frames before the pause and 91 after it make 181 frames of play in both cases. Were
        // the 25 paused frames counted, he would already be alive at the check below.
        b.Frames(90);
        b.Global().SetInPause(true);
        b.Frames(paused);
        b.Global().SetInPause(false);
        b.Frames(91);  // D + 181
        EXPECT_TRUE(b.Dead()) << paused;
        // Drops the triggers gathered so far, so the OnRevive counted below belongs to the revive
        // frame.
        b.TakeTriggers();
        b.Frames(1);  // D + 182
        EXPECT_FALSE(b.Dead()) << paused;
        EXPECT_FALSE(w.IsComponentEnabled<EnterReviveTag>(b.Hero));
        EXPECT_EQ(b.Creature().CurHp, b.Creature().MaxHp);
        // The revive tells his skills and shows his view again; he is shut to hits for a while.
        const auto triggers = b.TakeTriggers();
        EXPECT_EQ(std::count(triggers.begin(), triggers.end(), ESkillTrigger::OnRevive), 1) << paused;
        EXPECT_TRUE(w.IsComponentEnabled<DisableHurtTag>(b.Hero));
        ASSERT_TRUE(w.IsBufferEnabled<HybridActionBuffer>(b.Hero));
        auto actions = w.GetBuffer<HybridActionBuffer>(b.Hero);
        ASSERT_GE(actions.Length(), 1);
        EXPECT_EQ(actions[actions.Length() - 1].HybridActionType, HybridActionType::SetActive);
        EXPECT_TRUE(actions[actions.Length() - 1].Value);
    }
}

TEST(HeroDeath, AKillRequestWhileDeadIsSpentAndTheRevivedHeroLivesOn) {
    HeroLifeWorld b(1, true);
    auto& w = b.World();
    Kill(b);
    b.Frames(1);
    TakeAsked(b);
    b.TakeTriggers();

    // The second request comes while he is dead with the revive pending: it must be used up
    // without a sound, effect, event or trigger.
    Kill(b);
    b.Frames(1);
    EXPECT_FALSE(w.IsComponentEnabled<EnterDieTag>(b.Hero));
    const Asked a = TakeAsked(b);
    EXPECT_EQ(a.DeadEvents, 0);
    EXPECT_TRUE(a.Sounds.empty());
    EXPECT_TRUE(a.Effects.empty());
    EXPECT_TRUE(b.TakeTriggers().empty());
    // The running countdown is left alone.
    EXPECT_GT(w.GetComponent<EnterReviveTag>(b.Hero).Timer, 0);

    // This ends at D + 201, past the revive at D + 182. A kill request kept over from his death
    // would have killed him again in the frames between.
    b.Frames(200);
    EXPECT_FALSE(b.Dead());
    EXPECT_EQ(TakeAsked(b).DeadEvents, 0);
}

TEST(HeroDeath, ThePausedHeroAnswersHitsAndDeathAfterThePause) {
    HeroLifeWorld b;
    TakeAsked(b);
    b.Global().SetInPause(true);
    Kill(b);
    // The hit tag is raised directly, with no damage behind it, so what is tested is the answer to
    // a landed hit and not the damage.
    b.World().SetComponentEnabled<EnterHitTag>(b.Hero, true);
    b.Frames(3);
    EXPECT_FALSE(b.Dead());
    Asked a = TakeAsked(b);
    EXPECT_TRUE(a.Shakes.empty());
    EXPECT_EQ(a.DeadEvents, 0);
    b.Global().SetInPause(false);
    b.Frames(1);
    EXPECT_TRUE(b.Dead());
    a = TakeAsked(b);
    // Both requests outlast the pause and are answered in the same frame; three paused frames
    // still give a single shake.
    EXPECT_EQ(a.Shakes.size(), 1u);
    EXPECT_EQ(a.DeadEvents, 1);
}

TEST(HeroDeath, WithoutHisRowAHitIsSpentAndAKillRequestWaits) {
    HeroLifeWorld b;
    auto& w = b.World();
    TakeAsked(b);
    // No character row has this id, so every lookup of his row fails and logs an error.
    w.GetComponent<PlayerProperties>(b.Hero).Id = 99;
    platform::engine::LogCapture log;
    w.SetComponentEnabled<EnterHitTag>(b.Hero, true);
    Kill(b);
    b.Frames(2);
    EXPECT_FALSE(w.IsComponentEnabled<EnterHitTag>(b.Hero));
    EXPECT_TRUE(w.IsComponentEnabled<EnterDieTag>(b.Hero));
    EXPECT_FALSE(b.Dead());
    const Asked a = TakeAsked(b);
    EXPECT_TRUE(a.Shakes.empty());
    EXPECT_EQ(a.DeadEvents, 0);
    const auto errors = log.Texts(platform::engine::LogLevel::Error);
    // One for the hit, then one a frame for the waiting kill request.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "GetPlayerConfig error, id:99"), 3);
}

// The scripts' revive only enables the request: a timer left at its delay by an earlier revive
// brings the hero back in the next frame.
TEST(HeroDeath, AReviveAfterAnEarlierOneComesInTheNextFrame) {
    HeroLifeWorld b(1, true);
    auto& w = b.World();
    Kill(b);
    // The first of these frames is the death frame D, so the 183rd is D + 182, the frame of the
    // revive.
    b.Frames(183);
    ASSERT_FALSE(b.Dead());
    const EnterReviveTag left = w.GetComponent<EnterReviveTag>(b.Hero);
    EXPECT_GE(left.Timer, left.Delay);

    // With this off, the next death does not raise the revive request or reset its timer, so the
    // old count stays in the tag.
    b.Global().GlobalData->GlobalMissionParams.AutoRevive = false;
    Kill(b);
    b.Frames(1);
    ASSERT_TRUE(b.Dead());
    EXPECT_FALSE(w.IsComponentEnabled<EnterReviveTag>(b.Hero));
    EXPECT_EQ(w.GetComponent<EnterReviveTag>(b.Hero).Timer, left.Timer);
    // Only enabled, not rewritten: the timer is checked before it adds, and the old count already
    // reaches the delay. Writing a fresh tag here would start the three seconds again.
    w.SetComponentEnabled<EnterReviveTag>(b.Hero, true);
    b.Frames(1);
    EXPECT_FALSE(b.Dead());
}
