#pragma once

#include "platform/ecs/System.h"

namespace battle {

class PlayerPickupSkillSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
