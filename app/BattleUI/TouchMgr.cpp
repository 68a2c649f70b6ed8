/*
 * Reads the frame's touches or mouse button and passes beginnings and ends to listeners kept in
 * two static lists. Registration needs no dispatcher, so listeners may join before Init. Movement
 * is not sent: a held stick polls GetTouchPos for it.
 */
#include "app/BattleUI/TouchMgr.h"

#include <algorithm>

#include "app/Game/XPlatform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace app {

using platform::engine::float3;
using platform::engine::InputState;
using platform::engine::MouseButton;
using platform::engine::TouchPhase;

namespace {

// A listener listed twice would get each call twice. Sticks register on creation and may do so
// again through ReBind.
void AddOnce(std::vector<ITouchX*>& list, ITouchX* iTouch) {
    if (std::find(list.begin(), list.end(), iTouch) == list.end()) list.push_back(iTouch);
}

// By index, so a listener that registers or leaves while it is called cannot break the walk.
void SendBegan(int32_t fingerId, float3 pos) {
    for (size_t i = 0; i < TouchMgr::BeganTouch.size(); ++i) TouchMgr::BeganTouch[i]->TouchBegan(fingerId, pos);
}

void SendEnd(int32_t fingerId, float3 pos) {
    for (size_t i = 0; i < TouchMgr::EndTouch.size(); ++i) TouchMgr::EndTouch[i]->TouchEnd(fingerId, pos);
}

}  // namespace

void TouchMgr::Init(platform::engine::Engine& engine) {
    // Once the dispatcher has been destroyed, Instance reads null and a new call makes another.
    if (Instance) return;
    platform::engine::SceneObject& object = engine.CreateObject("TouchMgr");
    object.SetKeptAlive(true);
    Instance = platform::engine::RefTo(&object.AddComponent<TouchMgr>());
}

void TouchMgr::RegController(ITouchX* iTouch) {
    if (iTouch == nullptr) return;
    AddOnce(BeganTouch, iTouch);
    AddOnce(EndTouch, iTouch);
}

// Removing a listener that is not listed does nothing, so a stick can leave in OnDestroy and again
// in its destructor. The lists hold raw pointers, so a listener must leave before its memory goes.
void TouchMgr::RemoveController(ITouchX* iTouch) {
    std::erase(BeganTouch, iTouch);
    std::erase(EndTouch, iTouch);
}

std::optional<float3> TouchMgr::GetTouchPos(const InputState& input, int32_t fingerId) {
    // The finger id plays no part here, since the mouse stands for a single finger.
    if (!XPlatform::isMobile()) return input.MousePosition();
    const platform::engine::Touch* touch = input.FindTouch(fingerId);
    if (touch == nullptr) return std::nullopt;
    return float3{touch->Position.x, touch->Position.y, 0};
}

void TouchMgr::ForceTouchEndAll() {
    if (const TouchMgr* mgr = Instance.Get()) {
        // A copy: a listener's answer must not change which touches are ended.
        const std::vector<platform::engine::Touch> touches(mgr->GetEngine().Input().Touches().begin(),
                                                           mgr->GetEngine().Input().Touches().end());
        // Every listener gets every id and must compare it with its own, as the sticks do.
        for (const platform::engine::Touch& t : touches) SendEnd(t.FingerId, {t.Position.x, t.Position.y, 0});
    }
    // Runs even without a dispatcher, and also frees a stick whose finger is no longer among the
    // current touches.
    for (size_t i = 0; i < EndTouch.size(); ++i) EndTouch[i]->ForceEnd();
}

void TouchMgr::ClearAll() {
    BeganTouch.clear();
    EndTouch.clear();
}

void TouchMgr::Update() {
    const InputState& input = GetEngine().Input();
    if (XPlatform::isMobile()) {
        for (const platform::engine::Touch& t : input.Touches()) {
            const float3 pos{t.Position.x, t.Position.y, 0};
            if (t.Phase == TouchPhase::Began) SendBegan(t.FingerId, pos);
            // A touch the platform takes away ends like a lifted one, so no stick stays held.
            else if (t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled) SendEnd(t.FingerId, pos);
        }
        return;
    }
    // Began goes before end, so a click pressed and released within one frame does not leave a
    // stick held.
    if (input.GetMouseButtonDown(MouseButton::Left)) SendBegan(0, input.MousePosition());
    if (input.GetMouseButtonUp(MouseButton::Left)) SendEnd(0, input.MousePosition());
}

}  // namespace app
