// Finishes every live bullet whose owner is gone (no transform, or no owner at all). A dying owner
// that still exists keeps its bullets. Skipped while paused. The bullets the mover visits are
// checked there, in the same place of the frame (see BulletMoveSystem); this system checks the
// others.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/rules/OwnerMemo.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class BulletCheckMasterSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    using Bullets = platform::ecs::EntityQuery<const BulletProperties>;
    // The unfinished bullets the mover's query leaves out, split into queries that do not overlap.
    Bullets Exploding_;
    Bullets WithoutTransform_;
    Bullets WithoutRandom_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
    OwnerMemo<platform::ecs::Entity, bool> Present_;  // whether the owner has a transform
};

}  // namespace battle
