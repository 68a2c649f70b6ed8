#pragma once

namespace battle {

// On the cache entity from baking until the config cache is built.
struct CacheInitTag {};

}  // namespace battle
