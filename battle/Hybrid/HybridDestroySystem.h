#pragma once

#include "platform/ecs/System.h"

namespace battle {

class HybridDestroySystem : public platform::ecs::SystemBase {
};

}  // namespace battle
