// Moves every live bullet once per frame: two straight velocity channels, an optional orbit, a
// traced creature chased straight, a homing turn, a parent it sits on. Ends a leg when its
// lifetime runs out (a bounce while one is left, else the explosion), when the traced creature is
// reached or a forced distance flown. Skipped while paused. First of all it finishes, instead of
// moving, a bullet whose owner is gone (BulletCheckMasterSystem's rule, for the bullets visited
// here: the row's first line is read here anyway, and nothing runs between the two systems).
#pragma once

#include <cstdint>
#include <vector>

#include "app/Utility/RandomSeed.h"
#include "battle/Bullet/BulletActionBuffer.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletRowMemo.h"
#include "battle/Bullet/BulletTriggerBuffer.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/rules/CacheHelper.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/rules/OwnerMemo.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class BulletMoveSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::EntityTransform, BulletProperties, app::RandomSeed> Bullets_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<platform::ecs::WorldMatrix> WorldMatrices_;
    platform::ecs::ComponentLookup<InDeadTag> Deads_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
    OwnerMemo<platform::ecs::Entity, bool> Present_;  // whether the owner has a transform
    platform::ecs::EntityQuery<const platform::ecs::Buffer<BulletTriggerBuffer>> Triggered_;
    std::vector<uint64_t> TriggeredBits_;  // by entity index; grows to the highest index met
    BulletConfigIndex Rows_;
    BulletRowMemo Row_;
};

}  // namespace battle
