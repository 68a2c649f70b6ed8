// Registers a UI package with the UI library. On the Editor platform the package is read from its
// loose files below "Assets/Content/UI/" (the content's UI/<name>/ folder); elsewhere from its two
// asset packages, "fui_<name>_desc" (the description) and "fui_<name>_res" (its resources), which
// the asset-package registry opens through Bundles.
//
// A package folder holds <name>.json (the description, docs/ui-packages.md) and the resources it
// names; inside the asset packages the same files are the assets "UI/<name>/<file>".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What AddPackage needs of the asset-package registry.
struct FuiBundleAccess {
    // The package is open with all its dependencies (GetLoadedAssetBundle gives an entry).
    std::function<bool(const std::string& bundle)> IsOpen;
    // Takes one reference on the package, opening it when needed (LoadAssetBundle).
    std::function<void(const std::string& bundle)> Load;
    // The asset "Assets/Content/" + assetName of an open package; nullopt when it has none.
    std::function<std::optional<std::vector<uint8_t>>(const std::string& bundle, const std::string& assetName)>
        ReadAsset;
};

class FUIHelper {
public:
    // The asset-package registry (XAssetBundle) by default; tests put their own packages here.
    static FuiBundleAccess Bundles;
    static FuiBundleAccess AssetBundles();

    static void AddPackage(const std::string& packageName);

    // The asset name of a package's file ("UI/MainMenu/MainMenu.json").
    static std::string AssetName(const std::string& packageName, const std::string& file);
    // The loose folder of a package on disk (with a trailing '/').
    static std::string LooseFolder(const std::string& packageName);
};

}  // namespace app
