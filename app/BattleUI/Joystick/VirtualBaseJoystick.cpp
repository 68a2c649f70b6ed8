/*
 * Turns the dispatcher's calls into a hold on one finger and runs the hooks that derived sticks
 * override. TouchBegan stores the finger and calls StartTouch, LateUpdate calls InTouch while it
 * is held, and TouchEnd and ForceEnd both go through Release to EndTouch.
 */
#include "app/BattleUI/Joystick/VirtualBaseJoystick.h"

#include "app/BattleUI/TouchMgr.h"
#include "platform/engine/Engine.h"

namespace app {

// Also here: an engine torn down without destroy callbacks must not leave the stick listening.
VirtualBaseJoystick::~VirtualBaseJoystick() { TouchMgr::RemoveController(this); }

void VirtualBaseJoystick::TouchBegan(int32_t fid, platform::engine::float3 pos) {
    if ((HasFinger() && SameFinger(fid)) || !CanTouch(fid, {pos.x, pos.y})) return;
    // Passing the stored id satisfies TouchEnd's own check, so EndTouch runs for the old finger
    // before the new one is stored.
    if (HasFinger()) TouchEnd(FingerId, pos);
    FingerId = fid;
    InFingerTouch = true;
    StartTouch();
}

void VirtualBaseJoystick::TouchEnd(int32_t fid, platform::engine::float3) {
    if (!HasFinger() || !SameFinger(fid)) return;
    Release();
}

void VirtualBaseJoystick::ForceEnd() { Release(); }

// The finger is cleared before the hook, so EndTouch already sees HasFinger() as false. ForceEnd
// comes here without a held finger too, so EndTouch must cope with an idle stick.
void VirtualBaseJoystick::Release() {
    InFingerTouch = false;
    FingerId = -1;
    EndTouch();
}

void VirtualBaseJoystick::ReBind() { TouchMgr::RegController(this); }

void VirtualBaseJoystick::OnCreate() { TouchMgr::RegController(this); }

void VirtualBaseJoystick::LateUpdate() {
    if (HasFinger()) InTouch();
}

void VirtualBaseJoystick::OnDestroy() { TouchMgr::RemoveController(this); }

void VirtualBaseJoystick::StartTouch() { RefreshTouchPoint(); }

void VirtualBaseJoystick::InTouch() { RefreshTouchPoint(); }

bool VirtualBaseJoystick::CanTouch(int32_t, platform::engine::float2) { return true; }

void VirtualBaseJoystick::RefreshTouchPoint() {
    if (std::optional<platform::engine::float3> p = TouchMgr::GetTouchPos(GetEngine().Input(), FingerId))
        TouchPoint_ = {p->x, p->y};
}

}  // namespace app
