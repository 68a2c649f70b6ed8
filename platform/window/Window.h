// The one desktop window: an SDL2 window with its renderer (OpenGL where there is one, else
// software; vsync), showing frames of a fixed
// logical size letterboxed into whatever size the window has. Its events feed the engine: keys,
// the mouse (also as finger 0) and touches go into the input state in logical pixels with the
// origin at the bottom left; focus reaches the engine; closing the window asks the run to end.
// Raw-event hooks see every SDL event before the window handles it (game controllers, a GUI).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/VectorTypes.h"

namespace platform::engine {
class Engine;
class InputState;
}

namespace platform::window {

struct WindowOptions {
    int Width = 1280;  // the window's first size, screen points
    int Height = 720;
    int LogicalWidth = 1280;  // the frame's size
    int LogicalHeight = 720;
    std::string Title = "game";
    bool VSync = true;
    bool Hidden = false;
};

class Window {
public:
    using RawEventHook = std::function<void(const SDL_Event&)>;

    // Starts SDL video and opens the window. Null with a message when there is no display: SDL
    // failing to start, or SDL falling back to its offscreen or dummy driver without the
    // SDL_VIDEODRIVER environment variable asking for it.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    SDL_Window* Handle() const { return Window_; }
    SDL_Renderer* Renderer() const { return Renderer_; }
    int LogicalWidth() const { return Options_.LogicalWidth; }
    int LogicalHeight() const { return Options_.LogicalHeight; }

    void AddRawEventHook(RawEventHook hook) { Hooks_.push_back(std::move(hook)); }
    // Drains SDL's event queue into the engine (between frames).
    void PumpEvents(engine::Engine& engine);
    // One event, as PumpEvents handles it (tests push their own).
    void HandleEvent(const SDL_Event& event, engine::Engine& engine);
    bool CloseRequested() const { return CloseRequested_; }

    // Shows a frame texture of the logical size, letterboxed, black around it.
    void Present(SDL_Texture* frame);

    // The largest rectangle of the logical aspect centred in an output of the given size.
    static SDL_Rect Letterbox(int outputWidth, int outputHeight, int logicalWidth, int logicalHeight);
    // A point in window coordinates to logical input pixels (origin bottom left).
    engine::float2 ToInput(float windowX, float windowY) const;

private:
    Window(SDL_Window* window, SDL_Renderer* renderer, const WindowOptions& options);
    int32_t FingerSlot(SDL_FingerID finger);
    void ReleaseFinger(SDL_FingerID finger);

    SDL_Window* Window_;
    SDL_Renderer* Renderer_;
    WindowOptions Options_;
    std::vector<RawEventHook> Hooks_;
    std::vector<SDL_FingerID> Fingers_;  // slot i is finger i + 1 (0 is the mouse)
    bool CloseRequested_ = false;
};

// The video driver SDL chose counts as no display: offscreen or dummy, unless asked for by name.
bool IsHeadlessVideoDriver(const char* current, const char* requested);

}  // namespace platform::window
