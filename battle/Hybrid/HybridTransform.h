// The view of an entity, as the entity sees it. A cleanup component, so a destroyed entity keeps
// it until the view teardown has removed the scene object.
#pragma once

#include "platform/engine/ObjectRef.h"
#include "platform/engine/SceneObject.h"

namespace battle {

struct HybridTransform {
    static constexpr bool Cleanup = true;
    platform::engine::Ref<platform::engine::SceneObject> Value;  // null once the object is gone
    bool FlipLeft = false;                                       // mirrored on x
    bool ReportedBadPose = false;  // a non-finite transform was logged once for this view
};

}  // namespace battle
