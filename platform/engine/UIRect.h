// A rectangle of the on-screen overlay: its size in its object's local units, centred on the
// object's place. Hit tests of the overlay (UICanvas::Raycast) find it when it is a raycast target.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/VectorTypes.h"

namespace platform::engine {

class UIRect : public Component {
public:
    UIRect() = default;
    UIRect(const UIRect& other) : Component(other), Size(other.Size), RaycastTarget(other.RaycastTarget) {}

    float2 Size;
    bool RaycastTarget = true;

    // The point (world units) lies inside the rectangle, edges included.
    bool Contains(float3 world) const;
};

}  // namespace platform::engine
