// Shields on a booted battle: made by data-change requests, aged by the frame step, spent by hits
// and removed as broken or expired, with their effects, sounds and skill triggers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Creature/ShieldBuffer.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using app::ESkillTrigger;
using battle::test::CombatBattle;
using platform::ecs::Entity;

namespace {

// What left the creature group each frame besides the fixture's own log.
struct Outputs {
    std::vector<EffectCreateBuffer> Effects;
    std::vector<PlaySoundBuffer> Sounds;
    std::vector<uint32_t> Destroyed;
};

// Puts one creature M into a battle and keeps, for each frame, the effects, sounds and effect
// removals that the shields caused. Tests send requests or hits, run frames and read the shields,
// M's triggers and the last entry of Out. The default step of 0.25 is exact in binary, so timers
// can be compared for equality.
struct ShieldWorld {
    CombatBattle B;
    Entity M;
    std::vector<Outputs> Out;

    explicit ShieldWorld(int32_t hp = 1000, float step = 0.25f) {
        B.W.Clock.SetFrameStep(step);
        B.Start();
        M = B.Make(app::ECreatureType::Small, ETeamId::Monster, hp, {3, 0, 0});
        auto record = B.Probe->Each;
        // Wraps the callback already installed, so the fixture's own log is still written after
        // the capture. The lambda holds this, so the fixture must not be moved.
        B.Probe->Each = [this, record] {
            Capture();
            record();
        };
    }
    platform::ecs::World& W() { return B.World(); }

