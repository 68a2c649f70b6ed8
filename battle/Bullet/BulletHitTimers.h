// A bullet's re-hit timers counted down by one frame: the creatures whose timer ran out are
// forgotten, so they may be hit again. Once a frame for every bullet, before that frame's hit test:
// the hit test does it for the bullets it visits (their lists are read there anyway),
// BulletDamageIntervalSystem for all the others.
#pragma once

#include <cstdint>

#include "battle/Bullet/BulletHitCreature.h"
#include "platform/ecs/DynamicBuffer.h"

namespace battle {

inline void CountDownHitTimers(platform::ecs::DynamicBuffer<BulletHitCreature> hits, float dt) {
    // One pass from the back: a removal moves only entries already counted down.
    for (int32_t i = hits.Length() - 1; i >= 0; --i) {
        hits[i].Timer -= dt;
        if (!(hits[i].Timer > 0)) hits.RemoveAt(i);  // NaN timers go too
    }
}

}  // namespace battle
