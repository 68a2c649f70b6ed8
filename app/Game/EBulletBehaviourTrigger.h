// When a bullet behaviour fires.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM(EBulletBehaviourTrigger, None, Delay, Interval, OnVelocityLess, OnVelocityGreater, OnFlyDist,
    OnFlyOver, OnHitEnemy, BeforeDestroy, OnOutScreen, OnHitObstacle, HeadingTargetOver)

}  // namespace app
