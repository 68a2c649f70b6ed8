// Defaults come from the build (GAME_DEFAULT_CONTENT_DIR, GAME_DEFAULT_PACKAGE_DIR) and the
// environment; nothing here creates or checks a folder.
#include "platform/engine/AppFolders.h"

#include <cstdlib>

namespace platform::engine {
namespace {

// Takes the first usable source: a relative XDG_DATA_HOME is skipped, and HOME=/home/u gives
// /home/u/.local/share/game_core.
std::string DefaultPersistent() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/game_core";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/game_core";
    return "/tmp/game_core";
}

struct Folders {
    std::string ContentRoot = GAME_DEFAULT_CONTENT_DIR;
    std::string PackagePath = GAME_DEFAULT_PACKAGE_DIR;
    std::string PersistentDataPath = DefaultPersistent();
};

// Built on the first call, so the environment is read once and later changes to it have no effect.
Folders& State() {
    static Folders folders;
    return folders;
}

// "/data//" becomes "/data"; the size check keeps a lone "/" and leaves an empty path alone.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace

const std::string& AppFolders::ContentRoot() { return State().ContentRoot; }
void AppFolders::SetContentRoot(std::string path) { State().ContentRoot = WithoutTrailingSlash(std::move(path)); }
// Joined anew on every call, so it follows a later SetContentRoot.
std::string AppFolders::DataPath() { return State().ContentRoot + "/Client/Assets"; }
const std::string& AppFolders::PackagePath() { return State().PackagePath; }
void AppFolders::SetPackagePath(std::string path) { State().PackagePath = WithoutTrailingSlash(std::move(path)); }
const std::string& AppFolders::PersistentDataPath() { return State().PersistentDataPath; }
// The getter returns a reference to this same string, so a reference taken earlier sees the new
// path.
void AppFolders::SetPersistentDataPath(std::string path) {
    State().PersistentDataPath = WithoutTrailingSlash(std::move(path));
}

}  // namespace platform::engine