    // The request has general-purpose fields, and this is where their meaning for a shield is
    // fixed. The share is of the creature's maximum hit points, a life of 0 means no time limit,
    // and an effect of 0 means none is created.
    static CreatureDataProcess Add(int32_t id, float percent, float life, int32_t effect = 0, int32_t sound = 0,
                                   int32_t breakEffect = 0, float scale = 1) {
        CreatureDataProcess r{};
        r.Type = ECreatureDataProcess::AddShield;
        r.IntValue1 = id;
        r.AddPercent = percent;
        r.IntValue2 = effect;
        r.FloatValue1 = scale;
        r.IntValue3 = sound;
        r.IntValue4 = breakEffect;
        r.FloatValue2 = life;
        return r;
    }
    static CreatureDataProcess Remove(int32_t id, bool expired) {
        CreatureDataProcess r{};
        r.Type = ECreatureDataProcess::RemoveShield;
        r.IntValue1 = id;
        // False reports the shield as broken. The flag decides how the removal is announced, not
        // which shields go: all with this id do.
        r.BoolValue = expired;
        return r;
    }
    // Copies the shields out, so a list taken before a frame keeps its old values while the battle
    // runs on.
    std::vector<ShieldBuffer> Shields() {
        std::vector<ShieldBuffer> out;
        for (const ShieldBuffer& s : W().GetBuffer<ShieldBuffer>(M)) out.push_back(s);
        return out;
    }
    // The shield triggers M's skills got in the last frame, with their ids.
    std::vector<std::pair<ESkillTrigger, int32_t>> ShieldTriggers() {
        // Other triggers, such as those a hit causes, are left out, so tests can compare the
        // complete list.
        std::vector<std::pair<ESkillTrigger, int32_t>> out;
        for (const auto& [owner, t] : B.Last().Triggers)
            if (owner == M && (t.Type == ESkillTrigger::OnShieldCreate || t.Type == ESkillTrigger::OnShieldBreak ||
                               t.Type == ESkillTrigger::OnShieldDisappear))
                out.emplace_back(t.Type, t.IntValue1);
        return out;
    }

private:
    void Capture() {
        Outputs o;
        GlobalAspect g = B.Global();
        for (const auto& e : g.EffectCreateBuffer) o.Effects.push_back(e);
        for (const auto& s : g.PlaySoundBuffer) o.Sounds.push_back(s);
        // Emptied once copied, so that an entry is not captured again in the next frame.
        g.EffectCreateBuffer.Clear();
        g.PlaySoundBuffer.Clear();
        // Effect removals are queued on the creature itself, unlike effects and sounds, which are
        // global.
        auto destroyed = W().GetBuffer<DestroyEffectChild>(M);
        for (const auto& d : destroyed) o.Destroyed.push_back(d.Uid);
        destroyed.Clear();
        Out.push_back(o);
    }
};

struct LifeBuff {
    bool On = false;
    float Factor = 0;
    float Value = 0;
    // The shield id the buff applies to; 0 applies to any shield.
    int32_t ForId = 0;
};

struct AddCase {
    std::string Name;
    int32_t MaxHp = 1000;
    float Percent = 0;
    float Life = 0;
    LifeBuff Buff;
    // Expected strength, which a new shield holds both as current and as maximum value.
    int32_t Value = 0;
    float ContTime = 0;
};

class AddShieldTable : public ::testing::TestWithParam<AddCase> {};

// The lifetime is (life + added value) x (1 + factor). With 5, 2 and 0.5 that is 10.5; applying
// the factor first would give 9.5.
TEST_P(AddShieldTable, ValueAndLifetimeComeFromTheRequestAndTheLifetimeBuffs) {
    const AddCase& c = GetParam();
    ShieldWorld s(c.MaxHp);
    if (c.Buff.On) {
        BuffCommonData d;
        d.AddFactor = c.Buff.Factor;
        d.AddValue = c.Buff.Value;
        d.CheckInt1 = c.Buff.ForId;
        s.B.AddBuff(s.M, app::BuffType::ShieldContTime, d);
    }
    s.B.Request(s.M, ShieldWorld::Add(7, c.Percent, c.Life));
    s.B.Frames(1);
    const auto shields = s.Shields();
    ASSERT_EQ(shields.size(), 1u);
    EXPECT_EQ(shields[0].Id, 7);
    EXPECT_EQ(shields[0].Value, c.Value);
    EXPECT_EQ(shields[0].MaxValue, c.Value);
    EXPECT_FLOAT_EQ(shields[0].ContTime, c.ContTime);
    // A shield does not age in the frame that creates it.
    EXPECT_EQ(shields[0].Timer, 0.0f);
    EXPECT_EQ(shields[0].ShieldEffectUid, 0u);
    EXPECT_EQ(s.ShieldTriggers(), (std::vector<std::pair<ESkillTrigger, int32_t>>{{ESkillTrigger::OnShieldCreate, 7}}));
    EXPECT_TRUE(s.Out.back().Effects.empty());
}

// A share of 0.0001 of 1000 is 0.1 and is raised to 1, so even a zero or negative share leaves a
// shield of 1. A factor of -1 brings the lifetime to 0, which then means unlimited and not already
// over.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddShieldTable,
    ::testing::Values(AddCase{"ShareOfTheMaximum", 1000, 0.2f, 5, {}, 200, 5},
                      AddCase{"ShareBelowOneIsOne", 1000, 0.0001f, 5, {}, 1, 5},
                      AddCase{"NoShareIsOne", 1000, 0, 5, {}, 1, 5},
                      AddCase{"NegativeShareIsOne", 1000, -0.5f, 5, {}, 1, 5},
                      AddCase{"LifetimeBuffForThisShield", 1000, 0.2f, 5, {true, 0.5f, 2, 7}, 200, 10.5f},
                      AddCase{"LifetimeBuffForAnyShield", 1000, 0.2f, 5, {true, 0.5f, 2, 0}, 200, 10.5f},
                      AddCase{"LifetimeBuffForAnotherShield", 1000, 0.2f, 5, {true, 0.5f, 2, 8}, 200, 5},
                      AddCase{"LifetimeFactorMinusOneMakesItUnlimited", 1000, 0.2f, 5, {true, -1, 0, 7}, 200, 0}),
    [](const auto& info) { return info.param.Name; });

