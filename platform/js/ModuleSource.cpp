/*
 * Serves module texts from a map in memory or from files under a root folder; nullopt lets the
 * caller try its next source.
 */
#include "platform/js/ModuleSource.h"

#include <fstream>
#include <sstream>

#include "platform/js/ModulePath.h"

namespace platform::js {

std::optional<ModuleText> MapModuleSource::Load(const std::string& path) {
    auto it = Modules_.find(path);
    if (it == Modules_.end()) return std::nullopt;
    return ModuleText{it->second, {}};
}

std::optional<ModuleText> DirectoryModuleSource::Load(const std::string& path) {
    // Paths from the resolver are already clean; this guards direct callers too.
    std::optional<std::string> clean = NormaliseModulePath(path);
    // A path that is not already canonical is refused, not corrected: 'a/../b.mjs' fails even if
    // 'b.mjs' exists.
    if (!clean || *clean != path) return std::nullopt;
    std::filesystem::path file = Root_ / *clean;
    std::error_code ec;
    // The error_code overload reports a file system error as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return ModuleText{text.str(), {}};
}

}  // namespace platform::js
