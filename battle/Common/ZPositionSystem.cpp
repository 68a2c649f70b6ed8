/*
 * Runs the class depth rule over the query in parallel, each row depending only on itself.
 */
#include "battle/Common/ZPositionSystem.h"

#include "battle/Common/XParent.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void ZPositionSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Roots_ = GetWorld().Query<const EntityType, platform::ecs::EntityTransform>();
    // An XParent child gets its z from XLocalSyncSystem; posing it here would compete with that.
    Roots_.WithNone<XParent, platform::ecs::Parent>();
}

void ZPositionSystem::OnUpdate() {
    Roots_.ParallelForEach([](const EntityType& type, platform::ecs::EntityTransform& t) {
        t.Position = GetPosZ(type, t.Position);
    });
}

}  // namespace battle
