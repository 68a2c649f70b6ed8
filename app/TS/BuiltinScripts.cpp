/*
 * Holds the script texts in one map; Add strips the extension from its key, while Find expects
 * that done already.
 */
#include "app/TS/BuiltinScripts.h"

namespace app {

std::map<std::string, std::string, std::less<>>& BuiltinScripts::Assets() {
    static std::map<std::string, std::string, std::less<>> assets;
    return assets;
}

// Only a dot after the last slash counts: "a.b/main" stays whole, "lib/x.min.js" becomes
// "lib/x.min".
std::string BuiltinScripts::WithoutExtension(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) path = path.substr(0, dot);
    return std::string(path);
}

void BuiltinScripts::Add(std::string_view path, std::string text) { Assets()[WithoutExtension(path)] = std::move(text); }

// The pointer survives later Adds but not Clear.
const std::string* BuiltinScripts::Find(std::string_view pathWithoutExtension) {
    auto it = Assets().find(pathWithoutExtension);
    return it == Assets().end() ? nullptr : &it->second;
}

void BuiltinScripts::Clear() { Assets().clear(); }

}  // namespace app
