// The desktop's keyboard and game-pad controller, one per process, kept across scenes: it tracks
// the pad in use (the current device), feeds the pad's move action into the move statics during a
// battle, sends the pause request and the menu navigation to the scripts as named events, and
// rumbles the current pad for the battle's controller-shake requests. The pads come from the device
// list the window run installs (none headless: the count is 0 and nothing fails). Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "app/Controller/ControllerActions.h"
#include "app/Controller/PadRumbleBackend.h"
#include "app/Controller/RecordingPadRumble.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/VectorTypes.h"
#include "platform/input/Gamepads.h"
#include "platform/reflect/ReflectEnum.h"

namespace platform::engine {
class Engine;
class TemplateRegistry;
}  // namespace platform::engine

namespace app {

class PcController : public platform::engine::Component {
public:
    enum class EJoyForward : int32_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };
    enum class EControllerType : int32_t { None = 0, PlayStation = 1, Nintendo = 2, XBox = 3 };

    static constexpr const char* TemplatePath = "Common/PcInput.prefab";
    static constexpr float UI_COMMAND_CD_Min = 0.1f;
    static constexpr float UI_COMMAND_CD_MAX = 0.3f;

    static inline platform::engine::Ref<PcController> Instance;
    // The pads, installed by whoever owns SDL's event pump; null: no pads.
    static inline platform::input::Gamepads* Pads = nullptr;

    PcController() = default;
    // A copy of the template starts fresh.
    PcController(const PcController& other) : Component(other) {}

    // Once: instantiates "Common/PcInput.prefab" through the resource host and keeps it across
    // scenes; logged when the template is missing.
    static void Init();
    // The template the desktop build ships: an object "PcInput" holding a controller.
    static void RegisterTemplate(platform::engine::TemplateRegistry& templates);
    // Null without a controller.
    static ControllerActions* GetActions();
    // Both motors of the current pad at `intensity` for `time` seconds of real time.
    static void Vibrate(float intensity, float time);
    static EControllerType GetControllerType();
    // The family of a device style: PlayStation and Nintendo styles by name, every other XBox.
    static EControllerType FamilyOf(platform::input::PadStyle style);

    // The pad in use, or null (the keyboard and the mouse).
    platform::input::Gamepad* CurrentDevice() const;
    float CurrentDelay() const { return Delay_; }
    EJoyForward HeldDirection() const { return Held_; }

    // A test seam in front of the rumble: while installed, Vibrate goes only to it.
    static PadRumbleBackend* SetRumbleBackend(PadRumbleBackend* backend);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

private:
    void TrackCurrentDevice();
    void BattleStep();
    void MenuStep();

    std::unique_ptr<ControllerActions> Actions_;
    float Delay_ = UI_COMMAND_CD_MAX;
    float LastNavigation_ = 0;
    EJoyForward Held_ = EJoyForward::None;
    int32_t Current_ = -1;  // the current pad's instance id
    platform::engine::float3 LastMouse_{0, 0, 0};
};

}  // namespace app
