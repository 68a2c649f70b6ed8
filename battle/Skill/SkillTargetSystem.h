#pragma once

#include "platform/ecs/System.h"

namespace battle {

class SkillTargetSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
