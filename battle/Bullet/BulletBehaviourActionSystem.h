// Runs the actions of the behaviour rules that fired this frame, as the last bullet system, and
// empties each bullet's queue. Skipped while paused.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Bullet/BulletActionBuffer.h"
#include "battle/Bullet/BulletHitCreature.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletTriggerData.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureAbsorbTag.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/ShootBulletBuffer.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

// OnCreate sets up the query and lookups once; OnUpdate lends them by reference to a
// BulletBehaviourActionJob built anew for each run, so they have to stay in place while it works.
class BulletBehaviourActionSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // Components without const are changed in place by the job; the transform is only read, so a
    // new position has to go through the writer.
    platform::ecs::EntityQuery<platform::ecs::Buffer<BulletActionBuffer>, BulletProperties, BulletTriggerData,
                               app::RandomSeed, platform::ecs::Buffer<BulletHitCreature>,
                               const platform::ecs::EntityTransform>
        Bullets_;
    // Gives access to the config tables on the single cache entity, for both the bullet rows and
    // the behaviour rows.
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    // Behind WorldPosition, which reports failure for an entity that has no matrix.
    platform::ecs::ComponentLookup<platform::ecs::WorldMatrix> WorldMatrices_;
    platform::ecs::ComponentLookup<CreatureTag> CreatureTags_;
    platform::ecs::ComponentLookup<InDeadTag> Deads_;
    platform::ecs::ComponentLookup<DisableAutoTargetTag> AutoTargetBans_;
    platform::ecs::BufferLookup<SummonEntities> Summons_;
    platform::ecs::BufferLookup<ShootBulletBuffer> Volleys_;
    platform::ecs::ComponentLookup<CreatureAbsorbTag> Absorbs_;
    // Usable only after OnCreate has bound it to the world.
    RuleLookups Rules_;
};

}  // namespace battle
