// The script host's module loader over its script sources: a file that several sources hold is
// served by the newest one (largest version time; a source without a version counts as 0), on
// equal times by the earlier one in the list.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TS/IScriptLoader.h"
#include "platform/js/ModuleSource.h"

namespace app {

class JavaScriptLoader : public platform::js::ModuleSource {
public:
    JavaScriptLoader(std::string debugRoot, std::vector<std::unique_ptr<IScriptLoader>> loaders)
        : debugRoot(std::move(debugRoot)), loaders(std::move(loaders)) {}

    bool FileExists(const std::string& filepath);
    // The text from the serving source; debugpath is debugRoot joined with filepath, "/" only.
    // A file that no source holds reads as nullopt (the module is then reported missing).
    std::optional<std::string> ReadFile(const std::string& filepath, std::string& debugpath);
    // Close of each source, in list order.
    void Close();

    std::optional<platform::js::ModuleText> Load(const std::string& path) override;

    std::string debugRoot;
    std::vector<std::unique_ptr<IScriptLoader>> loaders;
};

}  // namespace app
