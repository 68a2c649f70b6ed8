#include "battle/Global/GlobalInitialSystem.h"

#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalInitTag.h"

namespace battle {

void GlobalInitialSystem::OnCreate() {
    RequireForUpdate<GlobalInitTag>();
    RequireForUpdate<CacheInitialed>();
}

}  // namespace battle
