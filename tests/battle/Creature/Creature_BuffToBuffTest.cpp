// The two creature systems that turn buffs into further buffs: interval buffs re-applying their
// buff, and stacked element buffs upgrading to their advanced buff behind the hero-feature gate.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/EPlayerFeature.h"
#include "battle/Buff/BuffIntervalAddBuff.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/ShieldBuffer.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using app::EElement;
using battle::test::CombatBattle;
using platform::ecs::Entity;

namespace {

// Holds one creature with hand-made buffs, so a test sets layers and attackers directly without
// the factory. A frame is run, then the test reads what the systems left behind: requests in the
// global queue and Remove messages on the buff entities.
struct BuffWorld {
    CombatBattle B;
    Entity M;        // the buffed creature
    Entity Monster;  // an attacker of the monsters' side

    explicit BuffWorld(float step = 0.25f) {
        // Set before Start; 0.25 is exact in binary, so intervals such as 0.5 s fall on whole
        // frames.
        B.W.Clock.SetFrameStep(step);
        B.Start();
        M = B.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {3, 0, 0});
        Monster = B.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {-3, 0, 0});
    }
    platform::ecs::World& W() { return B.World(); }

    // A buff is tied to its creature both ways, by Master in its properties and by an entry in the
    // creature's BuffEntities. The attacker matters as much as the id, since the element upgrade
    // treats the hero's stacks differently.
    Entity Buff(int32_t id, app::BuffType type, Entity attacker, int32_t layer = 1) {
        BuffTag tag;
        tag.BuffId = id;
        tag.BuffType = type;
        BuffProperties p;
        p.BuffId = id;
        p.Attacker = attacker;
        p.Master = M;
        p.Layer = layer;
        const Entity b = W().CreateEntity(tag, p);
        W().AddBuffer<BuffUpdateBuffer>(b);
        // The message buffer starts out empty and disabled, so a Remove found later was sent
        // during the test's frames.
        W().SetBufferEnabled<BuffUpdateBuffer>(b, false);
        W().GetBuffer<BuffEntities>(M).Add({b});
        return b;
    }
    // The timer starts at 0, which makes the first request due in the first frame. Buff id 40 is
    // what the requests later name as FromId, while addId is the buff they ask for.
    Entity Interval(float interval, int32_t addId, Entity attacker) {
        const Entity b = Buff(40, app::BuffType::Lighting, attacker);
        W().AddComponent(b, BuffIntervalAddBuff{interval, 0, addId, attacker});
        return b;
    }
    // The buff requests queued this frame (the factory takes them at the start of the next).
    std::vector<CreateBuffData> Requests() {
        std::vector<CreateBuffData> out;
        for (const CreateBuffData& r : B.Global().CreateBuffData) out.push_back(r);
        return out;
    }
    // Looks at the message itself and not at whether the buff entity is gone, so it tells that the
    // end was asked for, not that it was carried out.
    bool RemoveSent(Entity b) {
        for (const BuffUpdateBuffer& e : W().GetBuffer<BuffUpdateBuffer>(b))
            if (e.Value == EBuffUpdate::Remove) return true;
        return false;
    }
};

// ---- interval buffs ---------------------------------------------------------------------------

struct IntervalCase {
    std::string Name;
    float Interval = 0;
    std::vector<int> Frames;  // frames (1-based) with a request, over 7
};

class IntervalTable : public ::testing::TestWithParam<IntervalCase> {};

// A new interval starts at the frame of the request, and time beyond the interval is lost. With
// 0.6 s at 0.25 s a frame, the request of frame 1 is followed by one in frame 4, after 0.75 s; the
// 0.15 s over is dropped, so the next is in frame 7. Carried over, it would come in frame 6.
TEST_P(IntervalTable, TheBuffIsAskedForAtOnceAndThenEveryIntervalInWholeFrames) {
    const IntervalCase& c = GetParam();
    BuffWorld w;
    w.Interval(c.Interval, 555, w.B.Hero);
    std::vector<int> frames;
    for (int i = 1; i <= 7; ++i) {
        w.B.Frames(1);
        const auto r = w.Requests();
        if (r.empty()) continue;
        frames.push_back(i);
        // One request a frame is the most, even for an interval of zero or less, which asks in
        // each frame without looping to catch up.
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].Master, w.M);
        EXPECT_EQ(r[0].BuffId, 555);
        EXPECT_EQ(r[0].Attacker, w.B.Hero);
        EXPECT_EQ(r[0].ContTime, 0.0f);
        EXPECT_EQ(r[0].From, EBuffFrom::Buff);
        EXPECT_EQ(r[0].FromId, 40);
    }
    EXPECT_EQ(frames, c.Frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntervalTable,
                         ::testing::Values(IntervalCase{"HalfSecond", 0.5f, {1, 3, 5, 7}},
                                           IntervalCase{"OvershootDropped", 0.6f, {1, 4, 7}},
                                           IntervalCase{"Zero", 0, {1, 2, 3, 4, 5, 6, 7}},
                                           IntervalCase{"Negative", -1, {1, 2, 3, 4, 5, 6, 7}}),
                         [](const auto& info) { return info.param.Name; });

