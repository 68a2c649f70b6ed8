// Finishes every live bullet whose owner is gone (no transform, or no owner at all). A dying owner
// that still exists keeps its bullets. Skipped while paused.
#pragma once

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
    platform::ecs::EntityQuery<const BulletProperties> Bullets_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
    OwnerMemo<platform::ecs::Entity, bool> Present_;  // whether the owner has a transform
};

}  // namespace battle
