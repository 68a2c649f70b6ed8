// One build of the config cache from the table store: the eight row arrays in table order, the
// shared colliders and the hit flash. A build that stops part-way keeps nothing.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Cache/HitEffectConfig.h"

namespace battle {

struct ConfigCacheContent {
    CacheProperties Properties;
    HitEffectConfig HitEffect;
};

// False, with the failure logged, when one of the eight tables or row 1 of "HitEffect" is missing;
// `out` is left untouched then.
bool BuildConfigCache(ConfigCacheContent& out);

}  // namespace battle
