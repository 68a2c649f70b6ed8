// The folders the application runs from, as an engine reports them: the content root (where the
// loose content of a desktop build lies), the application data folder below it, the package folder
// where the build puts its packed files, and the per-user persistent folder. Programs set them from
// their options and tests from their fixtures, before the first reader asks.
#pragma once

#include <string>

namespace platform::engine {

class AppFolders {
public:
    // Default: the source tree's content/.
    static const std::string& ContentRoot();
    static void SetContentRoot(std::string path);
    // ContentRoot + "/Client/Assets".
    static std::string DataPath();
    // Default: package/ in the build tree.
    static const std::string& PackagePath();
    static void SetPackagePath(std::string path);
    // Default: $XDG_DATA_HOME/game_core, else ~/.local/share/game_core.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
};

}  // namespace platform::engine
