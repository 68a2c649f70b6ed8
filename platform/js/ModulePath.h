// Module names: how an import specifier becomes the path a module source is asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::js {

// "./x.mjs" and "../x.mjs" resolve against the importing module's folder; any other specifier is
// a path from the script root. "\" reads as "/", empty and "." segments drop out. A path that
// climbs above the root has no answer, so no source is ever asked for one.
std::optional<std::string> ResolveModulePath(std::string_view referrer, std::string_view specifier);

// Normalises a root-relative path the same way; nullopt when it climbs above the root.
std::optional<std::string> NormaliseModulePath(std::string_view path);

}  // namespace platform::js
