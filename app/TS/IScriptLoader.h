// A source of script files for the host's module loader.
#pragma once

#include <optional>
#include <string>

#include "app/TS/ScriptVersion.h"

namespace app {

class IScriptLoader {
public:
    virtual ~IScriptLoader() = default;
    // nullopt when the source has no version file.
    virtual std::optional<ScriptVersion> version() const = 0;
    virtual bool FileExists(const std::string& filepath) = 0;
    virtual std::string ReadFile(const std::string& filepath) = 0;
    virtual void Close() = 0;
};

}  // namespace app
