/*
 * Rewrites the hero's move input on the global entity each update, so a released key or stick
 * leaves nothing behind. Held keys are turned into a direction of length 1 at full percent; the
 * stick's direction, percent and mode are copied as they stand.
 */
#include "battle/Player/InputSystem.h"

#include <cmath>

#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Game/FightData.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/InputState.h"

namespace battle {

InputProperties InputSystem::FromKeys(bool w, bool a, bool s, bool d) {
    platform::engine::float2 v{0, 0};
    if (w) v.y += 1;
    if (a) v.x -= 1;
    if (s) v.y -= 1;
    if (d) v.x += 1;
    // W and D give (1, 1) with length about 1.414, scaled to about (0.707, 0.707), so a diagonal
    // is as long as a straight direction.
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length > 1e-5f) v = platform::engine::float2{v.x / length, v.y / length};
    else v = platform::engine::float2{0, 0};
    // Opposite keys cancel: A and D alone leave (0, 0), which is reported as None instead of a
    // walk without direction.
    if (v.x * v.x + v.y * v.y < 1e-10f) return InputProperties{EMoveJoyMode::None, {0, 0}, 0};
    return InputProperties{EMoveJoyMode::Walk, v, 1};
}

void InputSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
}

void InputSystem::OnUpdate() {
    auto& world = GetWorld();
    const platform::ecs::Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    // Without a hero that has a transform, the input keeps its last value.
    if (hero.IsNull() || !world.HasComponent<platform::ecs::EntityTransform>(hero)) return;
    auto* input = world.TryGetComponent<InputProperties>(world.GetSingletonEntity<GlobalInitialized>());
    if (!input) return;
    if (app::FightData::Params.KeyboardMode) {
        // The held keys come from the engine's input, a world resource; a world without one has
        // no keys down.
        using platform::engine::Key;
        const auto* keys = world.GetResource<platform::engine::InputState>();
        *input = keys ? FromKeys(keys->GetKey(Key::W), keys->GetKey(Key::A), keys->GetKey(Key::S), keys->GetKey(Key::D))
                      : FromKeys(false, false, false, false);
    } else {
        input->MoveDirection = app::VirtualMoveJoystick::Direction;
        input->MovePercent = app::VirtualMoveJoystick::Percent;
        input->MoveMode = app::VirtualMoveJoystick::Mode;
    }
}

}  // namespace battle
