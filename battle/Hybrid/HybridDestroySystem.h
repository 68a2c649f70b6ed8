// Removes the views of destroyed entities: their remains keep only the cleanup view link, which
// this system drops after destroying the scene object, ending the entity.
#pragma once

#include <vector>

#include "battle/Hybrid/HybridTransform.h"
#include "platform/ecs/System.h"

namespace battle {

class HybridDestroySystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const HybridTransform> Remains_;
};

}  // namespace battle
