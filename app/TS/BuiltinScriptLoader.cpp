/*
 * Answers script lookups from the built-in assets through a per-path cache, which FileExists fills
 * and ReadFile only reads, so FileExists has to come first.
 */
#include "app/TS/BuiltinScriptLoader.h"

#include <algorithm>

#include "app/TS/BuiltinScripts.h"

namespace app {

bool BuiltinScriptLoader::FileExists(const std::string& filepath) {
    if (auto it = cache.find(filepath); it != cache.end()) return it->second.found;
    const std::string* asset = BuiltinScripts::Find(BuiltinScripts::WithoutExtension(filepath));
    // A remembered miss hides a script that is added later, until Close empties the cache.
    cache[filepath] = Entry{asset != nullptr, asset};
    return asset != nullptr;
}

std::string BuiltinScriptLoader::ReadFile(const std::string& filepath) {
    if (std::find(Excludes.begin(), Excludes.end(), filepath) != Excludes.end()) return {};
    auto it = cache.find(filepath);
    // A remembered miss has no asset to read.
    if (it == cache.end() || !it->second.asset) return {};
    return *it->second.asset;
}

}  // namespace app
