// Ends an effect whose bound entity is gone: an entity that no longer has an EntityTransform
// (destroyed, or never positioned) disables the effect's EffectDestroyWithEntity and queues the
// effect on EntityDestroyBuffer. A bound entity destroyed at the end of one frame is noticed in the
// next, so the effect goes one frame later. Runs while paused.
#pragma once

#include "battle/Effect/EffectDestroyWithEntity.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class EffectDestroyWithEntitySystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const EffectDestroyWithEntity> Effects_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
};

}  // namespace battle
