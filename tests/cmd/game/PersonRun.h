// For tests that play the demo as a person would (no autopilot, from the main menu): the shown
// screen of a UI component, and every process-wide value such a run leaves behind put back.
#pragma once

#include <string>

#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Game/FightData.h"
#include "app/Game/GameRunner.h"
#include "app/Game/UILayer.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XPath.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/AppFolders.h"

namespace testing_support {

// The shown screen of that component, or null.
inline platform::ui::UIObject* Shown(const char* component) {
    for (const auto& child : app::UILayer::Stage.Root().Children())
        if (child->Name() == component && child->IsShown()) return child.get();
    return nullptr;
}

// contentRoot: the content root before the run.
inline void ResetAfterPersonRun(const std::string& contentRoot) {
    app::GameRunner::Autopilot = true;
    app::VirtualMoveJoystick::Mode = battle::EMoveJoyMode::None;
    app::VirtualMoveJoystick::Direction = {};
    app::VirtualMoveJoystick::Percent = 0;
    app::JSManager::_paused = true;
    app::BuiltinScripts::Clear();
    app::FightData::Clear();
    battle::UIDataTransfer::UIEvents.clear();
    battle::UIDataTransfer::InPause = false;
    app::TableDatabase::ClearCache();
    app::TableDatabase::ClearTextCache();
    app::UILayer::Clear();
    platform::engine::AppFolders::SetContentRoot(contentRoot);
    app::XPath::ReloadRoots();
}

}  // namespace testing_support
