/*
 * Serves module text out of several script sources. Load is the call the module system makes; it
 * relies on ReadFile, which asks the sources afresh on each read, so the choice follows what they
 * hold at that moment and nothing is cached here.
 */
#include "app/TS/JavaScriptLoader.h"

#include <filesystem>

namespace app {

namespace {

int64_t VersionTime(const IScriptLoader& loader) {
    std::optional<ScriptVersion> v = loader.version();
    return v ? v->time : 0;
}

}  // namespace

bool JavaScriptLoader::FileExists(const std::string& filepath) {
    for (const auto& loader : loaders)
        if (loader->FileExists(filepath)) return true;
    return false;
}

std::optional<std::string> JavaScriptLoader::ReadFile(const std::string& filepath, std::string& debugpath) {
    debugpath = debugRoot.empty() ? filepath : (std::filesystem::path(debugRoot) / filepath).generic_string();
    for (char& c : debugpath)
        if (c == '\\') c = '/';
    IScriptLoader* serving = nullptr;
    int64_t servingTime = 0;
    for (const auto& loader : loaders) {
        if (!loader->FileExists(filepath)) continue;
        int64_t time = VersionTime(*loader);
        // The first holder is taken whatever its time, so a source at 0 can serve; after that only
        // a strictly larger time wins. Times 5, 9, 9 give the second source.
        if (!serving || time > servingTime) {
            serving = loader.get();
            servingTime = time;
        }
    }
    if (!serving) return std::nullopt;
    return serving->ReadFile(filepath);
}

void JavaScriptLoader::Close() {
    for (const auto& loader : loaders) loader->Close();
}

std::optional<platform::js::ModuleText> JavaScriptLoader::Load(const std::string& path) {
    std::string debugpath;
    std::optional<std::string> text = ReadFile(path, debugpath);
    if (!text) return std::nullopt;
    return platform::js::ModuleText{std::move(*text), std::move(debugpath)};
}

}  // namespace app
