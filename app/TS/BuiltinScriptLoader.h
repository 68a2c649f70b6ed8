// The script source over the scripts built into the application. Its version is time 0, so a
// newer content folder wins every file both hold.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/TS/IScriptLoader.h"

namespace app {

class BuiltinScriptLoader : public IScriptLoader {
public:
    // Paths never served.
    static inline std::vector<std::string> Excludes;

    std::optional<ScriptVersion> version() const override { return ScriptVersion{0, ""}; }
    // Looked up once per path; misses are remembered too.
    bool FileExists(const std::string& filepath) override;
    // The empty string for an excluded path or one not asked about (or not found) before.
    std::string ReadFile(const std::string& filepath) override;
    void Close() override { cache.clear(); }

private:
    struct Entry {
        bool found = false;
        const std::string* asset = nullptr;
    };
    std::map<std::string, Entry> cache;
};

}  // namespace app
