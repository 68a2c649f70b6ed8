// What the game shows: a desktop window that draws every frame, or, headless, an offscreen
// software renderer that draws only the frames the screenshots ask for. Either way the frame is
// the render pass over the engine's scene, the battle's entity-drawn sprites and the canvases.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameOptions.h"

union SDL_Event;

namespace platform::ecs {
class World;
}
namespace platform::engine {
class Engine;
}

namespace game {

class GameDisplay {
public:
    // Null with a message when the window cannot open (no display). Headless without screenshots
    // it draws nothing and needs no SDL at all.
    static std::unique_ptr<GameDisplay> Create(platform::engine::Engine& engine, const GameOptions& options,
                                               platform::ecs::World& world, std::string& error);
    ~GameDisplay();

    bool Windowed() const;
    // Between frames: the window's events into the engine.
    void PumpEvents();
    bool CloseRequested() const;
    // Every window event, before the window's own handling (the devices' hot-plug and focus);
    // headless there are no events and the hook is never called.
    void AddRawEventHook(std::function<void(const SDL_Event&)> hook);
    // After a frame: draws and shows it in a window; writes the screenshots that are due.
    void AfterFrame(double battleSeconds, bool inBattle);
    // At the end of the run: a screenshot without a time is the last frame; times never reached
    // are reported.
    void Finish(double battleSeconds, std::FILE* err);

    // FILE, or FILE with the second before its extension when several times were asked for.
    static std::string ShotName(const std::string& file, double seconds, bool several);

private:
    struct Parts;
    explicit GameDisplay(std::unique_ptr<Parts> parts);
    void Draw();
    void Shoot(double seconds);

    std::unique_ptr<Parts> P_;
};

}  // namespace game
