#include "battle/Cache/CacheInitialSystem.h"

#include "battle/Cache/CacheInitTag.h"

namespace battle {

void CacheInitialSystem::OnCreate() {
    RequireForUpdate<CacheInitTag>();
}

}  // namespace battle
