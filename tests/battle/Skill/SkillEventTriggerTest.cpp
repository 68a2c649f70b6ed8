/*
 * Drives the skill trigger pass with hand-made events and checks which of them turn into target
 * tags. A battle is built from one config row, the hero learns that skill, events go into the
 * skill's SkillTriggerData buffer, and one frame later the tags are read from a recorder that sits
 * in the target pass's place. Counts and saved values live in the skill's properties and outlast a
 * frame, so tests that span several passes depend on the order of those passes. Tests that need
 * real casts build the plain skill battle instead, where firings show up as a growing
 * TriggeredCount.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Monster/MonsterTarget.h"
#include "battle/Skill/SkillEventTriggers.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Skill/SkillBattle.h"

using namespace battle;
using app::ESkillTrigger;
using platform::ecs::Entity;
using platform::engine::float3;
using Row = std::map<std::string, std::string>;

namespace {

// Stands in for the target pass: keeps every tag the trigger pass leaves and empties the buffers.
class TagRecorder : public platform::ecs::SystemBase {
public:
    using SystemBase::SystemBase;
    // Grows over frames until a test clears it, so a test that runs several frames sees the sum of
    // them all.
    std::vector<SkillTargetTags> Seen;

protected:
    // Copies the tags before emptying the buffers. If they were left in place, a tag from one
    // frame would be read again in the next and the counts would be too high.
    void OnUpdate() override {
        auto& w = GetWorld();
        std::vector<Entity> skills;
        // The entities are gathered first, and each buffer is then looked up by entity, so the
        // loop that clears buffers is not running inside the query.
        w.Query<platform::ecs::Buffer<SkillTargetTags>>().ToEntityArray(skills);
        for (const Entity s : skills) {
            auto tags = w.GetBuffer<SkillTargetTags>(s);
            for (const SkillTargetTags& t : tags) Seen.push_back(t);
            tags.Clear();
        }
    }
};

// Replaces one system by name and returns nullptr for every other name. The recorder is registered
// under the name it replaces, which is how EventBattle finds it again.
platform::ecs::SystemBase* RecordTags(platform::ecs::World& w, std::string_view name) {
    return name == "SkillTargetSystem" ? &w.CreateSystem<TagRecorder>(std::string(name)) : nullptr;
}

constexpr int32_t kSkill = 3051;

// Builds the config row for kSkill. Parameters are numbered from 1, so params[0] becomes
// TriggerParam1, and those not listed are left out of the row altogether. ClassId 7 matters to
// tests that filter casts by class.
Row Event(const std::string& method, const std::vector<std::string>& params) {
    Row r{{"id", std::to_string(kSkill)}, {"ClassId", "7"}, {"CastCount", "1"}, {"TriggerMethod", method},
          {"TargetMethod", "Self"}, {"CastMethod", "Imminently"}};
    for (size_t i = 0; i < params.size(); ++i) r["TriggerParam" + std::to_string(i + 1)] = params[i];
    return r;
}

// The hero learns the skill; tests then hand its trigger pass events and read the tags.
struct EventBattle : test::SkillBattle {
    // Valid once the constructor has run its first frame, since the entity is looked up after
    // that.
    Entity Skill;
    TagRecorder* Tags = nullptr;

    // The order matters: a frame has to run between learning the skill and looking it up, because
    // at(0) needs the skill to exist. Tags left by the set-up frames are thrown away so that they
    // cannot count in a test's first pass.
    explicit EventBattle(const Row& row) : SkillBattle({row}, false, RecordTags) {
        // The unchecked cast holds because RecordTags put a TagRecorder under this very name.
        Tags = static_cast<TagRecorder*>(W.Frame->Find("SkillTargetSystem"));
        Learn(Hero, kSkill);
        Frames(1);
        Skill = Skills(Hero, kSkill).at(0);
        Frames(1);
        Tags->Seen.clear();
    }
    // One pass over these events; the tags it left.
    std::vector<SkillTargetTags> Pass(const std::vector<SkillTriggerData>& events) {
        // Old tags go first, so the result belongs to this pass alone. The skill's own counters
        // are not reset, which the tests of counting across passes rely on.
        Tags->Seen.clear();
        for (const SkillTriggerData& e : events) Buf<SkillTriggerData>(Skill).Add(e);
        Frames(1);
        // Checked on each pass: events are used up whether or not they fired, so none can leak
        // into the next call. A test that expects events to be held back must therefore step
        // frames itself.
        EXPECT_EQ(Buf<SkillTriggerData>(Skill).Length(), 0);
        return Tags->Seen;
    }
    // Gives a creature a buff by hand, without the buff systems: an entity with tag and values,
    // linked from the creature's BuffEntities list. With no creature given it makes a new one. The
    // return value is the creature, not the buff, so it can be put straight into an event's
    // Entity.
    Entity Buffed(app::BuffType type, float factor = 0, float value = 0, Entity on = Entity::Null()) {
        auto& w = World();
        if (on.IsNull()) on = Creature();
        BuffTag tag;
        tag.BuffType = type;
        BuffCommonData common;
        common.AddFactor = factor;
        common.AddValue = value;
        const Entity buff = w.CreateEntity(tag, common, BuffProperties{});
        // A creature may have no buff list yet. The list is fetched only after this step, since
        // adding a component can move the creature's data.
        if (!w.HasBuffer<BuffEntities>(on)) w.AddBuffer<BuffEntities>(on);
        w.GetBuffer<BuffEntities>(on).Add({buff});
        return on;
    }
};

// What the two integers mean depends on the event type. For a bullet hit they are bullet id and
// then class, as in 5 and 9; for a skill cast they are class and then id, as in 7 and 3051.
SkillTriggerData Ev(ESkillTrigger type, int32_t i1 = 0, int32_t i2 = 0, bool summon = false) {
    SkillTriggerData e(type);
    e.IntValue1 = i1;
    e.IntValue2 = i2;
    e.BoolValue1 = summon;
    return e;
}
// Carries the change both as hit points and as shares of the maximum, because thresholds can be
// given either way. Hp(50, 40) holds 50 and 40 as well as 0.5 and 0.4. The casts keep the division
// from being cut to whole numbers, and max must not be zero.
SkillTriggerData Hp(int32_t before, int32_t after, int32_t max = 100) {
    SkillTriggerData e(ESkillTrigger::OnHpChanged);
    e.IntValue1 = before;
    e.IntValue2 = after;
    e.FloatValue1 = static_cast<float>(before) / static_cast<float>(max);
    e.FloatValue2 = static_cast<float>(after) / static_cast<float>(max);
    return e;
}
// FromParam is read according to the source: a bullet's id when from is Bullet, a buff type when
// it is Buff. The same number under another source must not match a filter.
SkillTriggerData Kill(app::ECreatureType type, EDamageFrom from = EDamageFrom::Bullet, int32_t param = 0,
                      bool summon = false) {
    SkillTriggerData e(ESkillTrigger::KillEnemy);
    e.IntValue1 = static_cast<int32_t>(type);
    e.From = from;
    e.FromParam = param;
    e.BoolValue1 = summon;
    return e;
}

struct Case {
    // Printed through SCOPED_TRACE, so a failure in the shared loop names its row.
    const char* Name;
    std::string Method;
    std::vector<std::string> Params;
    std::vector<SkillTriggerData> Events;
    // Expected number of tags after one pass over the events.
    size_t Tags;
};

// Filters and counts of the members, each against the events that should and should not fire it.
TEST(SkillEventTriggerTest, EachMemberFiresOnItsOwnEventsThroughItsFilters) {
    using T = ESkillTrigger;
    using C = app::ECreatureType;
    // Put in front of a row's own events to show that foreign types neither fire nor disturb a
    // count. It holds a level-up, a dodge, a hit point change and a revive, so rows for those
    // methods have to run without it.
    const SkillTriggerData noise[] = {Ev(T::OnLevelUp), Ev(T::OnDodge), Hp(50, 40), Ev(T::OnRevive)};
    // A zero in an id or class filter leaves it open. Worked rows: OnHit with 0 and 3 fires on the
    // third of four hits, and the fourth starts the next count. KillEnemy's seventh parameter lets
    // elites and bosses through at 2 but only bosses at 1. In the hit point rows two events meet
    // exactly at the threshold, such as 10 to 50 and 50 to 70, and that one crossing must count
    // once.
    const std::vector<Case> cases = {
        {"OnHit every event", "OnHit", {"1"}, {Ev(T::OnHit), Ev(T::OnHit)}, 2},
        {"OnHit third of four", "OnHit", {"0", "3"}, {Ev(T::OnHit), Ev(T::OnHit), Ev(T::OnHit), Ev(T::OnHit)}, 1},
        {"BulletHitEnemy id filter", "BulletHitEnemy", {"1", "0", "5"}, {Ev(T::BulletHitEnemy, 5), Ev(T::BulletHitEnemy, 6)}, 1},
        {"BulletHitEnemy class filter", "BulletHitEnemy", {"1", "0", "0", "0", "9"}, {Ev(T::BulletHitEnemy, 5, 9), Ev(T::BulletHitEnemy, 5, 8)}, 1},
        {"BulletHitEnemy summon ignored", "BulletHitEnemy", {"1"}, {Ev(T::BulletHitEnemy, 5, 0, true)}, 0},
        {"BulletHitEnemy summon counted", "BulletHitEnemy", {"1", "0", "0", "0", "0", "0", "1"}, {Ev(T::BulletHitEnemy, 5, 0, true)}, 1},
        {"SummonHitEnemy monster filter", "SummonHitEnemy", {"1", "12"}, {Ev(T::SummonHitEnemy, 12), Ev(T::SummonHitEnemy, 13)}, 1},
        {"AddBuffToEnemy added type", "AddBuffToEnemy", {"1", "0", "1", "3"}, {Ev(T::AddBuffToEnemy, 3), Ev(T::AddBuffToEnemy, 2), Ev(T::AddBuffToEnemy, 1)}, 2},
        {"AddBuffToEnemy open", "AddBuffToEnemy", {"1"}, {Ev(T::AddBuffToEnemy, 3)}, 1},
        {"KillEnemy elites and bosses", "KillEnemy", {"1", "0", "0", "0", "0", "0", "2"}, {Kill(C::Small), Kill(C::Elite), Kill(C::Boss)}, 2},
        {"KillEnemy bosses", "KillEnemy", {"1", "0", "0", "0", "0", "0", "1"}, {Kill(C::Small), Kill(C::Elite), Kill(C::Boss)}, 1},
        {"KillEnemy by summons off", "KillEnemy", {"1"}, {Kill(C::Small, EDamageFrom::Bullet, 0, true)}, 0},
        {"KillEnemy by summons on", "KillEnemy", {"1", "0", "0", "0", "0", "1"}, {Kill(C::Small, EDamageFrom::Bullet, 0, true)}, 1},
        {"KillEnemy bullet id", "KillEnemy", {"1", "0", "0", "44"}, {Kill(C::Small, EDamageFrom::Bullet, 44), Kill(C::Small, EDamageFrom::Bullet, 45), Kill(C::Small, EDamageFrom::Buff, 44)}, 1},
        {"KillEnemyViaBuff type", "KillEnemyViaBuff", {"1", "1"}, {Ev(T::KillEnemyViaBuff, 1), Ev(T::KillEnemyViaBuff, 2), Ev(T::KillEnemyViaBuff, 1, 0, true)}, 1},
        {"OnSkillCast filters", "OnSkillCast", {"7", "3051"}, {Ev(T::OnSkillCast, 7, 3051), Ev(T::OnSkillCast, 7, 3052), Ev(T::OnSkillCast, 6, 3051)}, 1},
        {"AfterSkillCast filters", "AfterSkillCast", {"0", "3051"}, {Ev(T::AfterSkillCast, 7, 3051), Ev(T::AfterSkillCast, 7, 1)}, 1},
        {"OnHpChanged", "OnHpChanged", {"1"}, {Hp(50, 40), Hp(40, 60)}, 2},
        {"AfterCure", "AfterCure", {}, {Ev(T::AfterCure)}, 1},
        {"OnMove1M every second metre", "OnMove1M", {"1", "2"}, {Ev(T::OnMove1M), Ev(T::OnMove1M), Ev(T::OnMove1M)}, 1},
        {"OnPickupExp", "OnPickupExp", {}, {Ev(T::OnPickupExp), Ev(T::OnPickupGold)}, 1},
        {"OnPickupGold", "OnPickupGold", {}, {Ev(T::OnPickupGold)}, 1},
        {"OnPickupItem item filter", "OnPickupItem", {"1", "0", "4"}, {Ev(T::OnPickupItem, 4), Ev(T::OnPickupItem, 5)}, 1},
        {"OnLevelUp", "OnLevelUp", {}, {Ev(T::OnLevelUp), Ev(T::OnLevelUp)}, 2},
        {"OnShieldCreate shield filter", "OnShieldCreate", {"1", "3"}, {Ev(T::OnShieldCreate, 3), Ev(T::OnShieldCreate, 4)}, 1},
        {"OnShieldBreak", "OnShieldBreak", {"1", "0", "3"}, {Ev(T::OnShieldBreak, 3), Ev(T::OnShieldDisappear, 3)}, 1},
        {"OnShieldDisappear", "OnShieldDisappear", {}, {Ev(T::OnShieldBreak, 3), Ev(T::OnShieldDisappear, 3)}, 1},
        {"OnDead", "OnDead", {}, {Ev(T::OnDead)}, 1},
        {"OnRevive once however many", "OnRevive", {}, {Ev(T::OnRevive), Ev(T::OnRevive)}, 1},
        {"OnBulletBounce filters", "OnBulletBounce", {"1", "5", "9"}, {Ev(T::OnBulletBounce, 5, 9), Ev(T::OnBulletBounce, 5, 8)}, 1},
        {"OnBulletExplosion need", "OnBulletExplosion", {"1", "2"}, {Ev(T::OnBulletExplosion, 5), Ev(T::OnBulletExplosion, 5)}, 1},
        {"OnCrit summon ignored", "OnCrit", {"1"}, {Ev(T::OnCrit, 0, 0, true), Ev(T::OnCrit)}, 1},
        {"OnCrit bullet filter", "OnCrit", {"1", "0", "1", "5"}, {Ev(T::OnCrit, 5, 0, true), Ev(T::OnCrit, 6)}, 1},
        {"OnDodge", "OnDodge", {}, {Ev(T::OnDodge)}, 1},
        {"OnSkillRecursionOver filters", "OnSkillRecursionOver", {"7", "3062"}, {Ev(T::OnSkillRecursionOver, 7, 3062), Ev(T::OnSkillRecursionOver, 7, 3063)}, 1},
        {"OnSummonMonster monster filter", "OnSummonMonster", {"820"}, {Ev(T::OnSummonMonster, 820), Ev(T::OnSummonMonster, 821)}, 1},
        {"OnTheWorldEnd every event", "OnTheWorldEnd", {}, {Ev(T::OnTheWorldEnd), Ev(T::OnTheWorldEnd)}, 2},
        {"OnDashHitObstacle", "OnDashHitObstacle", {}, {Ev(T::OnDashHitObstacle)}, 1},
        {"SkillMoveOver", "SkillMoveOver", {}, {Ev(T::SkillMoveOver)}, 1},
        {"OnHpMoreThan never at zero", "OnHpMoreThan", {"0", "0"}, {Hp(10, 100)}, 0},
        {"OnHpMoreThan hit points", "OnHpMoreThan", {"0", "50"}, {Hp(10, 50), Hp(50, 70), Hp(70, 20)}, 1},
        {"OnHpLessThan hit points", "OnHpLessThan", {"0", "30"}, {Hp(50, 30), Hp(30, 10)}, 1},
        {"None", "None", {}, {Ev(T::OnHit)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new battle for each row, so no count or saved value carries over from the row before.
        EventBattle b(Event(c.Method, c.Params));
        std::vector<SkillTriggerData> events(std::begin(noise), std::end(noise));
        events.insert(events.end(), c.Events.begin(), c.Events.end());
        // Events of every other type are read past and cleared without effect.
        if (c.Method == "OnHpChanged" || c.Method == "OnHpMoreThan" || c.Method == "OnHpLessThan" ||
            c.Method == "OnLevelUp" || c.Method == "OnDodge" || c.Method == "OnRevive")
            events = c.Events;
        EXPECT_EQ(b.Pass(events).size(), c.Tags);
    }
}

// Checks what a tag carries besides the fact that it fired: entity, position, direction, delay and
// time, and the bullet id saved on the skill.
TEST(SkillEventTriggerTest, TagsHandOnTheEventsEntityOrPosition) {
    using T = ESkillTrigger;
    {
        EventBattle b(Event("OnHit", {"1", "1"}));
        const Entity a1 = b.Creature(), a2 = b.Creature();
        SkillTriggerData e1(T::OnHit), e2(T::OnHit);
        e1.Entity = a1;
        e2.Entity = a2;
        // Two events must give two tags in the order they were added, each with its own entity.
        const auto tags = b.Pass({e1, e2});
        ASSERT_EQ(tags.size(), 2u);
        EXPECT_EQ(tags[0].TriggerType, T::OnHit);
        EXPECT_EQ(tags[0].EntityValue, a1);
        EXPECT_EQ(tags[1].EntityValue, a2);
    }
    {
        EventBattle b(Event("OnBulletBounce", {}));
        SkillTriggerData e(T::OnBulletBounce);
        e.Pos = {1, 2, 0};
        e.Forward = {0, -1, 0};
        const auto tags = b.Pass({e});
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0].TriggerType, T::OnBulletBounce);
        // The event named no entity, so the tag has none either and the position and direction are
        // all the target pass gets.
        EXPECT_EQ(tags[0].EntityValue, Entity::Null());
        EXPECT_EQ(tags[0].PosValue.y, 2);
        EXPECT_EQ(tags[0].Forward.y, -1);
    }
    {
        EventBattle b(Event("SkillMoveOver", {}));
        SkillTriggerData e(T::SkillMoveOver);
        e.Entity = b.Hero;
        e.Pos = {3, 4, 0};
        const auto tags = b.Pass({e});
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0].EntityValue, b.Hero);
        EXPECT_EQ(tags[0].PosValue.x, 3);
    }
    {
        // The third parameter is a cast delay. The tag keeps it together with its creation time,
        // and here its trigger type is None.
        EventBattle b(Event("OnSkillCast", {"0", "0", "1.5"}));
        const auto tags = b.Pass({Ev(T::OnSkillCast, 1, 2)});
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0].TriggerType, T::None);
        EXPECT_FLOAT_EQ(tags[0].CastDelay, 1.5f);
        // The clock still reads the time of the pass because no frame has run since.
        EXPECT_FLOAT_EQ(tags[0].CreateTime, b.Global().Time());
    }
    {
        EventBattle b(Event("BulletHitEnemy", {}));
        b.Pass({Ev(T::BulletHitEnemy, 6051)});
        // The hit bullet's id goes into the skill's properties, not into the tag.
        EXPECT_EQ(b.Props(b.Skill).SavedBulletId, 6051);
    }
}

// Each block pairs a creature that carries the Fire buff with a bare one. The number 1 in the
// parameters is the Fire type.
TEST(SkillEventTriggerTest, BuffConditionsLookAtTheOtherCreaturesBuffs) {
    using T = ESkillTrigger;
    {  // BulletHitEnemy P6: the hit creature must carry the type.
        EventBattle b(Event("BulletHitEnemy", {"1", "0", "0", "0", "0", "1"}));
        SkillTriggerData burning(T::BulletHitEnemy), plain(T::BulletHitEnemy);
        burning.Entity = b.Buffed(app::BuffType::Fire);
        plain.Entity = b.Creature();
        EXPECT_EQ(b.Pass({burning, plain}).size(), 1u);
    }
    {  // AddBuffToEnemy list B: any one of the carried types.
        // The list asks for types 5 and 1. The burning creature has only the second, which is
        // enough.
        EventBattle b(Event("AddBuffToEnemy", {"1", "0", "0", "0", "5", "1"}));
        SkillTriggerData burning(T::AddBuffToEnemy), plain(T::AddBuffToEnemy);
        burning.Entity = b.Buffed(app::BuffType::Fire);
        plain.Entity = b.Creature();
        EXPECT_EQ(b.Pass({burning, plain}).size(), 1u);
    }
    {  // KillEnemy P3 = Fire: a burning monster killed by a bullet, not by the fire itself.
        EventBattle b(Event("KillEnemy", {"1", "0", "1"}));
        const Entity burning = b.Buffed(app::BuffType::Fire);
        SkillTriggerData byBullet = Kill(app::ECreatureType::Small, EDamageFrom::Bullet, 1001);
        SkillTriggerData byFire = Kill(app::ECreatureType::Small, EDamageFrom::Buff, 1);
        SkillTriggerData plain = Kill(app::ECreatureType::Small, EDamageFrom::Bullet, 1001);
        // Both kills point at the same burning creature, so only the source of the kill can
        // explain the different results below.
        byBullet.Entity = byFire.Entity = burning;
        plain.Entity = b.Creature();
        EXPECT_EQ(b.Pass({byBullet}).size(), 1u);
        // The killing buff is of type 1, the very type the condition asks for, so this death does
        // not count although the creature carries the buff.
        EXPECT_EQ(b.Pass({byFire}).size(), 0u);
        EXPECT_EQ(b.Pass({plain}).size(), 0u);
    }
}

// The fifth parameter filters by bullet class, which means looking up the bullet's config by id.
// Id 777 has none, so the kill is reported as an error and rejected.
TEST(SkillEventTriggerTest, AKillByAnUnknownBulletClassIsReportedAndDoesNotCount) {
    platform::engine::LogCapture log;
    EventBattle b(Event("KillEnemy", {"1", "0", "0", "0", "3"}));
    // Drops whatever was logged while the battle was built, so that only the two passes are
    // counted.
    log.Clear();
    EXPECT_EQ(b.Pass({Kill(app::ECreatureType::Small, EDamageFrom::Bullet, 777)}).size(), 0u);
    // The same number as a buff kill must not be looked up as a bullet, which is why exactly one
    // error is expected below.
    EXPECT_EQ(b.Pass({Kill(app::ECreatureType::Small, EDamageFrom::Buff, 777)}).size(), 0u);
    size_t reported = 0;
    for (const std::string& t : log.Texts(platform::engine::LogLevel::Error)) reported += t == "GetBulletConfig error, id:777";
    EXPECT_EQ(reported, 1u);
}

// The skill needs three hits. Two arrive in the first pass, the third waits while the hero is
// being born, and it completes the count once the birth ends.
TEST(SkillEventTriggerTest, TheHitCountRunsAcrossFramesAndWaitsOutTheMastersBirth) {
    EventBattle b(Event("OnHit", {"0", "3"}));
    EXPECT_EQ(b.Pass({Ev(ESkillTrigger::OnHit), Ev(ESkillTrigger::OnHit)}).size(), 0u);
    auto& w = b.World();
    w.AddComponent(b.Hero, InBornTag{});
    w.SetComponentEnabled<InBornTag>(b.Hero, true);
    b.Buf<SkillTriggerData>(b.Skill).Add(Ev(ESkillTrigger::OnHit));
    // Two frames, to show that the waiting event is neither read nor lost however often the pass
    // goes by.
    b.Frames(2);
    EXPECT_TRUE(b.Tags->Seen.empty());
    EXPECT_EQ(b.Buf<SkillTriggerData>(b.Skill).Length(), 1);  // kept for after the birth
    w.SetComponentEnabled<InBornTag>(b.Hero, false);
    // No new event is added. The tag comes from the kept third hit together with the two counted
    // before the birth.
    EXPECT_EQ(b.Pass({}).size(), 1u);
}

// A value that is already past the threshold does not fire again: 60 to 40 crosses one half, 40 to
// 30 starts below it. Going back up to 60 arms it again, so the fall to 45 fires.
TEST(SkillEventTriggerTest, HitPointThresholdsFireOnCrossingOnly) {
    EventBattle b(Event("OnHpLessThan", {"0.5"}));
    EXPECT_EQ(b.Pass({Hp(60, 40)}).size(), 1u);
    EXPECT_EQ(b.Pass({Hp(40, 30)}).size(), 0u);
    EXPECT_EQ(b.Pass({Hp(30, 60), Hp(60, 45)}).size(), 1u);

    EventBattle up(Event("OnHpMoreThan", {"0.5"}));
    // Rising from 40 through 50 to 70 is one crossing although an event stops exactly on the
    // threshold. The drop to 20 fires nothing, and the climb to 90 is the second crossing.
    EXPECT_EQ(up.Pass({Hp(40, 50), Hp(50, 70), Hp(70, 20), Hp(20, 90)}).size(), 2u);
}

// The share 0.3 of a maximum of 100 is 30 hit points. Losses of 10 and 10 leave 20 in CountFlag;
// the next loss of 15 makes 35, which fires once and sets the count back to 0, so the 5 left over
// are not carried on.
TEST(SkillEventTriggerTest, HitPointLossAccumulatesUntilItsShareAndStartsAgain) {
    EventBattle b(Event("OnHpLoss", {"1", "0.3"}));
    EXPECT_EQ(b.Pass({Hp(100, 90)}).size(), 0u);
    EXPECT_EQ(b.Pass({Hp(90, 80), Hp(80, 95)}).size(), 0u);  // a gain takes nothing back
    EXPECT_FLOAT_EQ(b.Props(b.Skill).CountFlag, 20);
    EXPECT_EQ(b.Pass({Hp(95, 80)}).size(), 1u);
    EXPECT_FLOAT_EQ(b.Props(b.Skill).CountFlag, 0);
}

// The buff's factor of 1 lifts a chance of 0 to a certainty, so both heals fire. It has to sit on
// the hero, the skill's master, not on the skill.
TEST(SkillEventTriggerTest, APickupHealAtZeroChanceFiresOnlyWithATriggerChanceBuff) {
    SkillTriggerData healed(ESkillTrigger::OnPickupHp);
    healed.FloatValue1 = 0.5f;
    EventBattle b(Event("OnPickupHp", {"0"}));
    EXPECT_EQ(b.Pass({healed, healed}).size(), 0u);
    b.Buffed(app::BuffType::SkillTriggerProb, 1, 0, b.Hero);
    EXPECT_EQ(b.Pass({healed, healed}).size(), 2u);

    // The third parameter is a lower limit on the event's FloatValue1: 0.5 is under 0.6, so even a
    // certain chance gives nothing.
    EventBattle floor(Event("OnPickupHp", {"1", "0", "0.6"}));
    EXPECT_EQ(floor.Pass({healed}).size(), 0u);
}

// For this event FloatValue1 holds the id of the skill that made the bullet. With the fifth
// parameter at 1 the skill's own id is skipped and only the bullet from 1001 fires; without it
// both do.
TEST(SkillEventTriggerTest, ABulletCreateSkillCanIgnoreItsOwnBullets) {
    SkillTriggerData own(ESkillTrigger::OnBulletCreate), other(ESkillTrigger::OnBulletCreate);
    own.FloatValue1 = static_cast<float>(kSkill);
    other.FloatValue1 = 1001;
    EventBattle ignoring(Event("OnBulletCreate", {"1", "0", "0", "0", "1"}));
    EXPECT_EQ(ignoring.Pass({own, other}).size(), 1u);
    EventBattle counting(Event("OnBulletCreate", {"1"}));
    EXPECT_EQ(counting.Pass({own, other}).size(), 2u);
}

// The fifth parameter is a chance so small that the roll fails. No tag comes out, yet the event's
// entity and position must already be stored as the skill's start and previous target, so that
// step cannot depend on the roll.
TEST(SkillEventTriggerTest, AfterSkillCastMovesTheStartEvenWhenTheRollFails) {
    EventBattle b(Event("AfterSkillCast", {"0", "0", "0", "1", "0.0000001"}));
    const Entity target = b.Creature();
    SkillTriggerData e = Ev(ESkillTrigger::AfterSkillCast, 7, 3001);
    e.Entity = target;
    e.Pos = {4, 5, 0};
    EXPECT_EQ(b.Pass({e}).size(), 0u);
    const SkillProperties& p = b.Props(b.Skill);
    EXPECT_EQ(p.StartInfo.StartEntity, target);
    EXPECT_EQ(p.StartInfo.StartPos.x, 4);
    EXPECT_TRUE(p.PrevTarget.Enable);
    EXPECT_EQ(p.PrevTarget.Target, target);
}

// This trigger takes no events. It watches the position in the hero's MonsterTarget, so the test
// moves that position and steps frames instead of calling Pass.
TEST(SkillEventTriggerTest, NearbyHatredFiresOnlyWithinItsRingAndRetriesEveryFrame) {
    EventBattle b(Event("OnNearbyHatred", {"1", "5", "1", "0", "0", "2"}));
    auto& w = b.World();
    // The ring runs from 2 to 5. Distance 1 is too near, 6 is too far, and 3 lies within it.
    w.AddComponent(b.Hero, MonsterTarget{true, {1, 0, 0}, Entity::Null()});
    b.Frames(3);
    EXPECT_TRUE(b.Tags->Seen.empty());
    w.GetComponent<MonsterTarget>(b.Hero).Pos = {6, 0, 0};
    b.Frames(3);
    EXPECT_TRUE(b.Tags->Seen.empty());
    w.GetComponent<MonsterTarget>(b.Hero).Pos = {0, 3, 0};
    b.Frames(1);
    EXPECT_EQ(b.Tags->Seen.size(), 1u);  // at once: the cool-down ran out while out of range
    // The cool-down of one second must still be running after 40 more frames and be over after 60.
    b.Frames(40);
    EXPECT_EQ(b.Tags->Seen.size(), 1u);
    b.Frames(20);
    EXPECT_EQ(b.Tags->Seen.size(), 2u);  // one second later
}

// The 200 events would all fire on their own, so the test only proves the cap while MaxTagsPerPass
// stays below 200.
TEST(SkillEventTriggerTest, OnePassFiresAtMostItsCapHoweverManyEventsCame) {
    EventBattle b(Event("OnHit", {}));
    const std::vector<SkillTriggerData> flood(200, Ev(ESkillTrigger::OnHit));
    EXPECT_EQ(b.Pass(flood).size(), static_cast<size_t>(SkillEventTriggers::MaxTagsPerPass));
}

// Past the cap firings are dropped, but every event still counts toward the need gate.
TEST(SkillEventTriggerTest, EventsPastTheCapStillCountTowardTheNeedGate) {
    EventBattle b(Event("OnLevelUp", {"1", "2"}));  // certain, every second event
    // With a cap of M these are 2M + 11 events, or M + 5 pairs and one odd event. M firings are
    // kept and 5 dropped. If counting stopped at the cap, the odd event would be lost and the
    // single event of the next pass could not complete a pair.
    const std::vector<SkillTriggerData> flood(2 * SkillEventTriggers::MaxTagsPerPass + 11, Ev(ESkillTrigger::OnLevelUp));
    EXPECT_EQ(b.Pass(flood).size(), static_cast<size_t>(SkillEventTriggers::MaxTagsPerPass));
    // The odd event left over is the first of the next pair.
    EXPECT_EQ(b.Pass({Ev(ESkillTrigger::OnLevelUp)}).size(), 1u);
}

// The skill is made through the global creation buffer rather than learned, which makes it a sub
// skill. Its trigger must never run, so an OnHit event has to vanish without raising
// TriggeredCount. The plain battle is used here, with the real target pass.
TEST(SkillEventTriggerTest, ASubSkillsEventsAreDroppedUnread) {
    test::SkillBattle b({Event("OnHit", {})});
    b.Global().CreateSkillBuffer.Add(CreateSkillBuffer(b.Hero, kSkill, AtkValue(5, 0, 0, ETeamId::Player), b.Hero,
                                                       {0, 0, 0}, {}, kSkill, 100.0f));
    b.Frames(2);
    const Entity sub = b.Skills(b.Hero, kSkill).at(0);
    b.Buf<SkillTriggerData>(sub).Add(Ev(ESkillTrigger::OnHit));
    b.Frames(1);
    // What is left is this frame's own cast notice: the held tag raises one every pass.
    for (const SkillTriggerData& e : b.Buf<SkillTriggerData>(sub)) EXPECT_EQ(e.Type, ESkillTrigger::OnSkillCast);
    EXPECT_LE(b.Buf<SkillTriggerData>(sub).Length(), 1);
    EXPECT_EQ(b.Props(sub).TriggeredCount, 0);
}

// Chance rolls depend only on the skill's own generator and the order of its events.
TEST(SkillEventTriggerTest, ChanceRollsRepeatExactlyWhateverTheWorkers) {
    // Builds the same battle from scratch each time, so equal results mean that the worker count
    // has no influence on the rolls.
    auto run = [](int workers) {
        EventBattle b(Event("OnHit", {"0.5"}));
        b.World().SetWorkerCount(workers);
        std::vector<size_t> out;
        // The passes get 0, 1, 2, 3, 4 events in turn, 60 over the 30 frames. At a chance of one
        // half about 30 fire, which the wide limits of 10 and 50 allow for.
        for (int f = 0; f < 30; ++f) out.push_back(b.Pass(std::vector<SkillTriggerData>(f % 5, Ev(ESkillTrigger::OnHit))).size());
        // One extra entry records whether the count ended at zero. It is no number of firings, so
        // the sum below stops before it.
        out.push_back(b.Props(b.Skill).CountFlag == 0);
        return out;
    };
    const auto serial = run(0);
    size_t fired = 0;
    for (size_t i = 0; i + 1 < serial.size(); ++i) fired += serial[i];
    EXPECT_GT(fired, 10u);
    EXPECT_LT(fired, 50u);
    // A second serial run first shows that the sequence repeats at all; only then does comparing
    // it with three workers say something about threading.
    EXPECT_EQ(serial, run(0));
    EXPECT_EQ(serial, run(3));
}

}  // namespace

namespace {

// The real passes: a starter casts once; a skill that fires on every cast of its master and casts
// for four targets would, unchecked, multiply its firings fourfold every frame.
TEST(SkillEventTriggerTest, ASkillFedByItsOwnCastsFiresAtMostItsCapEachFrame) {
    Row starter{{"id", "3052"}, {"CastCount", "1"}, {"TriggerMethod", "OnCreate"}, {"TargetMethod", "Self"},
                {"CastMethod", "Imminently"}};
    // No parameters means open filters, so the skill also reacts to casts of its own. One cast for
    // four targets brings four notices, then sixteen, and so on until the cap holds.
    Row echo = Event("AfterSkillCast", {});
    echo["TargetMethod"] = "SelfCircle";
    echo["TargetParam1"] = "1";
    echo["TargetParam2"] = "3";
    echo["TargetParam3"] = "4";
    test::SkillBattle b({starter, echo});
    // The echo skill is learned a frame before the starter, so that it exists when the starter
    // makes its only cast.
    b.Learn(b.Hero, kSkill);
    b.Frames(1);
    b.Learn(b.Hero, 3052);
    const Entity s = b.Skills(b.Hero, kSkill).at(0);
    std::vector<int> perFrame;
    int last = 0;
    for (int f = 0; f < 40; ++f) {
        b.Frames(1);
        const int now = b.Props(s).TriggeredCount;
        // TriggeredCount is a running total, so the difference from the frame before gives the
        // firings of this frame.
        perFrame.push_back(now - last);
        last = now;
    }
    EXPECT_EQ(*std::max_element(perFrame.begin(), perFrame.end()), SkillEventTriggers::MaxTagsPerPass);
    EXPECT_EQ(perFrame.back(), SkillEventTriggers::MaxTagsPerPass);  // it keeps going, no faster
    // A frame makes at most the cap's number of firings with four targets each, so this bounds the
    // notices waiting for the next one. A longer buffer would mean that events pile up.
    EXPECT_LE(b.Buf<SkillTriggerData>(s).Length(), 4 * SkillEventTriggers::MaxTagsPerPass);
}

// The target pass's cast notice reaches the casting skill itself one frame later.
TEST(SkillEventTriggerTest, ASkillCastNoticeFiresAnOnSkillCastSkillNextFrame) {
    Row starter{{"id", "3052"}, {"ClassId", "4"}, {"CastCount", "1"}, {"TriggerMethod", "OnCreate"},
                {"TargetMethod", "Self"}, {"CastMethod", "Imminently"}};
    // The filter asks for class 4, the starter's class. The listening skill is of class 7, so its
    // own cast notices cannot set it off again.
    test::SkillBattle b({starter, Event("OnSkillCast", {"4"})});
    b.Learn(b.Hero, kSkill);
    b.Frames(1);
    const Entity s = b.Skills(b.Hero, kSkill).at(0);
    b.Learn(b.Hero, 3052);
    b.Frames(1);
    // The starter casts in this frame, but its notice is only read by the trigger pass of the next
    // one, so nothing has fired yet.
    EXPECT_EQ(b.Props(s).TriggeredCount, 0);
    b.Frames(1);
    EXPECT_EQ(b.Props(s).TriggeredCount, 1);
    b.Frames(5);
    EXPECT_EQ(b.Props(s).TriggeredCount, 1);  // its own casts are of another class
}

}  // namespace