struct IntervalStopCase {
    std::string Name;
    std::function<void(BuffWorld&, Entity buff)> Setup;
    bool Removed = false;
};

class IntervalStopTable : public ::testing::TestWithParam<IntervalStopCase> {};

// Each setup acts before the first frame, when a request is due at once. An interval of 0.5 s
// would otherwise ask in frames 1 and 3, so three frames are enough to see it.
TEST_P(IntervalStopTable, NothingIsAskedFor) {
    const IntervalStopCase& c = GetParam();
    BuffWorld w;
    const Entity b = w.Interval(0.5f, 555, w.B.Hero);
    c.Setup(w, b);
    for (int i = 0; i < 3; ++i) {
        w.B.Frames(1);
        EXPECT_TRUE(w.Requests().empty());
    }
    // The timer was not advanced either, so a stopped buff is still due at once. Of the four
    // causes, only the vanished attacker also ends the buff.
    EXPECT_EQ(w.W().GetComponent<BuffIntervalAddBuff>(b).Timer, 0.0f);
    EXPECT_EQ(w.RemoveSent(b), c.Removed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalStopTable,
    ::testing::Values(
        IntervalStopCase{"Disabled",
                         [](BuffWorld& w, Entity b) { w.W().SetComponentEnabled<BuffIntervalAddBuff>(b, false); }},
        IntervalStopCase{"MasterDead", [](BuffWorld& w, Entity) { w.W().SetComponentEnabled<InDeadTag>(w.M, true); }},
        IntervalStopCase{"Paused", [](BuffWorld& w, Entity) { w.B.Global().SetInPause(true); }},
        IntervalStopCase{"AttackerGone",
                         [](BuffWorld& w, Entity b) {
                             // Creating and destroying an entity gives a handle that is not null
                             // but no longer refers to a living entity.
                             const Entity gone = w.W().CreateEntity();
                             w.W().DestroyEntity(gone);
                             // Only the interval component's attacker is replaced; the one in
                             // BuffProperties stays the hero. The removal therefore follows from
                             // this field.
                             w.W().GetComponent<BuffIntervalAddBuff>(b).Attacker = gone;
                         },
                         true}),
    [](const auto& info) { return info.param.Name; });

// ---- element buffs ----------------------------------------------------------------------------

ElementConfig Row(EElement id, int32_t basic, int32_t need, int32_t adv, bool clean) {
    ElementConfig r;
    r.Id = id;
    r.BuffId = basic;
    r.NeedLayer = need;
    r.AdvBuffId = adv;
    r.CleanBasicBuff = clean;
    return r;
}

// Fire 501 -> 502 at 3 (ends the basic), Ice 511 ends at 2 (no advanced), Poison never, Dark
// 531 -> 532 at 1 (keeps the basic).
void UseElementRows(BuffWorld& w) {
    auto& cache = w.W().GetComponent<CacheProperties>(w.B.Scene.Cache);
    // The table is shared as const, so it is not edited in place: a whole new one is put into the
    // cache component, before the first frame reads it.
    cache.ElementConfig = std::make_shared<const CacheElementConfig>(
        CacheElementConfig{{Row(EElement::Fire, 501, 3, 502, true), Row(EElement::Ice, 511, 2, 0, true),
                            Row(EElement::Poison, 521, 0, 522, true), Row(EElement::Dark, 531, 1, 532, false)}});
}

struct Stack {
    int32_t BuffId = 0;
    int32_t Layer = 1;
    bool ByHero = false;
};
struct Asked {
    int32_t BuffId = 0;
    bool ByHero = false;
    EElement Element = EElement::None;
};

// Buffs are listed in the order they are attached, which matters when two stacks share an id.
// Requests are matched by position, so their order is part of what is expected, and every index
// not in Removed must have received no Remove.
struct ElementCase {
    std::string Name;
    std::vector<Stack> Buffs;
    std::vector<int32_t> Features;
    std::vector<Asked> Requests;
    std::vector<size_t> Removed;  // indices into Buffs
    bool Dead = false;
};

class ElementTable : public ::testing::TestWithParam<ElementCase> {};

TEST_P(ElementTable, StacksAtTheRowsCountUpgrade) {
    const ElementCase& c = GetParam();
    BuffWorld w;
    UseElementRows(w);
    auto features = w.B.Global().PlayerFeatures;
    // The features are what open the gate for the hero's stacks, so they go in before the frame in
    // which the stacks are judged.
    for (int32_t f : c.Features) features.Add({f});
    std::vector<Entity> buffs;
    for (const Stack& s : c.Buffs)
        buffs.push_back(w.Buff(s.BuffId, app::BuffType::Damage, s.ByHero ? w.B.Hero : w.Monster, s.Layer));
    if (c.Dead) w.W().SetComponentEnabled<InDeadTag>(w.M, true);
    w.B.Frames(1);
    const auto requests = w.Requests();
    // Stops the test on a different count, because the loop below indexes both lists together.
    ASSERT_EQ(requests.size(), c.Requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].Master, w.M);
        EXPECT_EQ(requests[i].BuffId, c.Requests[i].BuffId);
        EXPECT_EQ(requests[i].Attacker, c.Requests[i].ByHero ? w.B.Hero : w.Monster);
        EXPECT_EQ(requests[i].ContTime, 0.0f);
        EXPECT_EQ(requests[i].From, EBuffFrom::Element);
        EXPECT_EQ(requests[i].FromId, static_cast<int32_t>(c.Requests[i].Element));
    }
    for (size_t i = 0; i < buffs.size(); ++i) {
        const bool removed = std::find(c.Removed.begin(), c.Removed.end(), i) != c.Removed.end();
        EXPECT_EQ(w.RemoveSent(buffs[i]), removed) << i;
    }
}