TEST(Creature_ShieldTest, TheEffectSitsOnTheCreatureScaledByItsSize) {
    ShieldWorld s;
    s.W().GetComponent<platform::ecs::EntityTransform>(s.M).Scale = 1.5f;
    s.B.Request(s.M, ShieldWorld::Add(3, 0.1f, 0, 31, 0, 0, 2));
    s.B.Frames(1);
    const auto shields = s.Shields();
    ASSERT_EQ(shields.size(), 1u);
    ASSERT_EQ(s.Out.back().Effects.size(), 1u);
    const EffectCreateBuffer& e = s.Out.back().Effects[0];
    EXPECT_NE(e.Uid, 0u);
    // The shield remembers its effect's uid, and removing the shield later uses it to take the
    // effect away.
    EXPECT_EQ(e.Uid, shields[0].ShieldEffectUid);
    EXPECT_EQ(e.ResourceId, 31);
    EXPECT_EQ(e.Caster, s.M);
    EXPECT_EQ(e.Parent, s.M);
    EXPECT_EQ(e.DelayDestroy, 0.0f);
    // The request's scale of 2 times the creature's size of 1.5.
    EXPECT_FLOAT_EQ(e.Scale, 3.0f);
}

TEST(Creature_ShieldTest, ARequestForAHeldIdAddsNothingButStillReportsTheCreation) {
    ShieldWorld s;
    // Handled in one update: neither sees the other, so both are added.
    s.B.Request(s.M, ShieldWorld::Add(4, 0.1f, 0));
    s.B.Request(s.M, ShieldWorld::Add(4, 0.2f, 0));
    s.B.Frames(1);
    ASSERT_EQ(s.Shields().size(), 2u);
    // The hit leaves 70 on one shield, so the values afterwards also show that the third request
    // refilled nothing.
    s.B.Queue(s.M, CombatBattle::Hit(s.B.Hero, 30));
    s.B.Frames(1);
    s.B.Request(s.M, ShieldWorld::Add(4, 0.5f, 0));
    s.B.Frames(1);
    auto shields = s.Shields();
    ASSERT_EQ(shields.size(), 2u);
    EXPECT_EQ(shields[0].Value, 200);  // the second request, handled first
    EXPECT_EQ(shields[1].Value, 100 - 30);  // the newest takes the hit
    // The creation trigger comes even though no shield was added, so a listener cannot take it as
    // proof of a new one.
    EXPECT_EQ(s.ShieldTriggers(), (std::vector<std::pair<ESkillTrigger, int32_t>>{{ESkillTrigger::OnShieldCreate, 4}}));

    // One removal takes both, and says so for each.
    s.B.Request(s.M, ShieldWorld::Remove(4, false));
    s.B.Frames(1);
    EXPECT_TRUE(s.Shields().empty());
    EXPECT_EQ(s.ShieldTriggers(), (std::vector<std::pair<ESkillTrigger, int32_t>>{{ESkillTrigger::OnShieldBreak, 4},
                                                                                  {ESkillTrigger::OnShieldBreak, 4}}));
    // An id no longer held: nothing at all.
    s.B.Request(s.M, ShieldWorld::Remove(4, false));
    s.B.Frames(1);
    EXPECT_TRUE(s.ShieldTriggers().empty());
    EXPECT_TRUE(s.Out.back().Sounds.empty());
}

TEST(Creature_ShieldTest, AShieldExpiresSilentlyOnTheFirstCheckStrictlyPastItsLifetime) {
    ShieldWorld s;
    s.B.Request(s.M, ShieldWorld::Add(9, 0.1f, 1, 31, 5, 6));
    s.B.Frames(1);
    const uint32_t uid = s.Shields().at(0).ShieldEffectUid;
    // Checked before it grows: 0, 0.25, 0.5, 0.75, 1.0 pass, 1.25 expires.
    for (int k = 1; k <= 5; ++k) {
        s.B.Frames(1);
        ASSERT_EQ(s.Shields().size(), 1u) << k;
        // After the fifth frame the timer is 1.25, past the lifetime of 1, and the shield is still
        // there: the check in that frame saw exactly 1.0, which is not yet over.
        EXPECT_EQ(s.Shields()[0].Timer, 0.25f * static_cast<float>(k));
        EXPECT_TRUE(s.ShieldTriggers().empty());
    }
    s.B.Frames(1);
    EXPECT_TRUE(s.Shields().empty());
    EXPECT_EQ(s.ShieldTriggers(),
              (std::vector<std::pair<ESkillTrigger, int32_t>>{{ESkillTrigger::OnShieldDisappear, 9}}));
    // Sound 5 and break effect 6 were given in the request but belong to breaking. Expiry just
    // takes the standing effect away.
    EXPECT_TRUE(s.Out.back().Sounds.empty());
    EXPECT_TRUE(s.Out.back().Effects.empty());
    EXPECT_EQ(s.Out.back().Destroyed, std::vector<uint32_t>{uid});
}

