#pragma once

#include "platform/ecs/System.h"

namespace battle {

class SpawnMonsterInitialSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
