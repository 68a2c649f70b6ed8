// A scene object made for an entity and waiting to be bound to it as its view. Added at once by
// whoever made the object; the view binding consumes it.
#pragma once

#include <cstdint>

#include "battle/Hybrid/HybridType.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/SceneObject.h"

namespace battle {

struct HybridInitTag {
    // Kept when the entity is destroyed before its binding, so the binding can still remove the
    // object it would otherwise leave parked for ever.
    static constexpr bool Cleanup = true;
    platform::engine::Ref<platform::engine::SceneObject> GameObj;  // null once the object is gone
    float Scale = 0;  // asked for; the view takes its size from the entity every frame
    HybridType Type = HybridType::None;
    int32_t ParamId = 0;  // handed to the view controller
    bool FlipLeft = false;
};

}  // namespace battle
