// The battle scene's camera: the scene brings none of its own, so after the scene's content is
// loaded this makes the main camera the battle is seen through, unless one exists already.
#pragma once

namespace platform::engine {
class Camera;
class Engine;
}  // namespace platform::engine

namespace battle {

class BattleCamera {
public:
    static constexpr float StartZ = -10;
    static constexpr float StartSize = 10;

    // The main camera: the existing one, or a new object "Main Camera" at (0, 0, StartZ) with
    // size StartSize. Main thread, outside the battle phases.
    static platform::engine::Camera& EnsureMainCamera(platform::engine::Engine& engine);
};

}  // namespace battle
