/*
 * Each step of the parallel pass writes only its own creature's CreatureProperties and merely
 * reads CreatureMove.
 */
#include "battle/Creature/Creature_DataSync.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DataSync::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Creatures_ = w.Query<CreatureProperties>();
    Moves_ = w.Lookup<CreatureMove>();
}

void Creature_DataSync::OnUpdate() {
    Creatures_.ParallelForEach([&](platform::ecs::Entity e, CreatureProperties& props) {
        const CreatureMove* move = Moves_.TryGet(e);
        // Without a CreatureMove the copies keep their last values.
        if (!move) return;
        props.InMoveCopy = move->InMove;
        props.MoveSpeedCopy = move->MoveSpeedResult;
    });
}

}  // namespace battle
