// A battle overlay as the content's template lays it out: a screen-space canvas (pixels are its
// units) with a mobile overlay, a 400 x 400 touch area centred at (200, 200), and the move stick
// there with its base and knob. Stick units are pixels away from (200, 200).
#pragma once

#include "app/BattleUI/MobileBattleUI.h"
#include "app/BattleUI/TouchMgr.h"
#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Game/XGameSetting.h"
#include "app/Game/XPlatform.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UICanvas.h"
#include "platform/engine/UIImage.h"

namespace app::test {

using platform::engine::Engine;
using platform::engine::SceneObject;
using platform::engine::UIImage;

struct OverlayParts {
    SceneObject* Root = nullptr;
    MobileBattleUI* Overlay = nullptr;
    VirtualMoveJoystick* Stick = nullptr;
    UIImage* Bg = nullptr;
    UIImage* Fore = nullptr;
    SceneObject* TouchArea = nullptr;
};

// On root (a template root or a live object); children are made under it.
inline OverlayParts BuildOverlay(Engine& engine, SceneObject& root) {
    OverlayParts p;
    p.Root = &root;
    auto& canvas = root.AddComponent<platform::engine::UICanvas>();
    SceneObject& area = engine.CreateObject("TouchArea", &root.GetTransform());
    area.GetTransform().SetLocalPosition({200, 200, 0});
    area.AddComponent<platform::engine::UIRect>().Size = {400, 400};
    SceneObject& stickObject = engine.CreateObject("MoveJoystick", &root.GetTransform());
    stickObject.GetTransform().SetLocalPosition({200, 200, 0});
    SceneObject& bg = engine.CreateObject("Bg", &stickObject.GetTransform());
    SceneObject& fore = engine.CreateObject("Fore", &stickObject.GetTransform());
    p.Bg = &bg.AddComponent<UIImage>();
    p.Bg->Size = {100, 100};
    p.Fore = &fore.AddComponent<UIImage>();
    p.Fore->Size = {40, 40};
    p.Stick = &stickObject.AddComponent<VirtualMoveJoystick>();
    p.Stick->Bg = platform::engine::RefTo(p.Bg);
    p.Stick->Fore = platform::engine::RefTo(p.Fore);
    p.Stick->TouchArea = platform::engine::RefTo(&area);
    p.Stick->Canvas = platform::engine::RefTo(&canvas);
    p.Overlay = &root.AddComponent<MobileBattleUI>();
    p.Overlay->root = platform::engine::RefTo(&root);
    p.Overlay->moveJoystick = platform::engine::RefTo(p.Stick);
    p.TouchArea = &area;
    return p;
}

// Every process-wide value these devices read or write, back at its start value.
inline void ResetInputStatics(XPlatform::EPlatform platform) {
    VirtualMoveJoystick::Mode = battle::EMoveJoyMode::None;
    VirtualMoveJoystick::Direction = {0, 0};
    VirtualMoveJoystick::Percent = 0;
    XGameSetting::ShowJoystick = false;
    XGameSetting::FreeMoveJoystick = false;
    XPlatform::Platform = platform;
    TouchMgr::ClearAll();
    TouchMgr::Instance = nullptr;
    BattleUI::Instance = nullptr;
    battle::UIDataTransfer::InPause = false;
    battle::UIDataTransfer::InFight = false;
}

}  // namespace app::test
