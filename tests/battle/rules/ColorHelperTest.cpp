/*
 * Checks the tint and opacity a creature gets from its freeze state and curse, and the fixed
 * colours of a second helper that has the same name in the app namespace. An active freeze state
 * wins over a curse, and a curse over plain white.
 */
#include "battle/Common/ColorHelper.h"

#include <gtest/gtest.h>

#include "app/Utility/ColorHelper.h"
#include "tests/battle/rules/RulesWorld.h"

namespace battle::test {
namespace {

using float4 = platform::engine::float4;

TEST(CreatureColor, FreezeOverCurseOverNeutral) {
    struct Case {
        bool tag, enabled;
        EFreezeType type;
        bool curse;
        float4 color;
        float opacity;
    } cases[] = {
        {true, false, EFreezeType::Stun, true, {0.7f, 0, 0.7f, 1}, 0.4f},
        {true, true, EFreezeType::Stun, true, {1, 1, 1, 1}, 0},
        {true, true, EFreezeType::Paralysis, true, {1, 1, 0, 1}, 0.5f},
        {true, true, EFreezeType::Freeze, false, {0, 0, 1, 1}, 0.5f},
        {false, false, EFreezeType::Freeze, false, {1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        RulesWorld r;
        const auto e = r.Creature();
        // A creature counts as not frozen both when the tag is missing and when it is there but
        // disabled; the cases cover both.
        if (!c.tag) r.W.RemoveComponent<InFreezeTag>(e);
        else {
            r.W.GetComponent<InFreezeTag>(e).Type = c.type;
            r.W.SetComponentEnabled<InFreezeTag>(e, c.enabled);
        }
        if (c.curse) r.Buff(e, app::BuffType::Curse);
        // No case expects -1, so an opacity that was never written shows up as a failure.
        float opacity = -1;
        EXPECT_EQ(ColorHelper::GetCreatureColor(e, r.W.Lookup<InFreezeTag>(), r.W.LookupBuffer<BuffEntities>(),
                                                r.W.Lookup<BuffTag>(), opacity),
                  c.color);
        EXPECT_FLOAT_EQ(opacity, c.opacity);
    }
}

TEST(ColorHelperColours, TheFixedTable) {
    EXPECT_EQ(app::ColorHelper::Default(), (float4{1, 1, 1, 1}));
    EXPECT_EQ(app::ColorHelper::Curse(), (float4{0.7f, 0, 0.7f, 1}));
    EXPECT_EQ(app::ColorHelper::Orange(), (float4{1, 0.5f, 0, 1}));
    EXPECT_EQ(app::ColorHelper::Cyan(), (float4{0.2f, 1, 1, 1}));
    EXPECT_EQ(app::ColorHelper::Green(), (float4{0, 1, 0, 1}));
}

}  // namespace
}  // namespace battle::test
