// The root of an on-screen overlay. Screen pixels reach the overlay's world through its world
// camera, or one to one when it has none (a screen-space overlay); hit tests find the raycast
// targets below it, topmost first.
#pragma once

#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/VectorTypes.h"

namespace platform::engine {

class SceneObject;

class UICanvas : public Component {
public:
    UICanvas() = default;
    UICanvas(const UICanvas& other) : Component(other), WorldCamera(other.WorldCamera) {}

    // Null: screen pixels are the overlay's world units.
    Ref<Camera> WorldCamera;

    float3 ScreenToWorld(float2 screen) const;
    // Appends the objects below the canvas whose enabled, raycast-target rectangle holds the
    // screen point, topmost (drawn last) first. Inactive objects, and subtrees under a UIGroup
    // that does not block raycasts, are never hit.
    void Raycast(float2 screen, std::vector<SceneObject*>& hits) const;

protected:
    void RemapReferences(const ReferenceMap& map) override { WorldCamera = map.Map(WorldCamera); }
};

}  // namespace platform::engine
