// Turns the oldest queued number of each creature into one number request on the global queue per
// frame, coloured and sized by its kind, placed within 0.2 of the creature on each axis by two
// draws of the creature's own generator (taken even when nothing is shown). One job over the
// creatures; the queue's order is the query's order whatever the threads.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/DamageNumberBuffer.h"
#include "battle/Global/DamageNumberCreateBuffer.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class Creature_DamageNumber : public CreatureSystem {
public:
    // The request for one queued number, or false when it shows nothing. `origin` is the
    // creature's position, r1 and r2 its two draws in [0, 1).
    static bool MakeRequest(const DamageNumberBuffer& number, app::ECreatureType type, platform::engine::float3 origin,
                            float r1, float r2, DamageNumberCreateBuffer& out);

protected:
    void OnCreate() override;
    bool Idle() override { return Numbers_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<DamageNumberBuffer>, app::RandomSeed, const CreatureProperties,
                               const platform::ecs::EntityTransform>
        Numbers_;
    platform::ecs::BufferLookup<DamageNumberBuffer> Queues_;
};

}  // namespace battle
