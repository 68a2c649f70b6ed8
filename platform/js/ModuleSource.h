// Where module texts come from. The environment asks its sources in order for a resolved path;
// the first that answers serves the module.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform::js {

struct ModuleText {
    std::string Text;       // UTF-8 source
    std::string DebugPath;  // shown in error lines and stacks; empty: the resolved path
};

class ModuleSource {
public:
    virtual ~ModuleSource() = default;
    // nullopt when this source does not hold the path.
    virtual std::optional<ModuleText> Load(const std::string& path) = 0;
};

// Modules held in memory, keyed by path: built-in scripts and tests.
class MapModuleSource : public ModuleSource {
public:
    MapModuleSource() = default;
    explicit MapModuleSource(std::map<std::string, std::string> modules) : Modules_(std::move(modules)) {}
    void Set(std::string path, std::string text) { Modules_[std::move(path)] = std::move(text); }
    std::optional<ModuleText> Load(const std::string& path) override;

private:
    std::map<std::string, std::string> Modules_;
};

// Modules read from files under a root folder. Paths come normalised (no "..", no leading "/"),
// so a module can never name a file outside the root.
class DirectoryModuleSource : public ModuleSource {
public:
    explicit DirectoryModuleSource(std::filesystem::path root) : Root_(std::move(root)) {}
    std::optional<ModuleText> Load(const std::string& path) override;

private:
    std::filesystem::path Root_;
};

}  // namespace platform::js
