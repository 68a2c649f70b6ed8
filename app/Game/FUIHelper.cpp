/*
 * Finds a UI package's description and hands it to the UI library with a callback that reads the
 * package's other files on request. The Editor branch reads both from one loose folder; the other
 * branch opens the description and resource bundles first, then reads the description from one and
 * leaves the other to the callback. A failure on either branch is logged and registers nothing.
 */
#include "app/Game/FUIHelper.h"

#include <fstream>
#include <iterator>

#include "app/Debug/Dbg.h"
#include "app/Game/UILayer.h"
#include "app/Game/XPlatform.h"
#include "app/Resource/XAssetBundle.h"
#include "app/Resource/XPath.h"

namespace app {

namespace {

// An unopenable file gives nullopt, an empty one an empty vector. Binary mode keeps the bytes
// unchanged on Windows.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The content folder that stands for "Assets/Content/".
std::string ContentFolder() { return XPath::RootPath(); }

// A package file's name may not leave its package's folder.
bool IsPlainFileName(std::string_view name) {
    // Subfolders are allowed: "icons/a.png" passes, while "../a.png", "/a.png" and even "a..b.png"
    // do not.
    return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/' &&
           name.find('\\') == std::string_view::npos;
}

}  // namespace

// Only stores lambdas, so start-up calls nothing in the registry.
FuiBundleAccess FUIHelper::Bundles = FUIHelper::AssetBundles();

FuiBundleAccess FUIHelper::AssetBundles() {
    FuiBundleAccess access;
    access.IsOpen = [](const std::string& bundle) {
        const LoadedAssetBundle* loaded = XAssetBundle::GetLoadedAssetBundle(bundle);
        return loaded != nullptr && loaded->assetBundle != nullptr;
    };
    access.Load = [](const std::string& bundle) { XAssetBundle::LoadAssetBundle(bundle); };
    // Read without taking a reference: the package stays open as long as the registry holds it.
    access.ReadAsset = [](const std::string& bundle, const std::string& assetName) -> std::optional<std::vector<uint8_t>> {
        const LoadedAssetBundle* loaded = XAssetBundle::GetLoadedAssetBundle(bundle);
        if (loaded == nullptr || loaded->assetBundle == nullptr) return std::nullopt;
        const XAssetBundle::Bytes* bytes = loaded->assetBundle->Find(XPath::GetAssetNamePath(assetName));
        if (bytes == nullptr) return std::nullopt;
        return *bytes;
    };
    return access;
}

std::string FUIHelper::AssetName(const std::string& packageName, const std::string& file) {
    return "UI/" + packageName + "/" + file;
}

std::string FUIHelper::LooseFolder(const std::string& packageName) {
    const std::string_view prefix = XPath::ContentURL;
    // Only the prefix's length is used, so FuiRoot must begin with ContentURL:
    // "Assets/Content/UI/" loses 15 characters and leaves "UI/".
    return ContentFolder() + std::string(XPath::FuiRoot.substr(prefix.size())) + packageName + "/";
}

void FUIHelper::AddPackage(const std::string& packageName) {
    // A repeated call ends here, before any file or bundle is touched.
    if (UILayer::Packages.GetByName(packageName)) return;
    const std::string descriptionFile = packageName + ".json";
    if (XPlatform::Platform == EPlatform::Editor) {
        const std::string folder = LooseFolder(packageName);
        std::optional<std::vector<uint8_t>> description = ReadWholeFile(folder + descriptionFile);
        if (!description) {
            Dbg::LogError("UI package not found: " + folder + descriptionFile);
            return;
        }
        // The folder is captured by value, so the callback stays valid after this function
        // returns.
        UILayer::Packages.AddPackage(packageName, Text(*description), [folder](std::string_view file) {
            return IsPlainFileName(file) ? ReadWholeFile(folder + std::string(file)) : std::nullopt;
        });
        return;
    }
    const FuiBundleAccess access = Bundles;
    // Load returns nothing, so IsOpen is asked again to learn whether it worked. A bundle that is
    // already open is not loaded again.
    auto open = [&access](const std::string& bundle) {
        if (access.IsOpen && access.IsOpen(bundle)) return true;
        if (access.Load) access.Load(bundle);
        return access.IsOpen && access.IsOpen(bundle);
    };
    const std::string desc = XPath::GetFuiBundleName(packageName, true);
    if (!open(desc)) {
        Dbg::LogError("加载FUI UI Bundle Error, bundleName:" + desc);
        return;
    }
    const std::string res = XPath::GetFuiBundleName(packageName, false);
    if (!open(res)) {
        Dbg::LogError("加载FUI Res Bundle Error, bundleName:" + res);
        return;
    }
    std::optional<std::vector<uint8_t>> description =
        access.ReadAsset ? access.ReadAsset(desc, AssetName(packageName, descriptionFile)) : std::nullopt;
    if (!description) {
        Dbg::LogError("UI package " + packageName + ": " + desc + " has no " + AssetName(packageName, descriptionFile));
        return;
    }
    // Copying the reader means that replacing Bundles later does not affect packages already
    // added.
    auto read = access.ReadAsset;
    UILayer::Packages.AddPackage(packageName, Text(*description), [read, res, packageName](std::string_view file) {
        // The empty optional is spelled out because both returns must have the same type for the
        // lambda's result to be deduced.
        if (!read || !IsPlainFileName(file)) return std::optional<std::vector<uint8_t>>();
        return read(res, AssetName(packageName, std::string(file)));
    });
}

}  // namespace app
