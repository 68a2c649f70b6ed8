// Copies the move input of this frame into the global InputProperties: the W, A, S, D keys in
// keyboard mode, the stick statics otherwise. Runs while the battle is paused too.
#pragma once

#include "battle/Player/InputProperties.h"
#include "platform/ecs/System.h"

namespace battle {

class InputSystem : public platform::ecs::SystemBase {
public:
    // The input the four keys give (W up, A left, S down, D right).
    static InputProperties FromKeys(bool w, bool a, bool s, bool d);

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace battle
