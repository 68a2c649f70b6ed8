/*
 * Draws small scenes through the scene pass into an offscreen frame and checks single pixels,
 * batch counts or log lines. A typical test builds a Scene, writes its sheets before the first
 * draw, sets material or UI properties, draws, and samples points worked out from the camera
 * scale. The cases cover placement, depth order, blending, the shaders, flip books and animators,
 * UI elements and text. The later ones also check that batching and atlas pages leave the picture
 * unchanged.
 */
#include "platform/render/ScenePass.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/engine/Animator.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/UICanvas.h"
#include "platform/engine/UIGroup.h"
#include "platform/engine/UIImage.h"
#include "platform/engine/UISlider.h"
#include "platform/engine/UIText.h"

namespace {

using rendertest::Near;
using rendertest::Rgb;
using rendertest::Scene;

const SDL_Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};

TEST(ScenePassTest, ASpriteLandsOnItsPixelForTwoCameraSizes) {
    struct Case {
        float OrthoSize;
        int PixelX, PixelY;  // where world (2, 1) lands in a 160 x 120 frame
    };
    // Pixels per unit = 120 / (2 x size); the camera stands at (0, 0); y grows downwards on screen.
    const Case cases[] = {{5, 80 + 24, 60 - 12}, {10, 80 + 12, 60 - 6}};
    for (const Case& c : cases) {
        Scene s;
        s.Cam.OrthographicSize = c.OrthoSize;
        // At size 5 there are 12 pixels a unit, so (2, 1) lies 24 right and 12 up from the centre.
        // The half-unit sprite is then 6 pixels wide, so the sample 8 pixels to the side falls on
        // the background.
        s.Sprite("dot", 2, 1, 0, {}, 0.5f)->SetColor("_Color", {1, 0, 0, 1});
        s.Draw();
        EXPECT_TRUE(Near(s.At(c.PixelX, c.PixelY), {255, 0, 0})) << c.OrthoSize;
        EXPECT_TRUE(Near(s.At(c.PixelX + 8, c.PixelY), {0, 0, 0})) << c.OrthoSize;
        EXPECT_TRUE(Near(s.At(80, 60), {0, 0, 0})) << c.OrthoSize;
    }
}

TEST(ScenePassTest, LowerZCoversHigherZWhateverTheOrder) {
    for (bool nearFirst : {true, false}) {
        Scene s;
        // Wrapped in lambdas so that both creation orders build the same two sprites. Green has
        // the lower z and must win either way, so depth decides and not insertion.
        auto addNear = [&] { s.Sprite("near", 0, 0, -1)->SetColor("_Color", {0, 1, 0, 1}); };
        auto addFar = [&] { s.Sprite("far", 0, 0, 1)->SetColor("_Color", {1, 0, 0, 1}); };
        if (nearFirst) {
            addNear();
            addFar();
        } else {
            addFar();
            addNear();
        }
        s.Draw();
        EXPECT_TRUE(Near(s.At(80, 60), {0, 255, 0})) << nearFirst;
    }
}

TEST(ScenePassTest, EqualDepthsDrawInTheOrderGathered) {
    Scene s;
    s.Sprite("first", 0, 0, 0)->SetColor("_Color", {1, 0, 0, 1});
    s.Sprite("second", 0, 0, 0)->SetColor("_Color", {0, 0, 1, 1});
    s.Draw();
    // With z equal the later sprite ends on top, so the depth sort must keep the gathered order
    // for ties.
    EXPECT_TRUE(Near(s.At(80, 60), {0, 0, 255}));
}

TEST(ScenePassTest, AlphaHalfBlendsOverTheBackground) {
    Scene s;
    // The backdrop is larger and farther away, so the sample blends with opaque blue and not with
    // the clear colour: 0.5 of red over blue gives 128 in each.
    s.Sprite("back", 0, 0, 1, {}, 4)->SetColor("_Color", {0, 0, 1, 1});
    auto m = s.Sprite("front", 0, 0, 0);
    m->SetColor("_Color", {1, 0, 0, 1});
    m->SetFloat("_Alpha", 0.5f);
    s.Draw();
    EXPECT_TRUE(Near(s.At(80, 60), {128, 0, 128}));
}

