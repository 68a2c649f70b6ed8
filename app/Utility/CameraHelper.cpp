/*
 * Runs one fading camera shake and converts between world and screen positions. ShakeRandomCircle
 * sets the duration, the time left and the radius; CalcCameraShakePos, meant to be called once per
 * frame, uses up the time left and adds a shrinking diagonal offset to the caller's position.
 * StopShake ends the shake by zeroing the time left. The screen test and the mouse conversion both
 * depend on MainCamera finding a camera.
 */
#include "app/Utility/CameraHelper.h"

#include <cmath>

#include "app/Debug/Dbg.h"
#include "app/Game/XGameSetting.h"

namespace app {

namespace {

// Successive frames move the camera along these, in order; any other state means no offset.
platform::engine::float2 ShakeDirection(int dir) {
    switch (dir) {
        case 1: return {1, 1};
        case 2: return {1, -1};
        case 3: return {-1, 1};
        case 4: return {-1, -1};
        default: return {0, 0};
    }
}

}  // namespace

platform::engine::Camera* CameraHelper::MainCamera() {
    if (auto* main = platform::engine::Camera::MainCamera()) return main;
    return platform::engine::Camera::Current();
}

void CameraHelper::ShakeRandomCircle(float sec, float shakeRadius, Vector3 shakePos) {
    if (!std::isfinite(sec) || !std::isfinite(shakeRadius)) return;
    if (!XGameSetting::CameraShake || !CheckCanShake(shakePos)) return;
    // A running shake gives way only to one longer than its time left: with 0.5 s to go, 0.3 s is
    // ignored, while 0.8 s takes over along with its radius, even a smaller one.
    if (_fShakeLostTime > 0 && sec <= _fShakeLostTime) return;
    _fShakeTime = sec;
    _fShakeLostTime = sec;
    _fShakeRadius = shakeRadius;
}

bool CameraHelper::CheckCanShake(Vector3 pos) {
    if (MainCamera() == nullptr) return false;
    // On a screen 1000 pixels wide, x must lie between -100 and 1200, both excluded.
    return IsInScreen(pos, 0, -0.1f, 1.2f);
}

bool CameraHelper::IsInScreen(Vector3 worldPos, float screenRadius, float minPercent, float maxPercent) {
    const platform::engine::Camera* camera = MainCamera();
    if (camera == nullptr) return false;
    const Vector3 s = camera->WorldToScreenPoint(worldPos);
    const float w = camera->PixelWidth();
    const float h = camera->PixelHeight();
    return s.x - screenRadius > w * minPercent && s.x + screenRadius < w * maxPercent &&
           s.y - screenRadius > h * minPercent && s.y + screenRadius < h * maxPercent;
}

void CameraHelper::StopShake() { _fShakeLostTime = 0; }

bool CameraHelper::CalcCameraShakePos(Vector3& finalPos, float frameDeltaTime) {
    if (_fShakeLostTime <= 0) return false;
    _fShakeLostTime -= frameDeltaTime;
    // The offset fades linearly: radius 2 with 0.25 of 0.5 s left gives 1. Both times start from
    // the same sec, so a positive time left implies a non-zero divisor.
    float r = _fShakeRadius * _fShakeLostTime / _fShakeTime;
    // The last frame can push the time left below zero; the clamp stops the offset from flipping
    // direction.
    if (r < 0) r = 0;
    const platform::engine::float2 d = ShakeDirection(_shakeDir);
    finalPos.x += d.x * r;
    finalPos.y += d.y * r;
    _shakeDir += 1;
    if (_shakeDir > 4) _shakeDir = 1;
    return true;
}

CameraHelper::Vector3 CameraHelper::GetMouseWorldPos(Vector3 touchPos) {
    const platform::engine::Camera* camera = MainCamera();
    if (camera == nullptr) {
        Dbg::LogError("GetMouseWorldPos Error, camera is null");
        return {0, 0, 0};
    }
    return camera->ScreenToWorldPoint({touchPos.x, touchPos.y, camera->OrthographicSize});
}

}  // namespace app