TEST(Creature_ShieldTest, ABrokenShieldTakesTheWholeHitAndGoesTheSameFrameWithItsSoundAndEffect) {
    ShieldWorld s;
    s.B.Request(s.M, ShieldWorld::Add(2, 0.2f, 10, 31, 5, 6));
    s.B.Frames(1);
    const uint32_t uid = s.Shields().at(0).ShieldEffectUid;
    // The shield holds 200. The 50 it cannot cover are lost and not passed on, so the hit points
    // stay at 1000.
    s.B.Queue(s.M, CombatBattle::Hit(s.B.Hero, 250));
    s.B.Frames(1);
    EXPECT_TRUE(s.Shields().empty());
    EXPECT_EQ(s.B.Props(s.M).CurHp, 1000);
    EXPECT_EQ(s.ShieldTriggers(), (std::vector<std::pair<ESkillTrigger, int32_t>>{{ESkillTrigger::OnShieldBreak, 2}}));
    const Outputs& o = s.Out.back();
    ASSERT_EQ(o.Sounds.size(), 1u);
    EXPECT_EQ(o.Sounds[0].SoundId, 5);
    ASSERT_EQ(o.Effects.size(), 1u);
    EXPECT_EQ(o.Effects[0].ResourceId, 6);
    // Unlike the standing effect, this one gets no uid, since no shield is left to remove it; it
    // carries a DelayDestroy of 1 instead.
    EXPECT_EQ(o.Effects[0].Uid, 0u);
    EXPECT_EQ(o.Effects[0].Parent, s.M);
    EXPECT_EQ(o.Effects[0].DelayDestroy, 1.0f);
    EXPECT_EQ(o.Effects[0].Scale, 0.0f);
    EXPECT_EQ(o.Destroyed, std::vector<uint32_t>{uid});
    // The next hit reaches the hit points.
    s.B.Queue(s.M, CombatBattle::Hit(s.B.Hero, 25));
    s.B.Frames(1);
    EXPECT_EQ(s.B.Props(s.M).CurHp, 975);
    EXPECT_TRUE(s.Out.back().Sounds.empty());
}

TEST(Creature_ShieldTest, AShieldWithoutLifetimeNeverAgesAndThePauseStopsTheClock) {
    ShieldWorld s;
    s.B.Request(s.M, ShieldWorld::Add(1, 0.1f, 0));
    s.B.Request(s.M, ShieldWorld::Add(2, 0.1f, 3));
    s.B.Frames(1);
    // Four frames bring the limited shield to 1.0 of its 3 s.
    s.B.Frames(4);
    s.B.Global().SetInPause(true);
    // These frames would add 5 s and end the limited shield if the pause did not hold its timer.
    s.B.Frames(20);
    s.B.Global().SetInPause(false);
    auto shields = s.Shields();
    ASSERT_EQ(shields.size(), 2u);
    EXPECT_EQ(shields[0].Id, 2);  // handled first
    EXPECT_EQ(shields[0].Timer, 1.0f);
    EXPECT_EQ(shields[1].Timer, 0.0f);
    // 100 s of running time: the limited shield goes, while the other still shows a timer of 0 and
    // so cannot ever reach an end.
    s.B.Frames(400);
    shields = s.Shields();
    ASSERT_EQ(shields.size(), 1u);
    EXPECT_EQ(shields[0].Id, 1);
    EXPECT_EQ(shields[0].Timer, 0.0f);
}

}  // namespace
