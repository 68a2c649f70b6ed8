// Replaces a bullet that has flown its split time by its children: a fan around its flight
// direction, a row side by side, or a row for every fan direction. The children are asked of the
// factory (built next frame) and the bullet is finished. Skipped while paused.
#pragma once

#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletSplit.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class BulletSplitSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const BulletSplit> Waiting_;
    platform::ecs::EntityQuery<const BulletSplit, const BulletProperties, const platform::ecs::EntityTransform> Bullets_;
    platform::ecs::ComponentLookup<BulletBombTag> Bombs_;
    platform::ecs::ComponentLookup<BulletDestroyTag> Destroys_;
};

}  // namespace battle
