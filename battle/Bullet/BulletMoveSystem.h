#pragma once

#include "platform/ecs/System.h"

namespace battle {

class BulletMoveSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
