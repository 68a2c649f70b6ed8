/*
 * Adds the frame step to shield timers in place, inside a parallel job. It removes no entry
 * itself: an expired shield becomes a request in the creature's CreatureDataProcess buffer, which
 * is enabled along with it.
 */
#include "battle/Creature/Creature_Shield.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;

void Creature_Shield::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Shields_ = w.Query<platform::ecs::Buffer<ShieldBuffer>, const platform::ecs::EntityTransform>();
    Requests_ = w.LookupBuffer<CreatureDataProcess>();
}

void Creature_Shield::Run(GlobalAspect&) {
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Shields_.ParallelForEach([&](Entity e, int32_t key, DynamicBuffer<ShieldBuffer> shields,
                                 const platform::ecs::EntityTransform&) {
        for (int32_t i = shields.Length() - 1; i >= 0; --i) {
            ShieldBuffer& s = shields[i];
            if (!(s.ContTime > 0)) continue;
            // With a lifetime of 1 and a step of 0.5, the age goes 0.5, 1, 1.5, and the fourth
            // pass sends the request.
            if (!(s.Timer > s.ContTime)) {
                s.Timer += dt;
                continue;
            }
            // The timer stays: the removal lands later this frame, or the request repeats next frame.
            if (!Requests_.HasBuffer(e)) continue;
            // The shield is named by its Id, since its index could shift before the request is
            // handled.
            CreatureDataProcess expired{};
            expired.Type = ECreatureDataProcess::RemoveShield;
            expired.IntValue1 = s.Id;
            expired.BoolValue = true;
            writer.AppendToBuffer(key, e, expired);
            writer.SetBufferEnabled<CreatureDataProcess>(key, e, true);
        }
    });
}

}  // namespace battle
