// Templates the battle's views need often, loaded ahead so the first battle frames do not stall
// on package reads: the four common templates, and the "Resource" rows whose template carries an
// animator, by row id. Filled at start-up on devices without batched rendering only; elsewhere it
// stays empty and views load on demand. The templates hold their packages open for the process.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/engine/ObjectRef.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace app {

class MissionCache {
public:
    using Template = platform::engine::Ref<platform::engine::SceneObject>;
    using ProgressCallback = std::function<void(int32_t current, int32_t total)>;

    static inline std::map<int32_t, Template> _cachePrefabs;
    static inline Template damageNumber;
    static inline Template progressBar;
    static inline Template shadow;
    static inline Template empty;

    // Routine that completes in its first step: empties the animator templates and loads the four
    // common ones (a failed load leaves its field empty; the loader logs it). onProgress unused.
    static platform::engine::Routine CacheResource(ProgressCallback onProgress = nullptr);
    // Routine: the animator templates of the "Resource" table, waiting a frame after every 30.
    static platform::engine::Routine CacheAnimatorPrefab(ProgressCallback onProgress);
    // True and the cached template of the id; false and null when none is cached.
    static bool GetResourcePrefab(int32_t resId, platform::engine::SceneObject*& prefab);
    static void Clear();
};

}  // namespace app
