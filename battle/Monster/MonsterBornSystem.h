// Counts a monster's birth down and, when it ends, shows it, gives it back its own locks and its
// contact damage, and announces a boss. Main thread; stops while paused, not while monsters are
// frozen.
#pragma once

#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Monster/MonsterProperties.h"
#include "platform/ecs/System.h"
#include "platform/physics/BodyComponents.h"

namespace battle {

struct CreatureForward;
struct HybridActionBuffer;
struct MaterialOffset;
struct MaterialTiling;

class MonsterBornSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const MonsterProperties, const CreatureProperties, InBornTag> Monsters_;
    platform::ecs::ComponentLookup<MaterialTiling> Tilings_;
    platform::ecs::ComponentLookup<MaterialOffset> Offsets_;
    platform::ecs::BufferLookup<HybridActionBuffer> Actions_;
    platform::ecs::ComponentLookup<CreatureForward> Forwards_;
    platform::ecs::ComponentLookup<platform::physics::BodyVelocity> Velocities_;
};

}  // namespace battle
