// Runs the queued view actions of every creature view on its controller, feeds the animators with
// the entities' movement and mirror, and reads back where each view's weapon muzzle is; after all
// views, keeps the hero's head-up display current.
#pragma once

#include <vector>

#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureMuzzlePos.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Hybrid/HybridEntityController.h"
#include "battle/Hybrid/HybridTransform.h"
#include "battle/Monster/MonsterTarget.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class HybridEntitySystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void RunAction(platform::ecs::Entity e, platform::engine::float3 p, HybridController& c,
                   const HybridActionBuffer& a, platform::ecs::Entity global, platform::ecs::CommandBuffer& cmd);
    void UpdateHud(const GlobalAspect& global);

    platform::ecs::EntityQuery<const HybridEntityController, HybridTransform, const platform::ecs::EntityTransform>
        Views_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
    platform::ecs::ComponentLookup<CreatureProperties> Creatures_;
    platform::ecs::ComponentLookup<CreatureMove> Moves_;
    platform::ecs::ComponentLookup<CreatureForward> Forwards_;
    platform::ecs::ComponentLookup<LocalPlayerTag> Heroes_;
    platform::ecs::ComponentLookup<MonsterTarget> Targets_;
    platform::ecs::ComponentLookup<InDashingTag> Dashes_;
    platform::ecs::BufferLookup<HybridActionBuffer> Actions_;
    platform::ecs::ComponentLookup<CreatureMuzzlePos> Muzzles_;
    std::vector<HybridActionBuffer> Running_;
    std::vector<platform::engine::float3> Slots_;
};

}  // namespace battle
