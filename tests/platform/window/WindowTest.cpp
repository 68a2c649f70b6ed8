/*
 * Checks how a window fits its logical picture into the output, which video drivers count as
 * having no display, and how SDL events turn into engine input. The first two are tried on tables
 * of values without opening a window. For the last, a hidden window is opened on SDL's offscreen
 * driver and events filled in by hand go straight to HandleEvent, past SDL's queue. SDL counts y
 * from the top, the engine's input from the bottom.
 */
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/Engine.h"

namespace {

using platform::window::Window;

TEST(WindowTest, TheLetterboxKeepsTheLogicalAspectCentred) {
    struct Case {
        int Ow, Oh;
        SDL_Rect Want;
    };
    // The spare room is split evenly: (1024 - 720) / 2 = 152 and (2000 - 1280) / 2 = 360. An
    // output with no width gives an empty rect.
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},
        {1920, 1080, {0, 0, 1920, 1080}},
        {1280, 1024, {0, 152, 1280, 720}},  // bars above and below
        {2000, 720, {360, 0, 1280, 720}},   // bars left and right
        {0, 720, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SDL_Rect r = Window::Letterbox(c.Ow, c.Oh, 1280, 720);
        EXPECT_EQ(r.x, c.Want.x) << c.Ow << 'x' << c.Oh;
        EXPECT_EQ(r.y, c.Want.y) << c.Ow << 'x' << c.Oh;
        EXPECT_EQ(r.w, c.Want.w) << c.Ow << 'x' << c.Oh;
        EXPECT_EQ(r.h, c.Want.h) << c.Ow << 'x' << c.Oh;
    }
}

// The second argument is the driver asked for. Only a request for that same driver, in upper or
// lower case, makes it count as a display; having no driver at all counts as headless.
TEST(WindowTest, OffscreenOrDummyCountsAsNoDisplayUnlessAskedFor) {
    EXPECT_TRUE(platform::window::IsHeadlessVideoDriver("offscreen", nullptr));
    EXPECT_TRUE(platform::window::IsHeadlessVideoDriver("dummy", ""));
    EXPECT_TRUE(platform::window::IsHeadlessVideoDriver("offscreen", "x11"));
    EXPECT_FALSE(platform::window::IsHeadlessVideoDriver("offscreen", "offscreen"));
    EXPECT_FALSE(platform::window::IsHeadlessVideoDriver("dummy", "DUMMY"));
    EXPECT_FALSE(platform::window::IsHeadlessVideoDriver("x11", nullptr));
    EXPECT_TRUE(platform::window::IsHeadlessVideoDriver(nullptr, nullptr));
}

struct OpenWindow : ::testing::Test {
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it has to be set before the
        // window is opened.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::window::WindowOptions o;
        o.Hidden = true;
        std::string error;
        W = Window::Open(o, error);
        ASSERT_NE(W, nullptr) << error;
    }
    // Closes the window before the members go, since E, declared last, would otherwise be
    // destroyed first.
    void TearDown() override { W.reset(); }
    std::unique_ptr<Window> W;
    platform::engine::Engine E;
};

TEST_F(OpenWindow, EventsReachTheHooksFirstThenTheInputWithYFlipped) {
    std::vector<Uint32> seen;
    W->AddRawEventHook([&](const SDL_Event& e) {
        seen.push_back(e.type);
        // When the hook sees the press, the input must not yet hold a touch; this is what proves
        // the order.
        EXPECT_TRUE(E.Input().Touches().empty() || e.type != SDL_MOUSEBUTTONDOWN);
    });
    SDL_Event down{};
    down.button = {SDL_MOUSEBUTTONDOWN, 0, SDL_GetWindowID(W->Handle()), 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, 100, 20};
    W->HandleEvent(down, E);
    ASSERT_EQ(seen, std::vector<Uint32>{SDL_MOUSEBUTTONDOWN});
    EXPECT_TRUE(E.Input().GetMouseButton(platform::engine::MouseButton::Left));
    // The left mouse button also acts as a touch, with id 0.
    const auto* finger0 = E.Input().FindTouch(0);
    ASSERT_NE(finger0, nullptr);
    EXPECT_FLOAT_EQ(finger0->Position.x, 100);
    EXPECT_FLOAT_EQ(finger0->Position.y, 700);  // 720 - 20: the input's origin is bottom left

    SDL_Event finger{};
    // Finger positions are fractions of the window: 0.25 * 1280 = 320 and 0.5 * 720 = 360, which
    // is the same from either edge. The touch gets the next id, 1, not SDL's finger id 42.
    finger.tfinger = {SDL_FINGERDOWN, 0, 7, 42, 0.25f, 0.5f, 0, 0, 1, SDL_GetWindowID(W->Handle())};
    W->HandleEvent(finger, E);
    const auto* touch = E.Input().FindTouch(1);
    ASSERT_NE(touch, nullptr);
    EXPECT_FLOAT_EQ(touch->Position.x, 320);
    EXPECT_FLOAT_EQ(touch->Position.y, 360);

    SDL_Event key{};
    key.key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    W->HandleEvent(key, E);
    EXPECT_TRUE(E.Input().GetKey(platform::engine::Key::A));

    // A quit event only raises a flag; the window object stays usable, and acting on the flag is
    // left to the caller.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(W->CloseRequested());
    W->HandleEvent(quit, E);
    EXPECT_TRUE(W->CloseRequested());
}

}  // namespace