constexpr int32_t FireAdv = static_cast<int32_t>(app::EPlayerFeature::FireAdv);
constexpr int32_t IceAdv = static_cast<int32_t>(app::EPlayerFeature::IceAdv);
// For each row, the first stack of its buff that passes the gate is the one judged. The hero's
// fire stack needs FireAdv, while his dark stack passes without a feature. Of {501, 1} and {501,
// 3}, both the monster's, the first passes with 1 layer of 3 and nothing happens, although the
// second is full. A gated stack is skipped instead, so the one after it can upgrade. A count of 0
// switches a row off; it does not mean that the count is always reached. An advanced id of 0 ends
// the stack without a request.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementTable,
    ::testing::Values(
        ElementCase{"MonsterFireUpgradesAndEnds", {{501, 3}}, {}, {{502, false, EElement::Fire}}, {0}},
        ElementCase{"AboveTheCount", {{501, 5}}, {}, {{502, false, EElement::Fire}}, {0}},
        ElementCase{"BelowTheCount", {{501, 2}}, {}, {}, {}},
        ElementCase{"HeroFireWithoutTheFeature", {{501, 3, true}}, {}, {}, {}},
        ElementCase{"HeroFireWithTheFeature", {{501, 3, true}}, {FireAdv}, {{502, true, EElement::Fire}}, {0}},
        ElementCase{"AnotherFeatureDoesNotOpenFire", {{501, 3, true}}, {IceAdv}, {}, {}},
        ElementCase{"NoAdvancedBuffJustEnds", {{511, 2}}, {}, {}, {0}},
        ElementCase{"CountZeroNeverUpgrades", {{521, 9}}, {}, {}, {}},
        ElementCase{"HeroDarkPassesAndKeepsTheBasic", {{531, 1, true}}, {}, {{532, true, EElement::Dark}}, {}},
        ElementCase{"AGatedStackIsPassedOver", {{501, 3, true}, {501, 3}}, {}, {{502, false, EElement::Fire}}, {1}},
        ElementCase{"TheFirstPassingStackDecides", {{501, 1}, {501, 3}}, {}, {}, {}},
        ElementCase{"RowsInTableOrder",
                    {{531, 2}, {501, 3}},
                    {},
                    {{502, false, EElement::Fire}, {532, false, EElement::Dark}},
                    {1}},
        ElementCase{"DeadMaster", {{501, 3}}, {}, {}, {}, true}),
    [](const auto& info) { return info.param.Name; });

