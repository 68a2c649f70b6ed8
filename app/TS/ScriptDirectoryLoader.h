// The script source over a folder of the content (the text archive's entries below it, or its
// loose files in desktop debug mode). Its version is the folder's "scripts/version.json", read
// once when the source is made; a folder without one has no version.
#pragma once

#include <optional>
#include <string>

#include "app/TS/IScriptLoader.h"

namespace app {

class ScriptDirectoryLoader : public IScriptLoader {
public:
    // directory: a content path ending in "/", joined with each file path as it stands.
    explicit ScriptDirectoryLoader(std::string directory);

    std::optional<ScriptVersion> version() const override { return version_; }
    bool FileExists(const std::string& filepath) override;
    // The file's text; "" (with the content reader's error line) when it cannot be read.
    std::string ReadFile(const std::string& filepath) override;
    void Close() override {}

    void Reload();
    const std::string& directory() const { return directory_; }

private:
    std::string directory_;
    std::optional<ScriptVersion> version_;
};

}  // namespace app
