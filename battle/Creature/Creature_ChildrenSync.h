#pragma once

#include "platform/ecs/System.h"

namespace battle {

class Creature_ChildrenSync : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
