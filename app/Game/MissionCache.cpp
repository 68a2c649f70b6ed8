/*
 * Fills and empties one process-wide set of templates kept in static members. CacheResource resets
 * the animator map and loads the common templates, while CacheAnimatorPrefab resets that map again
 * and fills it from the resource rows. Run CacheResource first, since running it later would wipe
 * the animator templates. GetResourcePrefab then answers lookups by row id.
 */
#include "app/Game/MissionCache.h"

#include "app/Debug/Dbg.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Resource/XResource.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"

namespace app {
namespace {

constexpr int32_t kProgressTotal = 100;
constexpr int32_t kTemplatesPerFrame = 30;

MissionCache::Template Load(std::string_view path) {
    return platform::engine::RefTo(XResource::LoadObject(path));
}

// The extension from the last '.' of the last segment, exactly as written.
bool HasMaterialExtension(std::string_view path) {
    // A dot before the last slash belongs to a folder name, so "a.mat/b" has no extension, while
    // "fx/hit.v2.mat" gives ".mat".
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
    return path.substr(dot) == ".mat";
}

}  // namespace

platform::engine::Routine MissionCache::CacheResource(ProgressCallback) {
    _cachePrefabs.clear();
    damageNumber = Load("Common/DamageNumber.prefab");
    progressBar = Load("Common/ProgressBar.prefab");
    shadow = Load("Common/Shadow.prefab");
    empty = Load("Shaders/Default/Empty.prefab");
    co_return;
}

platform::engine::Routine MissionCache::CacheAnimatorPrefab(ProgressCallback onProgress) {
    // Every local lives at function scope: g++ 12 mishandles block-scope locals across a co_await.
    _cachePrefabs.clear();
    int32_t current = 0;
    const auto rows = ResourceDeploy::GetTableRows();
    platform::engine::SceneObject* prefab = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Tested before loading, so a material row costs no load and logs no error.
        if (!rows[i] || HasMaterialExtension(rows[i]->Resource)) continue;
        prefab = XResource::LoadObject(rows[i]->Resource);
        if (prefab == nullptr) {
            Dbg::LogError("bake prefab res error, url:" + rows[i]->Resource);
            continue;
        }
        if (prefab->GetComponentInChildren<platform::engine::Animator>(true) == nullptr) continue;
        // Keyed by row id, so a later row with the same id replaces the earlier template.
        _cachePrefabs[rows[i]->id] = platform::engine::RefTo(prefab);
        current += 1;
        // Reached only after a template was added; skipped rows go round it, so a count of 0 or a
        // repeated 30 cannot trigger a wait.
        if (current % kTemplatesPerFrame == 0) {
            if (onProgress) onProgress(current, kProgressTotal);
            co_await platform::engine::NextFrame();
        }
    }
}

bool MissionCache::GetResourcePrefab(int32_t resId, platform::engine::SceneObject*& prefab) {
    auto it = _cachePrefabs.find(resId);
    // An id that was not cached and a cached reference that yields null look the same to the
    // caller.
    prefab = it == _cachePrefabs.end() ? nullptr : it->second.Get();
    return prefab != nullptr;
}

void MissionCache::Clear() {
    _cachePrefabs.clear();
    damageNumber = {};
    progressBar = {};
    shadow = {};
    empty = {};
}

}  // namespace app