TEST(ScenePassTest, BlendColorTintsTowardTheColourByTheOpacity) {
    struct Case {
        float Opacity;
        Rgb Want;
    };
    // The result is a mix, texture x (1 - opacity) + colour x opacity, so 0 leaves the blue sheet
    // as it is and 1 replaces it with red.
    const Case cases[] = {{0, {0, 0, 255}}, {0.5f, {128, 0, 128}}, {1, {255, 0, 0}}};
    for (const Case& c : cases) {
        Scene s;
        rendertest::WriteSheet(s.Dir + "/blue.png", {kBlue}, 1, 1);
        auto m = s.Sprite("tinted", 0, 0, 0, "blue.png");
        m->SetColor("_BlendColor", {1, 0, 0, 1});
        m->SetFloat("_BlendOpacity", c.Opacity);
        s.Draw();
        EXPECT_TRUE(Near(s.At(80, 60), c.Want)) << c.Opacity;
    }
}

TEST(ScenePassTest, FillRateEmptiesHalvesAndFillsABar) {
    struct Case {
        float FillRate;
        bool LeftFilled, RightFilled;
    };
    // The rate is centred on zero: the filled share is rate + 0.5, so -0.5 is empty, 0 is half and
    // 0.5 is full. Cell 0 of the sheet (blue) is the empty look and cell 1 (red) the filled one.
    const Case cases[] = {{-0.5f, false, false}, {0, true, false}, {0.5f, true, true}};
    for (const Case& c : cases) {
        Scene s;
        rendertest::WriteSheet(s.Dir + "/bar.png", {kBlue, kRed}, 2, 1);
        auto m = s.Sprite("bar", 0, 0, 0, "bar.png", 4);
        m->Shader = "Bar";
        // Tells the material that the sheet has two cells side by side; the bar needs both to draw
        // its two parts.
        m->Columns = 2;
        m->SetFloat("_FillRate", c.FillRate);
        s.Draw();
        // The bar spans pixels 56 to 104 across; sample a quarter in from each end.
        EXPECT_TRUE(Near(s.At(68, 60), c.LeftFilled ? Rgb{255, 0, 0} : Rgb{0, 0, 255})) << c.FillRate;
        EXPECT_TRUE(Near(s.At(92, 60), c.RightFilled ? Rgb{255, 0, 0} : Rgb{0, 0, 255})) << c.FillRate;
    }
}

