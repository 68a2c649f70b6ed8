// The content update: asks the content server whether newer content exists, keeps its answer for
// the run, downloads the changed asset packages into the persistent folder and tells the asset
// loader which package to read from there. Everything runs on the main thread in the callbacks of
// the resource host's requests; every step ends in its completion callback, so start-up never
// stalls on a missing or failing server.
//
// Names in the server's lists become file names here, so they are checked first: a package name
// and a list path are relative paths that stay inside the persistent folder ("/" allowed).
// A package replaces nothing until its bytes match the list's md5.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/Net/VersionRecords.h"
#include "app/Resource/XResource.h"

namespace app {

class WebRequestManager {
public:
    using FinishCallback = std::function<void()>;
    using ProgressCallback = std::function<void(int32_t current, int32_t total)>;

    static constexpr std::string_view WebInitPath = "JsonCfg/webInit.json";
    static constexpr std::string_view BundlesJson = "bundles.json";
    static constexpr std::string_view FixBundleFolder = "bundles/";

    // The upgrade configuration of this run: none until a version check succeeded.
    static inline std::optional<UpgradeConfig> updCfg;

    // Shows a loading-screen tip; unbound, the tip is only logged.
    static inline std::function<void(const std::string&)> SetTips;
    // The asset loader's hooks: release a loaded old copy of a package, and unload every package
    // and reload the manifest. Unbound while no loader is there.
    static inline std::function<void(std::string_view)> UnloadAssetBundle;
    static inline std::function<void()> ResetBundleCache;

    // Whether the content holds the request settings, that is, whether a content server is named.
    static bool HasWebInit();

    static void InitRequest(std::function<void(bool)> onFinished);
    static std::string GetCfgRoot();
    static std::string GetTableVerPath();
    static std::string GetBundlesRoot();
    static std::string GetBundlesVerPath();

    static void DownFixBundlesJson(FinishCallback OnFinish, ProgressCallback OnProgress);
    // The packaged list; an empty list of time 0 when the content has none.
    static BundlesVersion GetPkgBundlesVersion();
    static std::optional<BundlesVersion> GetLocalBundlesVersion();
    static bool DownloadBundles(const BundlesVersion& bundlesVer, const std::string& RootUrl, FinishCallback onFinished,
                                ProgressCallback onProgress);

    // The provider of XResource::TryGetFixPath: the downloaded copy with the md5 it must have, or
    // defUrl.
    static FixPath TryGetFixPath(std::string_view assetBundleName, const std::string& defUrl);
    static bool HasFixBundle(std::string_view assetBundleName);
    static std::string GetFixBundleUrl(std::string_view assetBundleName);

    // A relative store name: not empty, no empty, "." or ".." segment, no backslash.
    static bool IsPackageName(std::string_view name);

private:
    static void ShowTip(int32_t id);
    static void OnBundleListAnswer(const std::string& listUrl, const std::string& listPath, XResource::Bytes bytes,
                                   FinishCallback OnFinish, ProgressCallback OnProgress);
};

}  // namespace app
