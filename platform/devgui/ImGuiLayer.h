// Dear ImGui drawn through the 2D renderer: one GUI pass per frame, its draw data handed to SDL's
// geometry call after everything else of the frame (the packaged library has no SDL-renderer back
// end). Labels, buttons and one-line fields sit in one transparent full-screen window, at the
// positions the callers give. Input comes from SDL events when a window is given.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/devgui/ImmediateGui.h"

union SDL_Event;
struct SDL_Window;

namespace platform::render {
class Renderer2D;
}

namespace platform::devgui {

class ImGuiLayer {
public:
    // Null (error set) when the font cannot be read. window may be null (offscreen: no input).
    static std::unique_ptr<ImGuiLayer> Create(render::Renderer2D& renderer, SDL_Window* window, std::string& error);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // A window event for the GUI's input.
    void ProcessEvent(const SDL_Event& event);
    // Builds one pass with draw() and draws it into the renderer's frame.
    void Frame(float deltaSeconds, const std::function<void(ImmediateGui&)>& draw);
    // Installs Frame as an overlay pass of the renderer (after the battle and the UI).
    void InstallOverlay(std::function<float()> deltaSeconds, std::function<void(ImmediateGui&)> draw);

    struct Parts;

private:
    explicit ImGuiLayer(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> P_;
};

}  // namespace platform::devgui
