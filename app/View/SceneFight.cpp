/*
 * Raises the shared InFight flag on creation and lowers it on destruction.
 */
#include "app/View/SceneFight.h"

#include "battle/UI/UIDataTransfer.h"

namespace app {

void SceneFight::OnCreate() { battle::UIDataTransfer::InFight = true; }

void SceneFight::OnDestroy() { battle::UIDataTransfer::InFight = false; }

}  // namespace app
