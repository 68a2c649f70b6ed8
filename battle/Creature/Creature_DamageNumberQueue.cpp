#include "battle/Creature/Creature_DamageNumberQueue.h"

namespace battle {

bool DamageNumberQueue::Push(platform::ecs::Entity creature, const DamageNumberBuffer& number,
                             const platform::ecs::BufferLookup<DamageNumberBuffer>& numbers) {
    auto queue = numbers.TryGet(creature);
    if (!queue.IsCreated()) return false;
    // A loop, not a test: a queue filled by hand (tests, saved states) is brought down as well.
    while (queue.Length() >= MaxPending) queue.RemoveAt(0);
    queue.Add(number);
    numbers.SetEnabled(creature, true);
    return true;
}

}  // namespace battle
