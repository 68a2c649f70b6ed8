// The scripts built into the application: text assets keyed by their path without the extension,
// the way the application's own resources are looked up. The program registers them at start-up.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class BuiltinScripts {
public:
    // "scripts/bootstrap.mjs" is stored as "scripts/bootstrap".
    static void Add(std::string_view path, std::string text);
    // The asset at a path given without its extension.
    static const std::string* Find(std::string_view pathWithoutExtension);
    static void Clear();

    static std::string WithoutExtension(std::string_view path);

private:
    static std::map<std::string, std::string, std::less<>>& Assets();
};

// Registers the demo content's scripts (content/TsProject/output), built into the program.
void RegisterContentScripts();

}  // namespace app
