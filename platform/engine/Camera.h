// The engine's one camera type: orthographic, looking along +z from its object's world place,
// with the world<->screen conversion over the display's screen size (pixel (0, 0) bottom left).
// The main camera is the enabled, active one marked Main that was enabled first.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/VectorTypes.h"

namespace platform::engine {

class Camera : public Component {
public:
    Camera() = default;
    Camera(const Camera& other) : Component(other), OrthographicSize(other.OrthographicSize), Main(other.Main) {}
    ~Camera() override;

    float OrthographicSize = 5;  // half the view's height, world units
    bool Main = false;

    // The main camera, or null.
    static Camera* MainCamera();
    // The camera a renderer is drawing with right now; null outside a render (always headless).
    static Camera* Current();
    static void SetCurrent(Camera* camera);

    // Screen pixels (x, y) and, in z, the depth in front of the camera.
    float3 WorldToScreenPoint(float3 world) const;
    // screen.z is the depth in front of the camera.
    float3 ScreenToWorldPoint(float3 screen) const;
    float PixelWidth() const;
    float PixelHeight() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform::engine
