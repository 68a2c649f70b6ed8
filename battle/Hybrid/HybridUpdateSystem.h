// Copies every entity's transform to its view (size from the entity's own scale, place and turn
// from its world matrix) and applies the servants' transparency.
#pragma once

#include "battle/Hybrid/HybridEntityController.h"
#include "battle/Hybrid/HybridTransform.h"
#include "battle/Monster/ServantAlpha.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class HybridUpdateSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<HybridTransform, const platform::ecs::EntityTransform, const platform::ecs::WorldMatrix>
        Views_;
    platform::ecs::EntityQuery<const HybridEntityController, const ServantAlpha> Servants_;
    platform::ecs::ComponentLookup<platform::ecs::PostMatrix> Post_;
};

}  // namespace battle
