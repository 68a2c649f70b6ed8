#pragma once

#include "platform/ecs/System.h"

namespace battle {

class Creature_DisableMove : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
