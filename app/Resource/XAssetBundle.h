// The registry of open asset packages: each package is opened once with its dependencies (as the
// manifest package "StreamingAssets" lists them) and counted by reference; assets are read out of
// the open packages by name ("Assets/Content/" + content path). A package file is read from the
// copy the content updater names: a downloaded copy only when its md5 is the one its list gives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Routine.h"

namespace app {

// One opened package file: its entries by name. Our own format: a zip archive whose entry names
// are asset names.
class AssetBundle {
public:
    using Bytes = std::vector<uint8_t>;
    // Null (with `error`) when the bytes are not a readable package.
    static std::shared_ptr<AssetBundle> Open(std::span<const uint8_t> bytes, std::string& error);
    const Bytes* Find(std::string_view assetName) const;
    size_t Count() const { return Entries_.size(); }

private:
    std::map<std::string, Bytes, std::less<>> Entries_;
};

// The dependency manifest: every package with all its dependencies in a fixed order.
struct AssetBundleManifest {
    std::map<std::string, std::vector<std::string>, std::less<>> Bundles;
    // Null (with `error`) when the text is not a manifest.
    static std::optional<AssetBundleManifest> Read(std::string_view text, std::string& error);
    std::vector<std::string> GetAllDependencies(std::string_view name) const;
};

struct LoadedAssetBundle {
    std::shared_ptr<AssetBundle> assetBundle;  // null when the file could not be opened
    int32_t ReferencedCount = 1;
};

class XAssetBundle {
public:
    using Bytes = AssetBundle::Bytes;
    static constexpr std::string_view ManifestBundle = "StreamingAssets";
    static constexpr std::string_view ShaderBundle = "shaders";

    static inline std::map<std::string, LoadedAssetBundle, std::less<>> LoadedAssetBundles;
    static inline std::map<std::string, std::vector<std::string>, std::less<>> Dependencies;
    static inline std::optional<AssetBundleManifest> _manifest;
    static inline bool _inited = false;
    // Told when every package closes at once, so the objects loaded from them go too.
    static inline std::function<void()> OnAllBundlesClosed;

    // Routine that finishes in its first step: opens the registry once (only marks it open on the
    // Editor platform, where assets are loose files).
    static platform::engine::Routine Initialize();
    // The same at once, for programs and tests without frames.
    static void InitializeNow();
    // Closes every package and opens the manifest and the shader package afresh.
    static void ResetBundleCache();
    // The package file, opened synchronously from the copy the content updater chooses; null when
    // it cannot be opened.
    static std::shared_ptr<AssetBundle> RequestAssetBundle(std::string_view name);
    // One reference on the package, opening it and (on its first open) its dependencies.
    static void LoadAssetBundle(std::string_view name);
    // The open entry when it and all its recorded dependencies are open, else null (an entry
    // whose file could not be opened is removed here).
    static LoadedAssetBundle* GetLoadedAssetBundle(std::string_view name);
    // One more reference on the package and the bytes of "Assets/Content/" + assetName in it, or
    // null (logged). The bytes stay valid while the package is open.
    static const Bytes* LoadAsset(std::string_view bundle, std::string_view assetName);
    static const Bytes* LoadAssetBundleObject(std::string_view path);
    // Releases the package's recorded dependencies and one reference of the package.
    static void UnloadAssetBundle(std::string_view name);
    // Forgets everything, as at process start (tests and programs that open another content).
    static void Clear();

private:
    static void Release(std::string_view name);
    static void OpenOne(std::string_view name);
    static void LoadWithDependencies(std::string_view name);
};

}  // namespace app
