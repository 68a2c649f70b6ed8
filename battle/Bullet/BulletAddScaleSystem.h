// Bullet sizes: a running growth first adds its step to the bullet's scale factor (and to a
// positive bomb radius), then every bullet's scale is recomputed from its base scale, its owner's
// range and bullet-scale modifiers and its scale factor. Skipped while paused.
#pragma once

#include "battle/Bullet/BulletAddScale.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletRowMemo.h"
#include "battle/Bullet/BulletTriggerData.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/OwnerMemo.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class BulletAddScaleSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<BulletAddScale, BulletTriggerData, BulletProperties,
                               const platform::ecs::EntityTransform>
        Growing_;
    platform::ecs::EntityQuery<const BulletProperties, platform::ecs::EntityTransform> Bullets_;
    platform::ecs::EntityQuery<const BulletProperties, platform::ecs::EntityTransform, const BulletTriggerData>
        WithFactor_;
    platform::ecs::EntityQuery<const BulletProperties, platform::ecs::EntityTransform> WithoutFactor_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    RuleLookups Rules_;
    BulletConfigIndex Rows_;
    BulletRowMemo Row_;
    // An owner's range factors and bullet-scale sum for one kind of bullet.
    struct OwnerKey {
        platform::ecs::Entity Owner;
        int32_t BulletId = 0;
        bool operator==(const OwnerKey&) const = default;
    };
    struct OwnerScale {
        BuffHelper::AtkRangeFactors Range;
        float BulletScale = 0;
    };
    OwnerMemo<OwnerKey, OwnerScale> Owners_;
};

}  // namespace battle