TEST(ScenePassTest, OffsetOneWithTilingMinusOneMirrorsAndZeroTilingHides) {
    struct Case {
        platform::engine::Color Offset, Tiling;
        Rgb Left, Right;
    };
    // The colours' first two channels serve as x and y. A texture coordinate u becomes u x tiling
    // + offset: pixel 60 is about u = 0.1 on a sprite spanning 56 to 104, and 1 - 0.1 = 0.9 falls
    // in the blue half. Tiling of zero draws nothing, so the black background shows.
    const Case cases[] = {
        {{0, 0, 0, 0}, {1, 1, 0, 0}, {255, 0, 0}, {0, 0, 255}},
        {{1, 0, 0, 0}, {-1, 1, 0, 0}, {0, 0, 255}, {255, 0, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Scene s;
        rendertest::WriteSheet(s.Dir + "/lr.png", {kRed}, 1, 1, {kBlue});
        auto m = s.Sprite("lr", 0, 0, 0, "lr.png", 4);
        m->SetColor("_Offset", c.Offset);
        m->SetColor("_Tiling", c.Tiling);
        s.Draw();
        EXPECT_TRUE(Near(s.At(60, 60), c.Left)) << c.Tiling.r;
        EXPECT_TRUE(Near(s.At(100, 60), c.Right)) << c.Tiling.r;
    }
}

TEST(ScenePassTest, DigitShaderShowsTheTileCellInItsColour) {
    // 20 cells, cell k with red = 10 k: digits 0-9, prefix marks and the miss cells 16-18.
    std::vector<SDL_Color> cells;
    // Neighbouring cells differ by 10 in red, more than the slack of 3, so a tile that is off by
    // one fails.
    for (int k = 0; k < 20; ++k) cells.push_back(SDL_Color{static_cast<Uint8>(10 * k + 5), 255, 255, 255});
    for (int tile : {0, 1, 5, 9, 10, 15, 16, 17, 18, 19}) {
        Scene s;
        rendertest::WriteSheet(s.Dir + "/digits.png", cells, 20, 1);
        auto m = s.Sprite("digit", 0, 0, 0, "digits.png", 2);
        m->Shader = "Digit";
        m->Columns = 20;
        m->SetFloat("_Tile", static_cast<float>(tile));
        // The colour multiplies the cell: red is kept whole, green 255 becomes 128 and blue
        // becomes 0. Red therefore still tells which cell was drawn.
        m->SetColor("_Color", {1, 0.5f, 0, 1});
        s.Draw();
        EXPECT_TRUE(Near(s.At(80, 60), {10 * tile + 5, 128, 0})) << tile;
    }
}

TEST(ScenePassTest, ALoopingFlipBookShowsFrameKAtItsTimeAndAFactorOfZeroFreezesIt) {
    std::vector<SDL_Color> cells;
    for (int k = 0; k < 4; ++k) cells.push_back(SDL_Color{static_cast<Uint8>(60 * k), 0, 0, 255});
    struct Case {
        double Time;
        float Factor, Start;
        int Frame;
    };
    // 10 frames a second over 4 cells.
    const Case cases[] = {{0, 1, 0, 0}, {0.25, 1, 0, 2}, {0.45, 1, 0, 0}, {0.25, 0, 3, 3}, {0.15, 1, 2, 3}};
    for (const Case& c : cases) {
        Scene s;
        rendertest::WriteSheet(s.Dir + "/loop.png", cells, 4, 1);
        auto m = s.Sprite("loop", 0, 0, 0, "loop.png", 2);
        m->Columns = 4;
        m->SetFloat("_Fps", 10);
        m->SetFloat("_FpsFactor", c.Factor);
        m->SetFloat("_FpsStart", c.Start);
        s.Draw(c.Time);
        EXPECT_TRUE(Near(s.At(80, 60), {60 * c.Frame, 0, 0})) << c.Time << ' ' << c.Factor;
    }
}

TEST(ScenePassTest, AnUnloadableTextureDrawsMagentaAndLogsOnce) {
    Scene s;
    // Set up before the first draw, because the failed load is logged only once and a later
    // capture would miss it.
    platform::engine::LogCapture log;
    s.Sprite("a", -1, 0, 0, "missing/none.png");
    s.Sprite("b", 1, 0, 0, "missing/none.png");
    s.Draw();
    // Two sprites over two frames ask for the same missing file four times; a single log line
    // shows that the failure is remembered.
    s.Draw();
    EXPECT_TRUE(Near(s.At(80 - 12, 60), {255, 0, 255}));
    EXPECT_TRUE(Near(s.At(80 + 12, 60), {255, 0, 255}));
    int lines = 0;
    // Counts only the entries that name the file, so unrelated log lines cannot disturb the test.
    for (const auto& entry : log.Entries())
        lines += entry.Text.find("missing/none.png") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(ScenePassTest, ImagesFillHorizontallyAndRadiallyClockwiseFromTheTop) {
    struct Case {
        platform::engine::FillMethod Fill;
        float Amount;
        bool TopRight, BottomRight, BottomLeft, TopLeft;
    };
    using platform::engine::FillMethod;
    // Each quarter of the radial fill adds one quadrant: top right, then bottom right, bottom left
    // and top left. At 0.75 only the top left stays empty. The horizontal fill at 0.5 covers both
    // left quadrants instead.
    const Case cases[] = {
        {FillMethod::Horizontal, 0.5f, false, false, true, true},
        {FillMethod::Horizontal, 1, true, true, true, true},
        {FillMethod::Radial360, 0.25f, true, false, false, false},
        {FillMethod::Radial360, 0.5f, true, true, false, false},
        {FillMethod::Radial360, 0.75f, true, true, true, false},
        {FillMethod::Radial360, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        Scene s;
        platform::engine::SceneObject& canvas = s.E.CreateObject("canvas");
        canvas.AddComponent<platform::engine::UICanvas>();
        platform::engine::SceneObject& img = s.E.CreateObject("img", &canvas.GetTransform());
        img.GetTransform().SetLocalPosition({80, 60, 0});  // screen pixels, bottom left origin
        auto& image = img.AddComponent<platform::engine::UIImage>();
        // Centred on (80, 60), the image spans 60 to 100 across and 40 to 80 down, so the four
        // samples sit at the middle of their quadrants.
        image.Size = {40, 40};
        image.color = {0, 1, 0, 1};
        image.Fill = c.Fill;
        image.FillAmount = c.Amount;
        s.Draw();
        // Quadrant centres: 10 px from the centre each way (frame y grows downwards).
        auto green = [&](int x, int y) { return s.At(x, y).g > 200; };
        EXPECT_EQ(green(90, 50), c.TopRight) << int(c.Fill) << ' ' << c.Amount;
        EXPECT_EQ(green(90, 70), c.BottomRight) << int(c.Fill) << ' ' << c.Amount;
        EXPECT_EQ(green(70, 70), c.BottomLeft) << int(c.Fill) << ' ' << c.Amount;
        EXPECT_EQ(green(70, 50), c.TopLeft) << int(c.Fill) << ' ' << c.Amount;
    }
}

TEST(ScenePassTest, GroupAlphaMultipliesIntoTheCanvasAndTheSliderFillsFromTheLeft) {
    Scene s;
    platform::engine::SceneObject& canvas = s.E.CreateObject("canvas");
    canvas.AddComponent<platform::engine::UICanvas>();
    // The group sits on the canvas object and the image is its child, so white at half alpha over
    // black must come out as 128. The slider has a canvas of its own and is not dimmed.
    canvas.AddComponent<platform::engine::UIGroup>().Alpha = 0.5f;
    platform::engine::SceneObject& img = s.E.CreateObject("img", &canvas.GetTransform());
    img.GetTransform().SetLocalPosition({40, 60, 0});
    auto& image = img.AddComponent<platform::engine::UIImage>();
    image.Size = {20, 20};
    image.color = {1, 1, 1, 1};
    platform::engine::SceneObject& bar = s.E.CreateObject("slider");
    bar.AddComponent<platform::engine::UICanvas>();
    platform::engine::SceneObject& sl = s.E.CreateObject("s", &bar.GetTransform());
    sl.GetTransform().SetLocalPosition({110, 60, 0});
    auto& slider = sl.AddComponent<platform::engine::UISlider>();
    // Centred on 110, the slider spans 90 to 130, and a value of 0.25 fills 90 to 100. The sample
    // at 92 is inside and 120 is well past the end.
    slider.Size = {40, 10};
    slider.Value = 0.25f;
    s.Draw();
    EXPECT_TRUE(Near(s.At(40, 60), {128, 128, 128}));
    EXPECT_GT(s.At(92, 60).r, 200);   // inside the first quarter
    EXPECT_LT(s.At(120, 60).r, 60);   // beyond it
}

TEST(ScenePassTest, TextIsMeasuredByTheFontAndDrawn) {
    Scene s;
    platform::render::FontLibrary& fonts = s.R->Fonts();
    // An ASSERT, since without a font file the measurements and pixels below would mean nothing.
    ASSERT_FALSE(platform::render::FontLibrary::DefaultFontFile().empty());
    const auto chinese = fonts.Measure("中文", 24);
    // Two full-width characters at size 24 should take about 48 pixels; the bounds leave room for
    // differences between fonts.
    EXPECT_GE(chinese.x, 44);
    EXPECT_LE(chinese.x, 52);
    // Two lines must be nearly twice as tall as the single line measured above, which shows that
    // the newline starts a new line.
    EXPECT_GT(fonts.Measure("Hello\nworld", 24).y, 1.8f * chinese.y);
    platform::engine::SceneObject& canvas = s.E.CreateObject("canvas");
    canvas.AddComponent<platform::engine::UICanvas>();
    platform::engine::SceneObject& t = s.E.CreateObject("t", &canvas.GetTransform());
    t.GetTransform().SetLocalPosition({80, 60, 0});
    auto& text = t.AddComponent<platform::engine::UIText>();
    text.Text = "中文";
    text.FontSize = 24;
    s.Draw();
    // Counts bright pixels in a 50 x 30 window around the text instead of naming exact ones, as
    // glyph shapes depend on the font.
    int lit = 0;
    for (int y = 45; y < 75; ++y)
        for (int x = 55; x < 105; ++x) lit += s.At(x, y).r > 180;
    EXPECT_GT(lit, 40);
}

TEST(ScenePassTest, ASteadyFrameDrawsInFewBatches) {
    Scene s;
    rendertest::WriteSheet(s.Dir + "/one.png", {kGreen}, 1, 1);
    // The row runs from x = -4 to 3.84, inside the view's half width of about 6.7 units, so all 50
    // sprites are on screen and the drawn count is exact.
    for (int i = 0; i < 50; ++i) s.Sprite("s", -4.0f + 0.16f * static_cast<float>(i), 0, 0, "one.png", 0.1f);
    s.Draw();
    EXPECT_EQ(s.Pass->SpritesDrawn(), 50u);
    EXPECT_EQ(s.R->LastFrame().Batches, 1);
}

TEST(ScenePassTest, SheetsThatAlternateInDepthShareOneBatchAndKeepTheirPixels) {
    Scene s;
    rendertest::WriteSheet(s.Dir + "/red.png", {kRed}, 1, 1);
    rendertest::WriteSheet(s.Dir + "/blue.png", {kBlue, kGreen}, 2, 1);
    // Depth rises with i while the sheets take turns, so drawing in depth order with one batch per
    // texture would need ten batches.
    for (int i = 0; i < 10; ++i) {
        auto m = s.Sprite("s", -4.0f + 0.8f * static_cast<float>(i), 0, static_cast<float>(i) * 0.01f,
                          i % 2 == 0 ? "red.png" : "blue.png", 0.5f);
        if (i % 2 == 1) {
            m->Columns = 2;
            // For odd i this alternates between the cells: 1 gives 0, 3 gives 1, 5 gives 0.
            // Sprites 1 and 3 therefore show blue and green from the same sheet.
            m->SetFloat("_Frame", static_cast<float>(i / 2 % 2));
        } else if (i == 2) {  // a hit flash halfway to white
            m->SetFloat("_BlendOpacity", 0.5f);
            m->SetColor("_BlendColor", {1, 1, 1, 1});
        }
    }
    s.Draw();
    EXPECT_EQ(s.R->LastFrame().Batches, 1) << "one atlas page for both sheets and the tint";
    EXPECT_EQ(s.R->Textures().PageCount(), 1u);
    // World x = -4 + 0.8 i lands at 80 + 12 (-4 + 0.8 i) pixels.
    EXPECT_TRUE(Near(s.At(32, 60), {255, 0, 0}));
    // Red mixed halfway with white keeps red at 255 and lifts green and blue to 128.
    EXPECT_TRUE(Near(s.At(51, 60), {255, 128, 128}, 4)) << "sprite 2: tinted";
    EXPECT_TRUE(Near(s.At(42, 60), {0, 0, 255})) << "sprite 1: cell 0 of the second sheet";
    EXPECT_TRUE(Near(s.At(61, 60), {0, 255, 0})) << "sprite 3: cell 1";
}

TEST(ScenePassTest, AnAnimatorsClipStartsWithItsStateNotOnTheClock) {
    // Rows Idle, Run; four columns of distinct reds, 10 frames a second.
    std::vector<SDL_Color> cells;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 4; ++k) cells.push_back(SDL_Color{static_cast<Uint8>(60 * k), static_cast<Uint8>(200 * row), 0, 255});
    Scene s;
    rendertest::WriteSheet(s.Dir + "/walker.png", cells, 4, 2);
    // Built by hand because the fixture's Sprite returns just the material, and the Animator has
    // to be added to the object itself.
    platform::engine::SceneObject& o = s.E.CreateObject("walker");
    o.GetTransform().SetLocalScale({2, 2, 1});
    auto m = std::make_shared<platform::engine::Material>("walker", "Sprite");
    m->Texture = "walker.png";
    m->Columns = 4;
    m->Rows = 2;
    m->SetFloat("_Fps", 10);
    o.AddComponent<platform::engine::Renderer>(m);
    auto& a = o.AddComponent<platform::engine::Animator>();
    // States are added in the order of the sheet's rows, and the pixels below expect Idle on row 0
    // and Run on row 1.
    a.AddState("Idle");
    a.AddState("Run");
    a.AddParameter("InMove", platform::engine::AnimatorParameterType::Bool);
    a.Step(0.02f);
    a.Step(0.25f);
    // On the clock alone 7.77 s would be frame 77, which is cell 1 of 4. Expecting cell 2 (red
    // 120) proves that the time comes from the animator's steps.
    s.Draw(7.77);
    EXPECT_TRUE(Near(s.At(80, 60), {120, 0, 0})) << "idle, 0.25 s in: cell 2 whatever the clock";
    // No transition is declared here: the parameter and the next Step are enough to move from Idle
    // to Run.
    a.SetBool("InMove", true);
    a.Step(0.02f);
    s.Draw(7.79);
    EXPECT_TRUE(Near(s.At(80, 60), {0, 200, 0})) << "the run begins at its first cell";
    // Another 0.1 s is one frame at 10 a second, so the run moves to its second cell, while the
    // clock's 7.89 s would give cell 2.
    a.Step(0.1f);
    s.Draw(7.89);
    EXPECT_TRUE(Near(s.At(80, 60), {60, 200, 0}));
}

TEST(ScenePassTest, AnImagesSpriteIsCutByItsFillFromAnAtlasPage) {
    struct Case {
        float Amount;
        bool Left, Right;
    };
    const Case cases[] = {{1, true, true}, {0.5f, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        Scene s;
        // Another picture first, so that the sprite does not start the page.
        rendertest::WriteSheet(s.Dir + "/other.png", {kGreen}, 1, 1);
        rendertest::WriteSheet(s.Dir + "/bar.png", {kRed}, 1, 1, {kBlue});
        s.R->Textures().Get("other.png");
        platform::engine::SceneObject& canvas = s.E.CreateObject("canvas");
        canvas.AddComponent<platform::engine::UICanvas>();
        platform::engine::SceneObject& img = s.E.CreateObject("img", &canvas.GetTransform());
        img.GetTransform().SetLocalPosition({80, 60, 0});
        auto& image = img.AddComponent<platform::engine::UIImage>();
        // The image spans 60 to 100 across. Filled to 0.5 it ends at 80, so 65 still shows the red
        // half and 95 shows the background.
        image.Size = {40, 20};
        image.Sprite = "bar.png";
        image.Fill = platform::engine::FillMethod::Horizontal;
        image.FillAmount = c.Amount;
        s.Draw();
        // Near converts to bool here, so a case that expects false passes when the pixel is
        // anything but that colour.
        EXPECT_EQ(Near(s.At(65, 60), {255, 0, 0}), c.Left) << c.Amount;
        EXPECT_EQ(Near(s.At(95, 60), {0, 0, 255}), c.Right) << c.Amount;
        // The cut must stay within the sprite's own part of the page. Coordinates taken over the
        // whole page could bring in the green neighbour.
        EXPECT_FALSE(Near(s.At(80, 60), {0, 255, 0})) << "never the page's other picture";
    }
}

}  // namespace

TEST(ScenePassTest, QuadsHandedOverInPlaceOrCopiedBehindQueuedDrawsGiveTheSamePixels) {
    // More sprites than one stretch of the depth order turns into quads, some tinted (two quads).
    Scene s;
    rendertest::WriteSheet(s.Dir + "/red.png", {kRed}, 1, 1);
    rendertest::WriteSheet(s.Dir + "/blue.png", {kBlue, kGreen}, 2, 1);
    // 101 is prime, so the depths run through 101 different values before repeating. Creation
    // order and depth order thus differ widely, and sprites 101 apart share a depth, which
    // exercises the tie rule too.
    for (int i = 0; i < 1500; ++i) {
        const float x = -6.0f + 0.008f * static_cast<float>(i), y = -4.0f + 0.0053f * static_cast<float>(i);
        auto m = s.Sprite("s", x, y, static_cast<float>((i * 37) % 101) * 0.01f, i % 3 == 0 ? "blue.png" : "red.png",
                          0.3f);
        if (i % 3 == 0) m->Columns = 2;
        if (i % 7 == 0) {
            m->SetFloat("_BlendOpacity", 0.5f);
            m->SetColor("_BlendColor", {1, 1, 1, 1});
        }
    }
    s.Draw();
    // A copy, because the second read below writes into the same Pixels.
    const std::vector<uint8_t> inPlace = s.Pixels;
    EXPECT_EQ(s.R->LastFrame().Batches, 1);
    // A quad queued before the pass: its quads are copied behind it instead.
    s.R->BeginFrame({0, 0, 0, 1});
    // The extra quad has to come between BeginFrame and the pass, so the fixture's Draw cannot be
    // used here. It covers just the top left pixel, which no sprite reaches.
    s.R->FillRect(0, 0, 1, 1, {255, 255, 255, 255});
    s.Pass->Draw(*s.R, &s.Cam, 0);
    s.R->EndFrame();
    ASSERT_TRUE(s.R->ReadPixels(s.Pixels));
    EXPECT_EQ(s.R->LastFrame().Batches, 1);
    EXPECT_TRUE(Near(s.At(0, 0), {255, 255, 255}));
    // Puts back the one pixel the extra quad changed, so the rest can be compared byte for byte
    // with no slack.
    s.Pixels[0] = inPlace[0];
    s.Pixels[1] = inPlace[1];
    s.Pixels[2] = inPlace[2];
    s.Pixels[3] = inPlace[3];
    EXPECT_TRUE(s.Pixels == inPlace);
}

TEST(ScenePassTest, AnObjectIsDrawnByItsFirstLiveRendererAsItsComponentsChange) {
    Scene s;
    platform::engine::SceneObject& o = s.E.CreateObject("two renderers");
    auto red = std::make_shared<platform::engine::Material>("red", "Sprite");
    red->SetColor("_Color", {1, 0, 0, 1});
    auto blue = std::make_shared<platform::engine::Material>("blue", "Sprite");
    blue->SetColor("_Color", {0, 0, 1, 1});
    platform::engine::Renderer& first = o.AddComponent<platform::engine::Renderer>(red);
    // Both renderers share one object and so one depth. If both were drawn, the later blue would
    // cover the red, so a red pixel shows that just the first is used.
    o.AddComponent<platform::engine::Renderer>(blue);
    s.Draw();  // the component types are met here for the first time
    EXPECT_TRUE(Near(s.At(80, 60), {255, 0, 0}));
    // Repeats the check on a frame where the component types are already known, so both paths must
    // pick the same renderer.
    s.Draw();
    EXPECT_TRUE(Near(s.At(80, 60), {255, 0, 0}));
    // The reference first is not used after this call. The next frame must notice the change and
    // fall back to the blue renderer.
    o.RemoveComponent(first);
    s.Draw();
    EXPECT_TRUE(Near(s.At(80, 60), {0, 0, 255}));
}
