/*
 * Serves script files by putting the folder before each path and asking XResource, and keeps the
 * version parsed from that folder.
 */
#include "app/TS/ScriptDirectoryLoader.h"

#include "app/Resource/XResource.h"

namespace app {

ScriptDirectoryLoader::ScriptDirectoryLoader(std::string directory) : directory_(std::move(directory)) { Reload(); }

void ScriptDirectoryLoader::Reload() {
    const std::string versionFile = "scripts/" + std::string(ScriptVersion::VERSION_FILE_NAME);
    version_.reset();
    // Testing first spares a folder without a version file the error lines of a failed read and
    // parse.
    if (FileExists(versionFile)) version_ = ScriptVersion::Parse(ReadFile(versionFile));
}

bool ScriptDirectoryLoader::FileExists(const std::string& filepath) {
    return XResource::CheckTSExists(directory_ + filepath);
}

std::string ScriptDirectoryLoader::ReadFile(const std::string& filepath) {
    return XResource::LoadUTF8Txt(directory_ + filepath);
}

}  // namespace app
