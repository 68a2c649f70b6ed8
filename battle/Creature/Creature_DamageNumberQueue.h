// The numbers a creature still has to show. Every writer (hit resolution, dodges, heals) appends
// through Push, so the queue never holds more than MaxPending: a creature shows one number a frame
// and can take several hits a frame, and an unbounded queue would show ever older numbers. A full
// queue lets its oldest number go, so what is shown stays current. The record is written at once
// (no reader runs before the number system) and the queue keeps its storage, so a warmed-up
// battle queues numbers without allocating.
#pragma once

#include <cstdint>

#include "battle/Creature/DamageNumberBuffer.h"
#include "platform/ecs/ComponentLookup.h"

namespace battle {

struct DamageNumberQueue {
    static constexpr int32_t MaxPending = 8;

    // Appends `number` to the creature's queue and enables it; false when it has no queue.
    static bool Push(platform::ecs::Entity creature, const DamageNumberBuffer& number,
                     const platform::ecs::BufferLookup<DamageNumberBuffer>& numbers);
};

}  // namespace battle
