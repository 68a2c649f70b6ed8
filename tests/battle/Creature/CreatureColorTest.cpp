/*
 * Checks how a creature's tint eases towards the colour and strength its state asks for, and when
 * the view is told. The first tests call CreatureColor::Fade directly with hand-made values. The
 * others run booted battles in which TintBattle sets a freeze or curse on a monster, frames pass,
 * and the test reads the eased blend components and drains the reports from the view buffer. The
 * last test compares a mixed group of monsters across worker counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Utility/ColorHelper.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Common/MaterialBlendColor.h"
#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureColor.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Monster/MonsterBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float4;

namespace {

using test::MonsterBattle;

constexpr float kDt = 1.0f / 60;
constexpr float4 kWhite{1, 1, 1, 1};
constexpr float4 kBlue{0, 0, 1, 1};

// One row calls Fade Frames times with the same state and Dt, always starting from white. EndRed
// is enough to follow the colour, since white and blue differ in red.
struct FadeCase {
    const char* Name;
    float Opacity;  // at the start
    float4 State;
    float StateOpacity;
    float Dt;
    int Frames;
    float EndOpacity;
    float EndRed;  // from white
};

TEST(CreatureColorTest, TheFlashFadesToTheStateAtFourPerSecond) {
    // One frame's share, 4/60 or about 0.067. Strength falls by k per frame, while colour covers k
    // of its remaining distance. Eight frames towards blue give a strength of 1 - 8/15 = 0.467 and
    // a red of (14/15)^8, about 0.576. In the long frames the share is 4 * 0.5 = 2, so red goes
    // from 1 to -1 and then back to 1.
    const float k = 4 * kDt;
    const FadeCase cases[] = {
        // 0.25 s from a full flash to none: 15 frames at 60 Hz.
        {"flash, no state", 1, kWhite, 0, kDt, 15, 0, 1},
        // Frozen: 0.125 s to 0.5; the eighth frame ends below it, the ninth sets it.
        {"flash, frozen, 8", 1, kBlue, 0.5f, kDt, 8, 1 - 8 * k, std::pow(1 - k, 8.0f)},
        {"flash, frozen, 9", 1, kBlue, 0.5f, kDt, 9, 0.5f, std::pow(1 - k, 9.0f)},
        // A new freeze raises the strength at once.
        {"freeze starts", 0, kBlue, 0.5f, kDt, 1, 0.5f, 1 - k},
        // A frame longer than 0.25 s overshoots the colour and the strength, then swings back.
        {"long frame", 1, kBlue, 0.5f, 0.5f, 1, -1, -1},
        {"long frame, swing back", 1, kBlue, 0.5f, 0.5f, 2, 0.5f, 1},
    };
    for (const FadeCase& c : cases) {
        // Carried from call to call: Fade compares the state with it and stores the state in it.
        float4 last = kWhite;
        MaterialBlendColor color{kWhite};
        MaterialBlendOpacity opacity{c.Opacity};
        for (int i = 0; i < c.Frames; ++i) CreatureColor::Fade(c.State, c.StateOpacity, c.Dt, last, color, opacity);
        EXPECT_NEAR(opacity.Value, c.EndOpacity, 1e-5f) << c.Name;
        EXPECT_NEAR(color.Value.x, c.EndRed, 1e-5f) << c.Name;
        // Exact, unlike the eased values above: the state is taken over whole in the first call.
        EXPECT_EQ(last, c.State) << c.Name;
    }
}

// The return value says whether the state's colour differs from the last one, not whether the
// blend is still moving.
TEST(CreatureColorTest, OnlyAColourChangeIsReported) {
    float4 last = kWhite;
    MaterialBlendColor color{kWhite};
    MaterialBlendOpacity opacity{0};
    EXPECT_FALSE(CreatureColor::Fade(kWhite, 0, kDt, last, color, opacity));
    EXPECT_TRUE(CreatureColor::Fade(kBlue, 0.5f, kDt, last, color, opacity));
    EXPECT_FALSE(CreatureColor::Fade(kBlue, 0.5f, kDt, last, color, opacity));
    // A red of 0.005 against 0 is close enough to count as the same colour, and the drop in
    // strength from 0.5 to 0.2 is not reported by itself.
    EXPECT_FALSE(CreatureColor::Fade({0.005f, 0, 1, 1}, 0.2f, kDt, last, color, opacity));
}

// Adds only what is missing, so it can be called on any monster. The freeze tag is added disabled,
// which lets tests set its type and switch it on later without adding a component.
void AddViewAndFreeze(platform::ecs::World& w, Entity m) {
    if (!w.HasBuffer<HybridActionBuffer>(m)) w.AddBuffer<HybridActionBuffer>(m);
    // Drops whatever was queued before, so it is not mistaken for a report of the test.
    w.GetBuffer<HybridActionBuffer>(m).Clear();
    if (!w.HasComponent<InFreezeTag>(m)) {
        w.AddComponent(m, InFreezeTag{});
        w.SetComponentEnabled<InFreezeTag>(m, false);
    }
}

// A monster with a view buffer nothing empties, so a test sees every report.
struct TintBattle : MonsterBattle {
    Entity M;
    TintBattle() {
        MonsterBattle::Order order;
        order.Id = 18;
        order.Pos = {3, 3, 0};
        M = MakeOne(order);
        AddViewAndFreeze(World(), M);
    }
    // The type is written even when switching off, so Freeze(false) also resets it to
    // EFreezeType::Freeze.
    void Freeze(bool on, EFreezeType type = EFreezeType::Freeze) {
        World().GetComponent<InFreezeTag>(M).Type = type;
        World().SetComponentEnabled<InFreezeTag>(M, on);
    }
    // The buff entity carries nothing but its tag and counts through the BuffEntities link.
    // Clearing that buffer is how a test ends the curse.
    void Curse() {
        auto& w = World();
        const Entity buff = w.CreateEntity();
        BuffTag tag;
        tag.BuffType = app::BuffType::Curse;
        w.AddComponent(buff, tag);
        w.GetBuffer<BuffEntities>(M).Add(BuffEntities{buff});
    }
    // The reports since the last call: colour and strength.
    std::vector<std::pair<float4, float>> Reports() {
        std::vector<std::pair<float4, float>> out;
        auto views = World().GetBuffer<HybridActionBuffer>(M);
        for (const HybridActionBuffer& a : views) {
            // Any other kind of action in the view buffer fails the test that called Reports.
            EXPECT_EQ(a.HybridActionType, HybridActionType::SetColor);
            out.emplace_back(a.Color, a.FloatValue);
        }
        // Without this the next call would return the same reports again.
        views.Clear();
        return out;
    }
    // The blend as it stands now, part-way through a fade, whereas a report carries the target.
    float Opacity() { return World().GetComponent<MaterialBlendOpacity>(M).Value; }
    float4 Color() { return World().GetComponent<MaterialBlendColor>(M).Value; }
};

using Reports = std::vector<std::pair<float4, float>>;

TEST(CreatureColorTest, AFreezeHidesACurseAndEachChangeIsReportedOnce) {
    platform::engine::LogCapture log;
    TintBattle b;
    b.Curse();
    b.Freeze(true);
    b.Frames(1);
    EXPECT_EQ(b.Opacity(), 0.5f);
    EXPECT_EQ(b.Reports(), (Reports{{kBlue, 0.5f}}));
    b.Frames(30);
    EXPECT_TRUE(b.Reports().empty());
    // The share left of the starting red is (14/15)^31, about 0.118.
    EXPECT_NEAR(b.Color().x, std::pow(1 - 4 * kDt, 31.0f), 1e-4f);  // eased for 31 frames
    // This field holds the target colour at once, while the blend colour is still easing towards
    // it.
    EXPECT_EQ(b.World().GetComponent<CreatureProperties>(b.M).Color, kBlue);

    b.Freeze(false);
    b.Frames(1);
    EXPECT_EQ(b.Reports(), (Reports{{app::ColorHelper::Curse(), 0.4f}}));
    // The curse's 0.4 is weaker than the freeze's 0.5, so the strength steps down instead of
    // jumping: 0.5 - 0.067 = 0.433.
    EXPECT_NEAR(b.Opacity(), 0.5f - 4 * kDt, 1e-5f);
    // The next frame goes below the target, to 0.367, the one after sets 0.4 and the third keeps
    // it.
    b.Frames(3);
    EXPECT_EQ(b.Opacity(), 0.4f);
    EXPECT_TRUE(b.Reports().empty());

    // A stun shows no tint, also on a cursed creature, and the view is told so.
    b.Freeze(true, EFreezeType::Stun);
    b.Frames(1);
    // The curse is still linked here, so the white report shows that the stun takes precedence
    // over it.
    EXPECT_EQ(b.Reports(), (Reports{{kWhite, 0.0f}}));
    // From stunned to no state: white to white, nothing to tell.
    b.World().GetBuffer<BuffEntities>(b.M).Clear();
    b.Freeze(false);
    b.Frames(5);
    EXPECT_TRUE(b.Reports().empty());
}

TEST(CreatureColorTest, AHitFlashOnAParalysedMonsterFallsBackToItsTint) {
    platform::engine::LogCapture log;
    TintBattle b;
    b.Freeze(true, EFreezeType::Paralysis);
    b.Frames(20);
    // Discards the report from the start of the paralysis, so the last check covers the flash
    // alone.
    b.Reports();
    auto& w = b.World();
    // Stands in for a hit flash: full strength and white, written straight into the blend while
    // the paralysis stays on.
    w.GetComponent<MaterialBlendOpacity>(b.M).Value = 1;
    w.GetComponent<MaterialBlendColor>(b.M).Value = kWhite;
    // 1 - 8/15 = 0.467, just below the tint's 0.5; the ninth frame brings it back up to 0.5.
    b.Frames(8);
    EXPECT_LT(b.Opacity(), 0.5f);
    b.Frames(1);
    EXPECT_EQ(b.Opacity(), 0.5f);
    // Blue has eased for nine frames from 1 towards 0: (14/15)^9 is about 0.537.
    EXPECT_LT(b.Color().z, 0.6f);  // eased from white towards yellow
    // The flash changed only the blend, not the state's colour, so there is nothing to report.
    EXPECT_TRUE(b.Reports().empty());
}

TEST(CreatureColorTest, TheDeadAndThePausedKeepTheirTint) {
    platform::engine::LogCapture log;
    for (const bool dead : {true, false}) {
        TintBattle b;
        auto& w = b.World();
        // Values that match no target, so a single fade step would show: 0.8 would become 0.733.
        w.GetComponent<MaterialBlendOpacity>(b.M).Value = 0.8f;
        w.GetComponent<MaterialBlendColor>(b.M).Value = {0.3f, 0.3f, 0.3f, 1};
        // A live, unpaused monster would turn blue and report it, which gives the checks below
        // something to catch.
        b.Freeze(true);
        if (dead) w.SetComponentEnabled<InDeadTag>(b.M, true);
        else b.Global().SetInPause(true);
        b.Frames(3);
        EXPECT_EQ(b.Opacity(), 0.8f) << dead;
        EXPECT_EQ(b.Color(), (float4{0.3f, 0.3f, 0.3f, 1})) << dead;
        EXPECT_EQ(w.GetComponent<CreatureProperties>(b.M).Color, kWhite) << dead;
        EXPECT_TRUE(b.Reports().empty()) << dead;
    }
}

// Returns one text row per monster with its final strength and colour, followed by its reports.
// Two runs can then be compared as plain strings, to the six decimals of std::to_string.
std::vector<std::string> PlayTints(uint32_t workers) {
    platform::engine::LogCapture log;
    TintBattle b;
    b.World().SetWorkerCount(workers);
    auto& w = b.World();
    for (int i = 0; i < 12; ++i) {
        MonsterBattle::Order order;
        order.Id = 18;
        order.Pos = {static_cast<float>(i), -3, 0};
        b.Make(order);
    }
    // The orders need a frame before the monsters are listed below.
    b.Frames(1);
    const std::vector<Entity> all = b.Monsters(18);
    // States depend on the position in the list, so both runs must list the monsters in the same
    // order. For example, i = 5 is frozen with type 2 and starts at full strength, while i = 4 is
    // not frozen and starts at 0.
    for (size_t i = 0; i < all.size(); ++i) {
        const Entity m = all[i];
        AddViewAndFreeze(w, m);
        w.GetComponent<InFreezeTag>(m).Type = static_cast<EFreezeType>(i % 3);
        w.SetComponentEnabled<InFreezeTag>(m, i % 4 != 0);
        w.GetComponent<MaterialBlendOpacity>(m).Value = i % 2 ? 1.0f : 0.0f;
    }
    // Short enough to stop in mid-fade: a flash that began at 1 is still at 1 - 4/15 = 0.733.
    b.Frames(4);
    std::vector<std::string> out;
    for (const Entity m : all) {
        const float4 c = w.GetComponent<MaterialBlendColor>(m).Value;
        std::string row = std::to_string(w.GetComponent<MaterialBlendOpacity>(m).Value) + " " +
                          std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z);
        for (const HybridActionBuffer& a : w.GetBuffer<HybridActionBuffer>(m))
            row += " " + std::to_string(a.Color.x) + "/" + std::to_string(a.FloatValue);
        out.push_back(row);
    }
    return out;
}

TEST(CreatureColorTest, TheSameTintsOnAnyNumberOfWorkers) {
    const auto serial = PlayTints(0);
    // Twelve ordered monsters plus the one TintBattle makes. The count also keeps two empty lists
    // from passing as equal.
    EXPECT_EQ(serial.size(), 13u);
    EXPECT_EQ(serial, PlayTints(3));
}

}  // namespace
