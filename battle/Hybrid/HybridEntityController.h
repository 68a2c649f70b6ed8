// The view controller of an entity whose view is a hero, a monster or a servant.
#pragma once

#include "battle/Hybrid/HybridController.h"
#include "platform/engine/ObjectRef.h"

namespace battle {

struct HybridEntityController {
    platform::engine::Ref<HybridController> Value;  // null once the view is gone
};

}  // namespace battle
