// Ages every creature's shields on the frame step (unscaled by the battle's time factor) and asks
// the data-change system to remove, as expired, each shield whose age, checked before it grows,
// strictly exceeds its lifetime; that removal happens later in the same frame. A lifetime of 0 or
// less never runs out: such a shield ends only when broken. One job over the creatures with
// shields; the removal requests are keyed by the creature's index in the query.
#pragma once

#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/ShieldBuffer.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class Creature_Shield : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Shields_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<ShieldBuffer>, const platform::ecs::EntityTransform> Shields_;
    platform::ecs::BufferLookup<CreatureDataProcess> Requests_;
};

}  // namespace battle
