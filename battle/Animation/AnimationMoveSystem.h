#pragma once

#include "platform/ecs/System.h"

namespace battle {

class AnimationMoveSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
