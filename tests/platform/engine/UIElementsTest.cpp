/*
 * Checks what overlay elements keep and compute by themselves: image members that survive copying,
 * the preferred size of a text, and a slider's value as a fraction. Each element sits on an object
 * of a live engine, which for text matters, since a measurer set on the engine replaces the
 * built-in estimate.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/UIImage.h"
#include "platform/engine/UISlider.h"
#include "platform/engine/UIText.h"

namespace {

using platform::engine::Engine;
using platform::engine::FillMethod;
using platform::engine::float2;
using platform::engine::SceneObject;
using platform::engine::UIImage;
using platform::engine::UISlider;
using platform::engine::UIText;

TEST(UIElementsTest, AnInstanceCopiesTheImageFillAndSprite) {
    Engine e;
    SceneObject& o = e.CreateObject("bar");
    auto& image = o.AddComponent<UIImage>();
    image.Fill = FillMethod::Radial360;
    image.FillAmount = 0.25f;
    image.Sprite = "ui/hud.png#3";
    image.color = {1, 0, 0, 1};
    const UIImage* copy = e.Instantiate(o)->GetComponent<UIImage>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Fill, FillMethod::Radial360);
    EXPECT_EQ(copy->FillAmount, 0.25f);
    EXPECT_EQ(copy->Sprite, "ui/hud.png#3");
    EXPECT_EQ(copy->color, (platform::engine::Color{1, 0, 0, 1}));
}

TEST(UIElementsTest, TextIsEstimatedWithoutAMeasurerAndMeasuredWithOne) {
    struct Case {
        std::string Text;
        float2 Size;
    };
    // At font size 20 an ASCII letter counts as 10 wide, a Chinese one as 20, and a line as 25
    // high. The last case takes its wider line, 20 + 20 + 10 = 50, and two lines of 25. An empty
    // text still has the height of one line.
    const Case cases[] = {
        {"", {0, 25}},
        {"abcd", {40, 25}},
        {"中文", {40, 25}},
        {"ab\n中文x", {50, 50}},
    };
    Engine e;
    auto& text = e.CreateObject("t").AddComponent<UIText>();
    text.FontSize = 20;
    for (const Case& c : cases) {
        text.Text = c.Text;
        EXPECT_EQ(text.PreferredSize(), c.Size) << c.Text;
    }
    // Returns the byte count as width, a result the estimate would not give: "abc" becomes 3 wide
    // instead of 30.
    e.SetTextMeasurer([](std::string_view s, float size) { return float2{float(s.size()), size}; });
    text.Text = "abc";
    EXPECT_EQ(text.PreferredSize(), (float2{3, 20}));
}

TEST(UIElementsTest, SliderValueIsAClampedFractionOfItsRange) {
    struct Case {
        float Min, Max, Value, Fraction;
    };
    // 15 between 10 and 20 gives 5 / 10 = 0.5, and values outside the range are clamped to 0 or 1.
    // An empty range (1 to 1) or a reversed one (2 to 1) gives 0 instead of a division by zero or
    // a negative width.
    const Case cases[] = {
        {0, 1, 0.5f, 0.5f}, {10, 20, 15, 0.5f}, {0, 1, -1, 0}, {0, 1, 3, 1}, {1, 1, 1, 0}, {2, 1, 1.5f, 0},
    };
    Engine e;
    auto& slider = e.CreateObject("s").AddComponent<UISlider>();
    for (const Case& c : cases) {
        slider.MinValue = c.Min;
        slider.MaxValue = c.Max;
        slider.Value = c.Value;
        EXPECT_EQ(slider.NormalizedValue(), c.Fraction) << c.Min << ' ' << c.Max << ' ' << c.Value;
    }
}

}  // namespace
