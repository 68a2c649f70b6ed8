/*
 * Checks the hit point bars and shadows that follow monsters. BarBattle links a bar to a monster
 * by hand, and AddShadow does the same for a shadow, so neither factory is involved. Tests change
 * hit points, facing, pause or the linked entities between frames, then run frames and read fill,
 * place and tags. Bars stand still during a pause, while shadows keep turning and disappearing.
 * The last test plays one scene with different worker counts and compares the results as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/Common/MaterialFillRate.h"
#include "battle/Common/XLocal.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Monster/MonsterDropInfo.h"
#include "battle/Monster/MonsterHudSyncSystem.h"
#include "battle/Monster/ProgressBarComponent.h"
#include "battle/Monster/ShadowParentComponent.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Monster/MonsterBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

namespace {

using test::MonsterBattle;

// A monster of row 12 with a bar linked the way the bar factory links it.
struct BarBattle : MonsterBattle {
    Entity Monster, Bar;
    BarBattle() {
        MonsterBattle::Order order;
        order.Id = 12;
        order.Pos = {4, 2, 0};
        Monster = MakeOne(order);
        auto& w = World();
        Bar = w.CreateEntity();
        w.AddComponent(Bar, EntityTransform{});
        w.AddComponent(Bar, MaterialFillRate{0.5f});
        // The component is set, not added: a monster already carries it, switched off when its row
        // shows no bar, as row 12 does. Link first, then enable, so the enabled component already
        // points at a bar.
        w.SetComponent(Monster, ProgressBarComponent{Bar});
        w.SetComponentEnabled<ProgressBarComponent>(Monster, true);
    }
    // Places the monster and runs a frame; the bar takes the position from before the movement.
    void FrameAt(float3 pos) {
        World().GetComponent<EntityTransform>(Monster).Position = pos;
        Frames(1);
    }
    float Fill() { return World().GetComponent<MaterialFillRate>(Bar).Value; }
    float3 BarAt() { return World().GetComponent<EntityTransform>(Bar).Position; }
};

// Fill is CurHp / MaxHp - 0.5, so it runs from -0.5 for empty to 0.5 for full. Above is the bar's
// height over the monster, 0.5 times its scale.
struct BarCase {
    const char* Name;
    int32_t CurHp, MaxHp;
    float Scale, Fill, Above;
};

TEST(MonsterHudTest, TheBarShowsTheHitPointShareAboveItsMonster) {
    platform::engine::LogCapture log;
    // 10 of 40 gives 0.25 - 0.5 = -0.25. Negative hit points are not clamped: -20 of 40 gives -1.
    // A maximum of zero or less counts as empty, which avoids the division.
    const BarCase cases[] = {
        {"full", 40, 40, 1, 0.5f, 0.5f},      {"quarter", 10, 40, 1, -0.25f, 0.5f},
        {"none", 0, 40, 1, -0.5f, 0.5f},      {"below zero", -20, 40, 1, -1.0f, 0.5f},
        {"scale 2", 40, 40, 2, 0.5f, 1.0f},   {"no maximum", 5, 0, 1, -0.5f, 0.5f},
        {"negative maximum", 5, -10, 1, -0.5f, 0.5f},
    };
    for (const BarCase& c : cases) {
        BarBattle b;
        auto& w = b.World();
        auto& creature = w.GetComponent<CreatureProperties>(b.Monster);
        creature.CurHp = c.CurHp;
        creature.MaxHp = c.MaxHp;
        creature.OriginScale = c.Scale;
        // Both scales get the same value, so this test doesn't tell which of them the bar uses.
        // The bar's own scale has to stay 1.
        w.GetComponent<EntityTransform>(b.Monster).Scale = c.Scale;
        b.FrameAt({3, -2, 0});
        EXPECT_EQ(b.Fill(), c.Fill) << c.Name;
        EXPECT_NEAR(b.BarAt().x, 3, 1e-6f) << c.Name;
        EXPECT_NEAR(b.BarAt().y, -2 + c.Above, 1e-6f) << c.Name;
        EXPECT_EQ(w.GetComponent<EntityTransform>(b.Bar).Scale, 1.0f) << c.Name;
    }
}

// Half the hit points give a fill of 0. Healing and moving during the pause must not show until
// the first frame after it, which then catches up with both at once.
TEST(MonsterHudTest, APausedBarKeepsItsFillAndPlace) {
    platform::engine::LogCapture log;
    BarBattle b;
    auto& creature = b.World().GetComponent<CreatureProperties>(b.Monster);
    creature.MaxHp = 40;
    creature.CurHp = 20;
    b.FrameAt({1, 1, 0});
    EXPECT_EQ(b.Fill(), 0.0f);
    b.Global().SetInPause(true);
    // The component is fetched again because a frame has run since the earlier reference was
    // taken.
    b.World().GetComponent<CreatureProperties>(b.Monster).CurHp = 40;
    b.FrameAt({5, 5, 0});
    EXPECT_EQ(b.Fill(), 0.0f);
    EXPECT_NEAR(b.BarAt().y, 1.5f, 1e-6f);
    b.Global().SetInPause(false);
    b.FrameAt({5, 5, 0});
    EXPECT_EQ(b.Fill(), 0.5f);
    EXPECT_NEAR(b.BarAt().y, 5.5f, 1e-6f);
}

struct LostBarCase {
    const char* Name;
    bool DyingAlready;  // a death asked for this frame, with drops
    size_t Drops;
};

TEST(MonsterHudTest, AMonsterWhoseBarWasDestroyedDiesWithItsEventsAndNoDrops) {
    // A lost bar alone kills without drops, although the monster has a drop entry. If a normal
    // death was already requested, that request stands and its one drop is kept.
    const LostBarCase cases[] = {{"alive", false, 0}, {"dying this frame", true, 1}};
    for (const LostBarCase& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        BarBattle b;
        auto& w = b.World();
        // Made as a small monster and turned into a boss afterwards, so the boss count has to be
        // set by hand below. It must end at 0 in both cases, which shows the death is counted
        // once.
        w.GetComponent<CreatureProperties>(b.Monster).Type = app::ECreatureType::Boss;
        w.GetBuffer<MonsterDropInfo>(b.Monster).Add({false, false, 4, 1});
        b.Global().SetCurrBossCount(1);
        // The monster's component still points at the destroyed bar and stays enabled. That
        // dangling link is what the next frame has to notice.
        w.DestroyEntity(b.Bar);
        if (c.DyingAlready) {
            w.SetComponent(b.Monster, EnterDieTag{});
            w.SetComponentEnabled<EnterDieTag>(b.Monster, true);
        }
        // Each frame's drop requests are served at the start of the next.
        size_t drops = 0;
        // Adding up three frames also catches a drop that is late or made twice, which a single
        // look at the queue would miss.
        for (int frame = 0; frame < 3; ++frame) {
            b.Frames(1);
            drops += static_cast<size_t>(b.Global().DropItemCreateBuffer.Length());
        }
        EXPECT_TRUE(w.Exists(b.Monster));
        EXPECT_FALSE(w.IsComponentEnabled<ProgressBarComponent>(b.Monster));
        EXPECT_TRUE(w.IsComponentEnabled<InDeadTag>(b.Monster));
        EXPECT_EQ(drops, c.Drops);
        EXPECT_EQ(b.Global().CurrBossCount(), 0);
        bool bossDead = false;
        // The fixture fills the UI slot with a system that keeps the hero's events, so an event
        // from any of the three frames is still here.
        for (const UIUpdateBuffer& ui : w.GetBuffer<UIUpdateBuffer>(b.Hero))
            bossDead = bossDead || ui.Type == UIEventToTS::OnBossDead;
        EXPECT_TRUE(bossDead);
    }
}

// A shadow as the shadow factory makes it: right-facing offset, not turned.
Entity AddShadow(platform::ecs::World& w, Entity parent, float offsetX) {
    const Entity s = w.CreateEntity();
    // The false is the turned-left state. The third value keeps the right-facing offset, so
    // turning left and back can restore x exactly, without adding up changes.
    w.AddComponent(s, ShadowParentComponent{parent, false, offsetX});
    w.AddComponent(s, XLocal{{offsetX, -0.3f, 0}, platform::engine::quaternion::identity(), 1});
    return s;
}

TEST(MonsterShadowTest, AShadowMirrorsWithItsMonstersFacingAlsoWhilePaused) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    auto& w = b.World();
    MonsterBattle::Order order;
    // Row 18 has no move mode, and the test relies on the facing it sets by hand still being there
    // when the shadow is updated.
    order.Id = 18;
    order.Pos = {3, 0, 0};
    const Entity m = b.MakeOne(order);
    ASSERT_TRUE(w.HasComponent<CreatureForward>(m));
    // Made already facing left: mirrored on the first frame.
    w.GetComponent<CreatureForward>(m).LookingLeft = true;
    const Entity s = AddShadow(w, m, 0.4f);
    b.Frames(1);
    EXPECT_EQ(w.GetComponent<XLocal>(s).Position, (float3{-0.4f, -0.3f, 0}));
    EXPECT_TRUE(w.GetComponent<ShadowParentComponent>(s).TurnLeft);
    // Only x changes sign when the shadow turns. The pause checks that facing is followed even
    // while the battle stands still.
    b.Global().SetInPause(true);
    w.GetComponent<CreatureForward>(m).LookingLeft = false;
    b.Frames(1);
    EXPECT_EQ(w.GetComponent<XLocal>(s).Position, (float3{0.4f, -0.3f, 0}));
    EXPECT_FALSE(w.GetComponent<ShadowParentComponent>(s).TurnLeft);

    // A parent without a facing keeps the right-facing offset.
    const Entity still = w.CreateEntity();
    // Has creature data but no CreatureForward, so there is no facing to read. The battle is still
    // paused here.
    w.AddComponent(still, CreatureProperties{});
    const Entity s2 = AddShadow(w, still, 0.7f);
    b.Frames(2);
    EXPECT_EQ(w.GetComponent<XLocal>(s2).Position, (float3{0.7f, -0.3f, 0}));
}

TEST(MonsterShadowTest, AShadowGoesWithADeadOrGoneMonsterAlsoWhilePaused) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    auto& w = b.World();
    MonsterBattle::Order order;
    order.Id = 18;
    order.Pos = {3, 0, 0};
    const Entity dead = b.MakeOne(order);
    order.Pos = {-3, 0, 0};
    const Entity gone = b.MakeOne(order);
    const Entity s1 = AddShadow(w, dead, 0.4f);
    const Entity s2 = AddShadow(w, gone, 0.4f);
    b.Frames(1);
    ASSERT_TRUE(w.Exists(s1) && w.Exists(s2));
    b.Global().SetInPause(true);
    // The dead state is set directly, skipping the death request, because requests are not handled
    // during a pause. The other monster is removed outright, leaving its shadow with a parent that
    // no longer exists.
    w.SetComponentEnabled<InDeadTag>(dead, true);
    w.DestroyEntity(gone);
    b.Frames(1);
    EXPECT_FALSE(w.Exists(s1));
    EXPECT_FALSE(w.Exists(s2));
    // The dead monster itself stays for its death delay.
    EXPECT_TRUE(w.Exists(dead));
}

// Plays one fixed scene and returns it as text: a line per monster in the order they were made,
// then a line per remaining shadow in query order. A change in that query order therefore counts
// as a difference too.
std::vector<std::string> PlayHud(uint32_t workers) {
    platform::engine::LogCapture log;
    BarBattle b;
    b.World().SetWorkerCount(workers);
    auto& w = b.World();
    std::vector<std::pair<Entity, Entity>> pairs;
    for (int i = 0; i < 10; ++i) {
        MonsterBattle::Order order;
        order.Id = 18;
        order.Pos = {static_cast<float>(i), 3, 0};
        const Entity m = b.MakeOne(order);
        auto& c = w.GetComponent<CreatureProperties>(m);
        c.MaxHp = 10;
        // Hit points 0 to 9 of 10 give each bar its own fill, from -0.5 to 0.4, so results mixed
        // up between monsters would show.
        c.CurHp = i;
        const Entity bar = w.CreateEntity();
        w.AddComponent(bar, EntityTransform{});
        w.AddComponent(bar, MaterialFillRate{});
        w.SetComponent(m, ProgressBarComponent{bar});
        w.SetComponentEnabled<ProgressBarComponent>(m, true);
        pairs.emplace_back(m, bar);
        AddShadow(w, m, 0.1f * static_cast<float>(i));
        w.GetComponent<CreatureForward>(m).LookingLeft = i % 2 == 0;
    }
    // Destroys bars 0, 3, 6 and 9, so deaths from a lost bar run in the same frames as ordinary
    // bar updates.
    for (size_t i = 0; i < pairs.size(); i += 3) w.DestroyEntity(pairs[i].second);
    b.Frames(5);
    std::vector<std::string> out;
    for (const auto& [m, bar] : pairs) {
        // Existence is checked first, because a monster or its bar may be gone by now. A row
        // without a bar holds just the one digit.
        std::string row = std::to_string(w.Exists(m));
        if (w.Exists(bar)) {
            const auto p = w.GetComponent<EntityTransform>(bar).Position;
            row += " " + std::to_string(w.GetComponent<MaterialFillRate>(bar).Value) + " " + std::to_string(p.x) +
                   " " + std::to_string(p.y);
        }
        out.push_back(row);
    }
    w.Query<const ShadowParentComponent, const XLocal>().ForEach(
        [&](const ShadowParentComponent& sp, const XLocal& l) {
            out.push_back(std::to_string(sp.TurnLeft) + " " + std::to_string(l.Position.x));
        });
    return out;
}

TEST(MonsterHudTest, BarsAndShadowsAreTheSameOnAnyNumberOfWorkers) {
    // Zero workers gives the serial result to compare with. Each call builds a fresh battle, so
    // the two runs share no entities.
    const auto serial = PlayHud(0);
    EXPECT_EQ(serial, PlayHud(3));
}

}  // namespace
