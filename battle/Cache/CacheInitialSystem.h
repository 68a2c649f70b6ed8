// Builds the config cache on the first frame the cache entity is there: eight row arrays, the
// shared colliders and the hit flash, then marks the entity CacheInitialed. A missing table leaves
// CacheInitTag in place, so the build runs again next frame and the battle waits.
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class CacheInitialSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace battle
