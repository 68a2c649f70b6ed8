#include "battle/Common/XLocalSyncSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void XLocalSyncSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