TEST(Creature_ElementBuffTest, NoElementTableNoUpgrade) {
    BuffWorld w;
    auto& cache = w.W().GetComponent<CacheProperties>(w.B.Scene.Cache);
    // Three layers of 501 from the monster would upgrade with the rows used above, so the missing
    // table alone explains the empty queue.
    cache.ElementConfig = nullptr;
    w.Buff(501, app::BuffType::Damage, w.Monster, 3);
    w.B.Frames(1);
    EXPECT_TRUE(w.Requests().empty());
}

// ---- both, and the shields, whatever the threads ----------------------------------------------

std::string Mixed(uint32_t workers) {
    BuffWorld w;
    w.W().SetWorkerCount(workers);
    UseElementRows(w);
    std::vector<Entity> creatures;
    for (int i = 0; i < 40; ++i) {
        const Entity c = w.B.Make(app::ECreatureType::Small, ETeamId::Monster, 500, {static_cast<float>(i), 2, 0});
        creatures.push_back(c);
        BuffProperties p;
        // Indices spread the cases: odd ones carry 501 with 1 or 3 layers against a count of 3,
        // even ones 531 with 0 or 2 against a count of 1. Every third buff is the hero's, and no
        // feature is set, so 501 at index 3 is gated while index 7 has the same 3 layers from the
        // monster.
        p.BuffId = i % 2 ? 501 : 531;
        p.Attacker = i % 3 ? w.Monster : w.B.Hero;
        p.Master = c;
        p.Layer = i % 4;
        const Entity b = w.W().CreateEntity(BuffTag{}, p);
        w.W().AddBuffer<BuffUpdateBuffer>(b);
        w.W().GetBuffer<BuffEntities>(c).Add({b});
        CreatureDataProcess shield{};
        shield.Type = ECreatureDataProcess::AddShield;
        shield.IntValue1 = i % 3;
        shield.AddPercent = 0.1f;
        // Values run from 0 to 1 in steps of 0.25, the length of one frame, so neighbouring
        // creatures get different shields.
        shield.FloatValue2 = 0.25f * static_cast<float>(i % 5);
        w.B.Request(c, shield);
    }
    std::string out;
    for (int f = 0; f < 6; ++f) {
        // Hits are queued anew before each frame, on every third creature, so that damage and
        // shields are worked on alongside the buff systems.
        for (size_t i = 0; i < creatures.size(); i += 3) w.B.Queue(creatures[i], CombatBattle::Hit(w.B.Hero, 20));
        w.B.Frames(1);
        // Requests are written in queue order, so threads that queue the same requests in another
        // order also make the strings differ. Entity indices are part of the text, which means
        // they too must come out the same in each run.
        for (const CreateBuffData& r : w.Requests()) out += fmt::format("r{}:{}:{};", r.Master.Index, r.BuffId, r.Attacker.Index);
        for (const Entity c : creatures) {
            for (const ShieldBuffer& s : w.W().GetBuffer<ShieldBuffer>(c))
                out += fmt::format("s{}:{}:{}:{};", c.Index, s.Id, s.Value, s.Timer);
            out += fmt::format("h{};", w.B.Props(c).CurHp);
            auto requests = w.W().GetBuffer<CreatureDataProcess>(c);
            // What is left in the creature's request buffer counts as well, so a request handled a
            // frame late shows up even if the hit points agree.
            out += fmt::format("q{};", requests.Length());
        }
        for (const auto& [owner, t] : w.B.Last().Triggers)
            out += fmt::format("t{}:{}:{};", owner.Index, static_cast<int>(t.Type), t.IntValue1);
        out += "|";
    }
    return out;
}

TEST(Creature_BuffToBuffTest, TheSameRunWhateverTheThreads) {
    const std::string serial = Mixed(0);
    // Comparing two runs without workers comes first: if these differ, the cause lies in the run
    // itself, and the comparison with three workers below would say nothing about threads.
    EXPECT_EQ(serial, Mixed(0));
    EXPECT_EQ(serial, Mixed(3));
}

}  // namespace
