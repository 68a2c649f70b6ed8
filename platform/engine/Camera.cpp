/*
 * Tracks the enabled cameras and converts between world and screen points. Enabling adds a camera
 * to a shared list, disabling or destroying removes it, and MainCamera searches that list in
 * order. Both conversions derive the view's half width from OrthographicSize and the display's
 * aspect ratio, so they undo each other while the screen has a size.
 */
#include "platform/engine/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace platform::engine {

namespace {

// Enabled cameras in the order they were enabled; main thread only, like every engine object.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
Camera* CurrentCamera = nullptr;

void Forget(Camera* camera) {
    auto& list = EnabledCameras();
    // Keeps the remaining cameras in order, which decides the main camera.
    list.erase(std::remove(list.begin(), list.end(), camera), list.end());
    // Cleared as well, so that Current never returns a camera that is gone.
    if (CurrentCamera == camera) CurrentCamera = nullptr;
}

}  // namespace

// An engine torn down without callbacks frees its cameras here; none may stay listed.
Camera::~Camera() { Forget(this); }

void Camera::OnEnable() {
    auto& list = EnabledCameras();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() { Forget(this); }

Camera* Camera::MainCamera() {
    for (Camera* c : EnabledCameras())
        if (c->Main && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

Camera* Camera::Current() { return CurrentCamera; }
void Camera::SetCurrent(Camera* camera) { CurrentCamera = camera; }

float Camera::PixelWidth() const { return static_cast<float>(GetEngine().Display().ScreenWidth); }
float Camera::PixelHeight() const { return static_cast<float>(GetEngine().Display().ScreenHeight); }

float3 Camera::WorldToScreenPoint(float3 world) const {
    const Transform& t = GetTransform();
    // Undoing the camera's rotation turns the world offset into camera axes, with depth along z.
    const float3 local = Rotate(Inverse(t.Rotation()), world - t.Position());
    const float w = PixelWidth();
    const float h = PixelHeight();
    const float halfHeight = OrthographicSize;
    // For size 5 on 1920x1080 this is about 8.89; a local point (0, 5) then lands on pixel (960,
    // 1080).
    const float halfWidth = h > 0 ? OrthographicSize * w / h : 0.0f;
    const float sx = halfWidth != 0 ? (local.x / halfWidth + 1.0f) * 0.5f * w : 0.0f;
    const float sy = halfHeight != 0 ? (local.y / halfHeight + 1.0f) * 0.5f * h : 0.0f;
    return {sx, sy, local.z};
}

float3 Camera::ScreenToWorldPoint(float3 screen) const {
    const Transform& t = GetTransform();
    const float w = PixelWidth();
    const float h = PixelHeight();
    const float halfHeight = OrthographicSize;
    const float halfWidth = h > 0 ? OrthographicSize * w / h : 0.0f;
    // Maps 0..w to -1..1 and scales by the half width; a screen without width gives 0 instead of a
    // division by zero.
    const float lx = w > 0 ? (screen.x / w * 2.0f - 1.0f) * halfWidth : 0.0f;
    const float ly = h > 0 ? (screen.y / h * 2.0f - 1.0f) * halfHeight : 0.0f;
    return t.Position() + Rotate(t.Rotation(), float3{lx, ly, screen.z});
}

}  // namespace platform::engine
