#pragma once

#include "platform/ecs/System.h"

namespace battle {

class MonsterDie_Delay : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
