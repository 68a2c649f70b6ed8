// Packing a content tree into asset packages: every template of the template description files,
// every scene file and every file of a UI package becomes one entry "Assets/Content/" + its
// content path, in the package the content path's naming rule names; the manifest package
// "StreamingAssets" gives each package's dependencies. The same content always gives the same
// package bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace contenttool {

// The folders whose "*.json" files are template descriptions ({"templates": [...]}).
inline constexpr std::string_view kTemplateFolders[] = {"Templates", "AutoMaterial"};
// Scene files lie at the top of the content tree: "Battle.scene" is the content path "Battle.scene".
inline constexpr std::string_view kSceneSuffix = ".scene";
// Every folder UI/<Name>/ is a UI package: "UI/<Name>/<Name>.json" goes into "fui_<name>_desc", the
// folder's other files into "fui_<name>_res" (written even when empty, as the game opens both).
inline constexpr std::string_view kUIFolder = "UI";
// The package the asset registry keeps open from the start; written even when nothing lands in it.
inline constexpr std::string_view kShaderPackage = "shaders";
inline constexpr std::string_view kManifestPackage = "StreamingAssets";

struct BundlePackResult {
    bool Ok = false;
    std::vector<std::string> Errors;  // each names the file or template at fault
    // Package name to the package's archive bytes, the manifest package included.
    std::map<std::string, std::vector<uint8_t>> Packages;
    // Package name to its dependencies (transitive, sorted by name), every package listed.
    std::map<std::string, std::vector<std::string>> Dependencies;
    size_t AssetCount = 0;
};

BundlePackResult PackBundles(const std::filesystem::path& contentDir);

// The package list "JsonCfg/bundles.json" of the text archive: `time` and each package's md5.
std::string BundlesJson(const std::map<std::string, std::vector<uint8_t>>& packages, int64_t time);

}  // namespace contenttool
