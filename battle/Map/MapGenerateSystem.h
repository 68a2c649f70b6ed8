#pragma once

#include "platform/ecs/System.h"

namespace battle {

class MapGenerateSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
