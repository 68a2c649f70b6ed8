#pragma once

#include "platform/ecs/System.h"

namespace battle {

class MapInitialSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
};

}  // namespace battle
