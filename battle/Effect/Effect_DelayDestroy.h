#pragma once

#include "platform/ecs/System.h"

namespace battle {

class Effect_DelayDestroy : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
