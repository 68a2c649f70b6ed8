// The floating on-screen move stick, and the move input statics that it, the desktop keys and the
// gamepad write and the battle's input system reads each frame (process-wide, never saved; the
// last write of a frame stands). The base (Bg) jumps to the finger on its first held frame; the
// knob (Fore) follows the finger up to MaxDist from the base. The battle reads only the statics.
#pragma once

#include <cstdint>
#include <vector>

#include "app/BattleUI/Joystick/VirtualBaseJoystick.h"
#include "battle/Player/InputProperties.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/VectorTypes.h"

namespace platform::engine {
class SceneObject;
class UICanvas;
class UIImage;
}  // namespace platform::engine

namespace app {

class VirtualMoveJoystick : public VirtualBaseJoystick {
public:
    static inline battle::EMoveJoyMode Mode = battle::EMoveJoyMode::None;
    // Unit length, or (0, 0).
    static inline platform::engine::float2 Direction;
    // 0 to 1.
    static inline float Percent = 0;
    // No stick held: what a game run starts from, whatever the run before it left held.
    static void ReleaseMove() {
        Mode = battle::EMoveJoyMode::None;
        Direction = {};
        Percent = 0;
    }

    // In the local units of the stick's own rectangle.
    static constexpr int32_t MaxDist = 50;
    static constexpr int32_t StartMoveDist = 3;

    VirtualMoveJoystick() = default;
    // Takes the template's references, never the runtime state.
    VirtualMoveJoystick(const VirtualMoveJoystick& other)
        : VirtualBaseJoystick(other), Bg(other.Bg), Fore(other.Fore), TouchArea(other.TouchArea), Canvas(other.Canvas) {}

    // Set in the overlay's template; Bg and Fore are children of the stick's object.
    platform::engine::Ref<platform::engine::UIImage> Bg;    // the base
    platform::engine::Ref<platform::engine::UIImage> Fore;  // the knob
    // A touch is accepted exactly when the overlay's hit test finds this object.
    platform::engine::Ref<platform::engine::SceneObject> TouchArea;
    platform::engine::Ref<platform::engine::UICanvas> Canvas;

protected:
    // Desktop keys W, A, S and D, off mobile platforms.
    void Update() override;
    // The hold step, then the visibility step.
    void LateUpdate() override;
    void StartTouch() override;
    void InTouch() override;
    void EndTouch() override;
    bool CanTouch(int32_t fid, platform::engine::float2 touchPos) override;
    void RemapReferences(const platform::engine::ReferenceMap& map) override;

private:
    void SetVisible(bool shown);

    platform::engine::float3 RestPosition_{0, 0, 0};
    bool PressPending_ = false;
    std::vector<platform::engine::SceneObject*> Hits_;  // reused by every hit test
    bool KeyboardMove_ = false;
    bool Showing_ = true;
};

}  // namespace app
