#pragma once

#include "platform/ecs/System.h"

namespace battle {

class HybridInitSystem : public platform::ecs::SystemBase {
};

}  // namespace battle
