/*
 * Opens the SDL window and renderer, feeds SDL events into the engine's input and puts finished
 * frames on the screen. Frames have a fixed logical size and are fitted into the window by
 * Letterbox; Present uses that box for drawing and ToInput for the way back, so a pointer matches
 * the picture under it. The left mouse button also acts as touch 0, while fingers take touch ids
 * from 1 up through FingerSlot. Fingers_ carries those ids from one event to the next.
 */
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/engine/InputState.h"

namespace platform::window {

namespace {

// For a key that is not mapped, key is left unset, so callers must check the result before using
// it.
bool MapKey(SDL_Keycode code, engine::Key& key) {
    using engine::Key;
    switch (code) {
        case SDLK_w: key = Key::W; return true;
        case SDLK_a: key = Key::A; return true;
        case SDLK_s: key = Key::S; return true;
        case SDLK_d: key = Key::D; return true;
        case SDLK_e: key = Key::E; return true;
        case SDLK_UP: key = Key::Up; return true;
        case SDLK_DOWN: key = Key::Down; return true;
        case SDLK_LEFT: key = Key::Left; return true;
        case SDLK_RIGHT: key = Key::Right; return true;
        case SDLK_RETURN: key = Key::Return; return true;
        case SDLK_KP_ENTER: key = Key::KeypadEnter; return true;
        case SDLK_SPACE: key = Key::Space; return true;
        case SDLK_ESCAPE: key = Key::Escape; return true;
        default: return false;
    }
}

bool MapButton(Uint8 button, engine::MouseButton& out) {
    switch (button) {
        case SDL_BUTTON_LEFT: out = engine::MouseButton::Left; return true;
        case SDL_BUTTON_RIGHT: out = engine::MouseButton::Right; return true;
        case SDL_BUTTON_MIDDLE: out = engine::MouseButton::Middle; return true;
        default: return false;
    }
}

}  // namespace

// Tells whether SDL fell back to a driver without a screen. With current "dummy", requested
// "dummy" gives false, as it was asked for, while null or "x11" gives true. Passing null for
// requested therefore asks only whether the driver is invisible.
bool IsHeadlessVideoDriver(const char* current, const char* requested) {
    if (current == nullptr) return true;
    const bool headless = std::strcmp(current, "offscreen") == 0 || std::strcmp(current, "dummy") == 0;
    if (!headless) return false;
    return requested == nullptr || SDL_strcasecmp(requested, current) != 0;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    // Without this, offscreen's GL renderer leaks on creation under LeakSanitizer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: SDL video cannot start (") + SDL_GetError() + "); run with --headless";
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsHeadlessVideoDriver(driver, std::getenv("SDL_VIDEODRIVER"))) {
        // Read before SDL_QuitSubSystem, because later SDL calls may overwrite the error text.
        const char* sdlError = SDL_GetError();
        error = std::string("no display: SDL fell back to its \"") + (driver ? driver : "none") + "\" video driver" +
                (sdlError && *sdlError ? std::string(" (") + sdlError + ")" : std::string()) + "; run with --headless";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // With ALLOW_HIGHDPI the output may have more pixels than the window has points, which is why
    // ToInput converts between the two.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.Hidden) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.Width, options.Height, flags);
    if (window == nullptr) {
        error = std::string("no display: the window cannot open (") + SDL_GetError() + "); run with --headless";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    const Uint32 vsync = options.VSync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // A window nobody sees (the offscreen or dummy driver, asked for by name: tests, CI) draws in
    // software: Mesa's offscreen OpenGL gains nothing there and keeps memory past its unloading.
    const bool invisible = IsHeadlessVideoDriver(driver, nullptr);
    SDL_Renderer* renderer =
        invisible ? nullptr
                  : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    // Reached both when the accelerated renderer failed and when it was skipped for an invisible
    // window. Vsync is not requested here.
    if (renderer == nullptr)  // no GPU renderer here: the software one
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (renderer == nullptr) {
        error = std::string("the window has no renderer (") + SDL_GetError() + ")";
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // From here the Window owns both handles and the SDL subsystem reference, and its destructor
    // gives them back.
    return std::unique_ptr<Window>(new Window(window, renderer, options));
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer, const WindowOptions& options)
    : Window_(window), Renderer_(renderer), Options_(options) {}

Window::~Window() {
    // Reverse order of creation: the renderer draws into the window, and both need the video
    // subsystem.
    SDL_DestroyRenderer(Renderer_);
    SDL_DestroyWindow(Window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The largest centred box with the logical aspect ratio. An output or logical size of zero or less
// gives an empty box, which callers must not divide by.
SDL_Rect Window::Letterbox(int outputWidth, int outputHeight, int logicalWidth, int logicalHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || logicalWidth <= 0 || logicalHeight <= 0) return SDL_Rect{0, 0, 0, 0};
    // Compare in integers: width / height ratios without rounding.
    const int64_t a = static_cast<int64_t>(outputWidth) * logicalHeight;
    const int64_t b = static_cast<int64_t>(outputHeight) * logicalWidth;
    SDL_Rect r;
    // Output 2560x1080 with logical 1280x720: a is 1843200 and b is 1382400, so the height stays
    // 1080, the width is 1382400 / 720 = 1920, and x becomes 320.
    if (a > b) {  // wider than the frame: bars left and right
        r.h = outputHeight;
        r.w = static_cast<int>(b / logicalHeight);
    } else {
        // Output 1920x1200 with the same logical size: the width stays 1920, the height is 1382400
        // / 1280 = 1080, and y becomes 60.
        r.w = outputWidth;
        r.h = static_cast<int>(a / logicalWidth);
    }
    r.x = (outputWidth - r.w) / 2;
    r.y = (outputHeight - r.h) / 2;
    return r;
}

engine::float2 Window::ToInput(float windowX, float windowY) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(Window_, &ww, &wh);
    // Without a usable output size, window points are taken as output pixels.
    if (SDL_GetRendererOutputSize(Renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) {
        ow = ww;
        oh = wh;
    }
    // Window points to output pixels (high-density screens), then out of the letterbox.
    const float px = ww > 0 ? windowX * static_cast<float>(ow) / static_cast<float>(ww) : windowX;
    const float py = wh > 0 ? windowY * static_cast<float>(oh) / static_cast<float>(wh) : windowY;
    const SDL_Rect box = Letterbox(ow, oh, Options_.LogicalWidth, Options_.LogicalHeight);
    if (box.w <= 0 || box.h <= 0) return {0, 0};
    // Not clamped: a point in the bars lands below 0 or beyond the logical size.
    const float lx = (px - static_cast<float>(box.x)) * static_cast<float>(Options_.LogicalWidth) / static_cast<float>(box.w);
    const float ly = (py - static_cast<float>(box.y)) * static_cast<float>(Options_.LogicalHeight) / static_cast<float>(box.h);
    // Input has its origin at the bottom left, SDL at the top left, so y is flipped: the top edge
    // of the picture gives LogicalHeight.
    return {lx, static_cast<float>(Options_.LogicalHeight) - ly};
}

// Gives a finger the same small id for as long as it is down: its index in Fingers_ plus 1, as 0
// is the mouse. Freed slots are reused first: with fingers on 1 and 2, lifting the first lets the
// next new finger take 1.
int32_t Window::FingerSlot(SDL_FingerID finger) {
    for (size_t i = 0; i < Fingers_.size(); ++i)
        if (Fingers_[i] == finger) return static_cast<int32_t>(i) + 1;
    for (size_t i = 0; i < Fingers_.size(); ++i)
        if (Fingers_[i] == -1) {
            Fingers_[i] = finger;
            return static_cast<int32_t>(i) + 1;
        }
    Fingers_.push_back(finger);
    return static_cast<int32_t>(Fingers_.size());
}

void Window::ReleaseFinger(SDL_FingerID finger) {
    // The slot is marked free with -1 and not erased, since erasing would shift the ids of fingers
    // still down.
    for (SDL_FingerID& f : Fingers_)
        if (f == finger) f = -1;
}

void Window::PumpEvents(engine::Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, engine);
}

void Window::HandleEvent(const SDL_Event& e, engine::Engine& engine) {
    // Hooks see the event before the input state changes, and they cannot hold it back.
    for (auto& hook : Hooks_) hook(e);
    engine::InputState& input = engine.Input();
    switch (e.type) {
        case SDL_QUIT: CloseRequested_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) CloseRequested_ = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.SetApplicationFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.SetApplicationFocus(false);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            engine::Key key;
            // Auto-repeat is skipped, so a held key counts as one press.
            if (e.key.repeat == 0 && MapKey(e.key.keysym.sym, key)) input.SetKey(key, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the touch itself is fed below
            const engine::float2 p = ToInput(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            input.SetMousePosition({p.x, p.y, 0});
            // Touch 0 exists while the left button is held, so a drag moves it and plain hovering
            // does not.
            if (input.FindTouch(0) != nullptr) input.MoveTouch(0, p);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as mouse events; taking those would start touch 0 beside
            // the finger's own touch.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const engine::float2 p = ToInput(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // Set before the button, so the press is seen at its own place. Unmapped buttons still
            // move the pointer.
            input.SetMousePosition({p.x, p.y, 0});
            engine::MouseButton b;
            if (!MapButton(e.button.button, b)) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            input.SetMouseButton(b, down);
            if (b == engine::MouseButton::Left) {
                if (down)
                    input.BeginTouch(0, p);
                else
                    input.EndTouch(0, p);
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(Window_, &ww, &wh);
            // Finger positions are fractions of the window, so they become window points first:
            // 0.5 of a window 1280 wide is 640.
            const engine::float2 p = ToInput(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
            const int32_t id = FingerSlot(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) input.BeginTouch(id, p);
            else if (e.type == SDL_FINGERMOTION) input.MoveTouch(id, p);
            else {
                // The touch ends before its slot is freed for another finger.
                input.EndTouch(id, p);
                ReleaseFinger(e.tfinger.fingerId);
            }
            break;
        }
        default: break;
    }
}

void Window::Present(SDL_Texture* frame) {
    // Back to the window itself, in case drawing the frame left a texture as the target.
    SDL_SetRenderTarget(Renderer_, nullptr);
    SDL_SetRenderDrawColor(Renderer_, 0, 0, 0, 255);
    // Clears the whole output, which paints the bars black; a null frame leaves all of it black.
    SDL_RenderClear(Renderer_);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(Renderer_, &ow, &oh);
    const SDL_Rect box = Letterbox(ow, oh, Options_.LogicalWidth, Options_.LogicalHeight);
    if (frame != nullptr) SDL_RenderCopy(Renderer_, frame, nullptr, &box);
    SDL_RenderPresent(Renderer_);
}

}  // namespace platform::window
