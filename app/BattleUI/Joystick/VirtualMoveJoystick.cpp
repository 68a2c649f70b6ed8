/*
 * Computes the player's move input from the desktop keys or from a held finger and leaves it in
 * the statics Mode, Direction and Percent. Keys are read in Update; the finger is handled in
 * LateUpdate, whose base step calls InTouch, so a held stick overwrites what the keys wrote in the
 * same frame. A touch passes CanTouch first, StartTouch then marks it as new, InTouch places the
 * images and derives the input, and EndTouch puts the images back.
 */
#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"

#include <algorithm>

#include "app/Game/XGameSetting.h"
#include "app/Game/XPlatform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UICanvas.h"
#include "platform/engine/UIImage.h"

namespace app {

using battle::EMoveJoyMode;
using platform::engine::float2;
using platform::engine::float3;
using platform::engine::Key;
using platform::engine::Length;

namespace {

void Place(platform::engine::UIImage* image, float2 p) {
    if (image != nullptr) image->GetTransform().SetLocalPosition({p.x, p.y, 0});
}

}  // namespace

void VirtualMoveJoystick::Update() {
    if (XPlatform::isMobile()) return;
    const platform::engine::InputState& input = GetEngine().Input();
    float2 sum{0, 0};
    if (input.GetKey(Key::W)) sum = sum + float2{0, 1};
    if (input.GetKey(Key::A)) sum = sum + float2{-1, 0};
    if (input.GetKey(Key::S)) sum = sum + float2{0, -1};
    if (input.GetKey(Key::D)) sum = sum + float2{1, 0};
    const float length = Length(sum);
    // W and D together sum to (1, 1), length about 1.414, and give (0.707, 0.707), so diagonals
    // are no faster. Opposite keys cancel to (0, 0), which is kept away from the division and
    // counts as no key.
    const float2 direction = length > 1e-5f ? sum / length : float2{0, 0};
    if (direction.x * direction.x + direction.y * direction.y >= 1e-10f) {
        Mode = EMoveJoyMode::Walk;
        Direction = direction;
        Percent = 1;
        KeyboardMove_ = true;
    } else if (KeyboardMove_) {
        // Only once after a key move, so idle keys never fight the touch stick or the gamepad.
        Mode = EMoveJoyMode::None;
        Direction = {0, 0};
        Percent = 0;
        KeyboardMove_ = false;
    }
}

void VirtualMoveJoystick::LateUpdate() {
    VirtualBaseJoystick::LateUpdate();
    // Alpha is rewritten only when the setting changes. Showing_ starts true, so the template's
    // images must start with the alpha of a shown stick.
    if (XGameSetting::ShowJoystick != Showing_) {
        Showing_ = XGameSetting::ShowJoystick;
        SetVisible(Showing_);
    }
}

void VirtualMoveJoystick::SetVisible(bool shown) {
    // Only alpha changes: the image objects stay active, which leaves their active state to the
    // overlay's pause handling.
    for (platform::engine::UIImage* image : {Bg.Get(), Fore.Get()})
        if (image != nullptr) image->color.a = shown ? 0.5f : 0.0f;
}

void VirtualMoveJoystick::StartTouch() {
    VirtualBaseJoystick::StartTouch();
    // The images cannot be placed yet; the first InTouch, in LateUpdate, sees this flag and does
    // it.
    PressPending_ = true;
}

void VirtualMoveJoystick::InTouch() {
    VirtualBaseJoystick::InTouch();
    const platform::engine::UICanvas* canvas = Canvas.Get();
    const float3 world = canvas != nullptr ? canvas->ScreenToWorld(TouchPoint_) : float3{TouchPoint_.x, TouchPoint_.y, 0};
    // Converts the finger into the stick's own space. Bg and Fore are children of that object, so
    // p can be used directly as their local position.
    const float3 local = GetTransform().InverseTransformPoint(world);
    const float2 p{local.x, local.y};
    platform::engine::UIImage* bg = Bg.Get();
    platform::engine::UIImage* fore = Fore.Get();
    if (PressPending_) {
        // The base jumps to the finger; the statics wait for the next frame.
        FirstPressed = true;
        PressPending_ = false;
        Place(fore, p);
        Place(bg, p);
        return;
    }
    const float3 b3 = bg != nullptr ? bg->GetTransform().LocalPosition() : float3{0, 0, 0};
    const float2 b{b3.x, b3.y};
    const float2 offset = p - b;
    const float d = Length(offset);
    // With MaxDist 50, a finger 25 units from the base gives c = 25 and Percent 0.5; at 80 units c
    // stops at 50 and Percent is 1.
    const float c = std::min(d, static_cast<float>(MaxDist));
    const float2 u = d > 1e-5f ? offset / d : float2{0, 0};
    if (XGameSetting::FreeMoveJoystick) {
        // The knob sits right under the finger here. At d = 80 the base then moves 30 units
        // towards it, which leaves 50 between them.
        Place(fore, b + offset);
        // The base is dragged along so that it stays MaxDist from the finger.
        if (d > MaxDist) Place(bg, b + (d - MaxDist) * u);
    } else {
        Place(fore, b + c * u);
    }
    // Walking, once started, lasts until the touch ends.
    if (d > StartMoveDist) Mode = EMoveJoyMode::Walk;
    // Written even within StartMoveDist: at d = 2, Direction is already a unit vector and Percent
    // is 0.04, while Mode keeps its value.
    Direction = u;
    Percent = c / MaxDist;
}

void VirtualMoveJoystick::EndTouch() {
    // A touch that ends before the next LateUpdate never reaches InTouch, so its pending press is
    // dropped here.
    PressPending_ = false;
    FirstPressed = false;
    for (platform::engine::UIImage* image : {Bg.Get(), Fore.Get()})
        if (image != nullptr) image->GetTransform().SetLocalPosition(RestPosition_);
    Mode = EMoveJoyMode::None;
    Direction = {0, 0};
}

bool VirtualMoveJoystick::CanTouch(int32_t, float2 touchPos) {
    // Hits_ is a reused member, so it is emptied first; otherwise the area found by an earlier
    // test could accept this touch. A missing canvas or area refuses the touch.
    Hits_.clear();
    const platform::engine::UICanvas* canvas = Canvas.Get();
    const platform::engine::SceneObject* area = TouchArea.Get();
    if (canvas == nullptr || area == nullptr) return false;
    canvas->Raycast(touchPos, Hits_);
    return std::find(Hits_.begin(), Hits_.end(), area) != Hits_.end();
}

// These are the same four references that the copy constructor takes over. A new reference field
// has to be added in both places.
void VirtualMoveJoystick::RemapReferences(const platform::engine::ReferenceMap& map) {
    Bg = map.Map(Bg);
    Fore = map.Map(Fore);
    TouchArea = map.Map(TouchArea);
    Canvas = map.Map(Canvas);
}

}  // namespace app
