#include "battle/Common/CameraSystem.h"

#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"

namespace battle {

void CameraSystem::OnCreate() {
    RequireForUpdate<LocalPlayerTag>();
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
