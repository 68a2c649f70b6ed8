#pragma once

#include "platform/ecs/System.h"

namespace battle {

class DropItemBornSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
