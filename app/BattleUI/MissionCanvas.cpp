/*
 * Builds the battle overlay's template in code: a canvas root holding a touch area and a stick
 * with two images, wired together by references. BattleUI::Load asks for the same path and expects
 * the MobileBattleUI that is put on the root here.
 */
#include "app/BattleUI/MissionCanvas.h"

#include "app/BattleUI/BattleUI.h"
#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/BattleUI/MobileBattleUI.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/UICanvas.h"
#include "platform/engine/UIImage.h"

namespace app {

void MissionCanvas::Register(platform::engine::TemplateRegistry& templates) {
    // A template already found at this path wins, and a second call changes nothing.
    if (templates.Find(BattleUI::TemplatePath)) return;
    platform::engine::SceneObject& root = templates.Create(BattleUI::TemplatePath, "MissionCanvas");
    platform::engine::Engine& engine = root.GetEngine();
    auto& canvas = root.AddComponent<platform::engine::UICanvas>();
    platform::engine::SceneObject& area = engine.CreateObject("TouchArea", &root.GetTransform());
    area.GetTransform().SetLocalPosition({AreaX, AreaY, 0});
    area.AddComponent<platform::engine::UIRect>().Size = {AreaWidth, AreaHeight};
    platform::engine::SceneObject& stickObject = engine.CreateObject("MoveJoystick", &root.GetTransform());
    // The stick shares the area's centre, (280, 180), so its images rest there at local (0, 0).
    // The area reaches from 0 to 560 across and from 0 to 360 up.
    stickObject.GetTransform().SetLocalPosition({AreaX, AreaY, 0});
    platform::engine::SceneObject& bg = engine.CreateObject("Bg", &stickObject.GetTransform());
    platform::engine::SceneObject& fore = engine.CreateObject("Fore", &stickObject.GetTransform());
    // A blue base under a white knob.
    auto& bgImage = bg.AddComponent<platform::engine::UIImage>();
    bgImage.Size = {BaseSize, BaseSize};
    bgImage.color = BaseColor;
    // The images take no part in hit tests; CanTouch looks for the TouchArea object alone.
    bgImage.RaycastTarget = false;
    auto& foreImage = fore.AddComponent<platform::engine::UIImage>();
    foreImage.Size = {KnobSize, KnobSize};
    foreImage.color = KnobColor;
    foreImage.RaycastTarget = false;
    auto& stick = stickObject.AddComponent<VirtualMoveJoystick>();
    // Without TouchArea or Canvas the stick refuses every touch. Without its images it would still
    // steer, only unseen.
    stick.Bg = platform::engine::RefTo(&bgImage);
    stick.Fore = platform::engine::RefTo(&foreImage);
    stick.TouchArea = platform::engine::RefTo(&area);
    stick.Canvas = platform::engine::RefTo(&canvas);
    auto& overlay = root.AddComponent<MobileBattleUI>();
    overlay.root = platform::engine::RefTo(&root);
    overlay.moveJoystick = platform::engine::RefTo(&stick);
}

}  // namespace app
