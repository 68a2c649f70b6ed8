// Moves every creature that has a move mode, once a frame: what stops it, its speed with buffs,
// the mode's step written straight into the transform, facing, the walked-distance trigger,
// animation speed and the mission's wind. One parallel job; other entities are read only through
// their world transform, targets and the collision world, so the run order does not matter.
#pragma once

#include <cstdint>

#include "app/Utility/RandomSeed.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/rules/CacheHelper.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureFps.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureSkillMove.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Creature/InAttackTag.h"
#include "battle/Creature/InRepelTag.h"
#include "battle/Monster/MonsterMove.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Monster/MonsterTarget.h"
#include "battle/rules/RuleLookups.h"
#include "battle/rules/BuffHelper.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace platform::physics {
class PhysicsWorld;
}

namespace battle {

struct MaterialFpsFactor;

class MonsterMoveSystem : public platform::ecs::SystemBase {
public:
    // What one frame of the job reads besides the entity itself.
    struct Frame {
        float DeltaTime = 0;
        bool InMonsterPause = false;
        float ForceStopDist = 0;
        float ForceMoveSpeed = 0;
        platform::ecs::Entity LocalPlayerEntity;
        platform::ecs::Entity CacheEntity;
        const platform::physics::PhysicsWorld* Physics = nullptr;  // null: no obstacles, no enemies
        platform::engine::float4 ScreenBound;  // min x, min y, max x, max y of the visible world
        BuffHelper::FactorAndValue Wind;       // the local hero's wind, the same for every mover
    };

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct Lookups {
        platform::ecs::ComponentLookup<CacheProperties> Cache;
        platform::ecs::ComponentLookup<CreatureTag> Tags;
        platform::ecs::ComponentLookup<InDashingTag> Dashing;
        platform::ecs::ComponentLookup<InRepelTag> Repel;
        platform::ecs::ComponentLookup<InDeadTag> Dead;
        platform::ecs::ComponentLookup<InFreezeTag> Freeze;
        platform::ecs::ComponentLookup<DisableMoveTag> MoveLock;
        platform::ecs::ComponentLookup<InBornTag> Born;
        platform::ecs::ComponentLookup<MonsterTarget> Targets;
        platform::ecs::ComponentLookup<platform::ecs::WorldMatrix> WorldMatrices;
        platform::ecs::ComponentLookup<DisableAutoTargetTag> AutoTargetBans;
        platform::ecs::ComponentLookup<CreatureForward> Forwards;
        platform::ecs::ComponentLookup<CreatureFps> Fps;
        platform::ecs::ComponentLookup<MaterialFpsFactor> FpsFactors;
        platform::ecs::ComponentLookup<CreatureSkillMove> SkillMoves;
        platform::ecs::ComponentLookup<InAttackTag> Attacks;
        RuleLookups Rules;
        MonsterConfigIndex MonsterRows;  // refreshed by every update before its jobs
    };
    struct Job;

    platform::ecs::EntityQuery<MonsterMove, CreatureMove, platform::ecs::EntityTransform, app::RandomSeed,
                               const MonsterProperties>
        Movers_;
    Lookups L_;
};

}  // namespace battle
