#include "battle/Player/InputSystem.h"

#include <cmath>

#include "app/BattleUI/Joystick/MoveKeys.h"
#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Game/FightData.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/ecs/Transforms.h"

namespace battle {

InputProperties InputSystem::FromKeys(bool w, bool a, bool s, bool d) {
    platform::engine::float2 v{0, 0};
    if (w) v.y += 1;
    if (a) v.x -= 1;
    if (s) v.y -= 1;
    if (d) v.x += 1;
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length > 1e-5f) v = platform::engine::float2{v.x / length, v.y / length};
    else v = platform::engine::float2{0, 0};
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
    if (hero.IsNull() || !world.HasComponent<platform::ecs::EntityTransform>(hero)) return;
    auto* input = world.TryGetComponent<InputProperties>(world.GetSingletonEntity<GlobalInitialized>());
    if (!input) return;
    if (app::FightData::Params.KeyboardMode) {
        *input = FromKeys(app::MoveKeys::W, app::MoveKeys::A, app::MoveKeys::S, app::MoveKeys::D);
    } else {
        input->MoveDirection = app::VirtualMoveJoystick::Direction;
        input->MovePercent = app::VirtualMoveJoystick::Percent;
        input->MoveMode = app::VirtualMoveJoystick::Mode;
    }
}

}  // namespace battle
