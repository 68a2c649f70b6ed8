#pragma once

namespace battle {

// On the cache entity once the config cache is complete.
struct CacheInitialed {};

}  // namespace battle
