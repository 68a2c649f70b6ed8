// The battle's camera: which camera is meant, the one camera shake of the application (start,
// stop, the per-frame offset), whether a world point is on screen, and the world point under a
// screen position. Main thread; the shake state is static and outlives battles.
#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/VectorTypes.h"

namespace app {

class CameraHelper {
public:
    using Vector3 = platform::engine::float3;

    // The main camera, else the one rendering now; null when neither exists.
    static platform::engine::Camera* MainCamera();

    // Starts a shake of sec seconds starting at shakeRadius, caused at shakePos; only while the
    // user setting is on and shakePos shakes the camera. A request no longer than the running
    // shake's remaining time is dropped, whatever its radius; non-finite values are dropped.
    static void ShakeRandomCircle(float sec, float shakeRadius, Vector3 shakePos);
    // False without a camera; else on screen widened by a tenth left and below, a fifth right and
    // above.
    static bool CheckCanShake(Vector3 pos);
    // Strictly inside [W x minPercent, W x maxPercent] x [H x minPercent, H x maxPercent] by
    // screenRadius pixels; false without a camera.
    static bool IsInScreen(Vector3 worldPos, float screenRadius, float minPercent, float maxPercent);
    static void StopShake();
    // Adds this frame's shake offset to finalPos and runs the shake down by the engine's frame
    // time; false and no change when no shake runs.
    static bool CalcCameraShakePos(Vector3& finalPos, float frameDeltaTime);
    // The world point under the pixel (touchPos.x, touchPos.y), the camera's size in front of it;
    // (0, 0, 0), logged, without a camera.
    static Vector3 GetMouseWorldPos(Vector3 touchPos);

    // The shake state (start values as the class begins).
    static inline float _fShakeTime = 0.2f;
    static inline float _fShakeLostTime = 0;
    static inline float _fShakeRadius = 0.5f;
    static inline int _shakeDir = 1;
};

}  // namespace app
