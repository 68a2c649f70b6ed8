// Puts monsters that fell too far behind their target back on their spawn shape around it (shrunk
// to 0.85), after this frame's movement. Only the position and the monster's generator change.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Monster/MonsterTarget.h"
#include "battle/Monster/MonsterTeleportData.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class MonsterTeleportSystem : public platform::ecs::SystemBase {
public:
    // The shape is shrunk by this much so a put-back monster lands inside the distance that
    // triggered it.
    static constexpr float ShapeShrink = 0.85f;

    struct Frame {
        bool InMonsterPause = false;
        int32_t MapWidth = 0;
        int32_t MapHeight = 0;
    };
    // The check and the move of one monster; true when it was put back.
    static bool Teleport(const Frame& f, const MonsterTeleportData& data, const MonsterTarget& target,
                         platform::ecs::EntityTransform& transform, app::RandomSeed& random);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const MonsterTeleportData, const MonsterTarget, platform::ecs::EntityTransform,
                               app::RandomSeed, const CreatureProperties>
        Monsters_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InFreezeTag> Freeze_;
    platform::ecs::ComponentLookup<InBornTag> Born_;
};

}  // namespace battle
