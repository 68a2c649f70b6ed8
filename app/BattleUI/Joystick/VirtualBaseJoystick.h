// An on-screen stick that one finger at a time holds: it captures a finger on TouchBegan (when
// CanTouch accepts it), follows it late in every frame while held and lets go on that finger's
// TouchEnd or on ForceEnd. It listens to the touch dispatcher from its creation until it goes.
#pragma once

#include <cstdint>

#include "app/BattleUI/ITouchX.h"
#include "platform/engine/Component.h"
#include "platform/engine/VectorTypes.h"

namespace app {

class VirtualBaseJoystick : public platform::engine::Component, public ITouchX {
public:
    VirtualBaseJoystick() = default;
    // A copy (instantiation) is a fresh, idle stick.
    VirtualBaseJoystick(const VirtualBaseJoystick& other) : Component(other), ITouchX() {}
    ~VirtualBaseJoystick() override;

    bool InFingerTouch = false;
    // -1: no finger holds the stick.
    int32_t FingerId = -1;
    bool FirstPressed = false;

    // A new accepted finger ends the held one first; the held finger landing again is ignored.
    void TouchBegan(int32_t fid, platform::engine::float3 pos) override;
    void TouchEnd(int32_t fid, platform::engine::float3 pos) override;
    void ForceEnd() override;

    void ReBind();
    bool HasFinger() const { return FingerId >= 0; }
    bool SameFinger(int32_t fid) const { return fid == FingerId; }
    // Screen pixels.
    platform::engine::float2 GetTouchPoint() const { return TouchPoint_; }

protected:
    void OnCreate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The base ones refresh the touch point (StartTouch, InTouch), do nothing (EndTouch) and accept
    // every touch (CanTouch).
    virtual void StartTouch();
    virtual void InTouch();
    virtual void EndTouch() {}
    virtual bool CanTouch(int32_t fid, platform::engine::float2 touchPos);

    // From the dispatcher's position of the held finger; kept when it has none.
    void RefreshTouchPoint();

    platform::engine::float2 TouchPoint_;

private:
    void Release();
};

}  // namespace app
