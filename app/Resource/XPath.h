// Every folder root of the application, and the rules that turn a content path (relative to the
// content folder, '/' separators, extension included) into the asset package that holds it or into
// its key in the text archive. Nothing here touches a file.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

class XPath {
public:
    static constexpr std::string_view FullContentURL = "Client/Assets/Content/";
    static constexpr std::string_view ContentURL = "Assets/Content/";
    static constexpr std::string_view ContentName = "Content";
    static constexpr std::string_view TextZipName = "textzip";
    static constexpr std::string_view TablesPath = "Tables/";
    static constexpr std::string_view JsonCfgPath = "JsonCfg/";
    static constexpr std::string_view TableExtension = ".tab";
    static constexpr std::string_view TableVerJson = "vertables.json";
    static constexpr std::string_view FuiRoot = "Assets/Content/UI/";
    static constexpr std::string_view FuiResSuffix = "_res";
    static constexpr std::string_view FuiDescSuffix = "_desc";
    static constexpr std::string_view TSScriptPath = "TsProject/output/";
    // The asset name under which a package manifest is stored; it has no content folder prefix.
    static constexpr std::string_view ManifestAssetName = "AssetBundleManifest";
    // The extension of a template file.
    static constexpr std::string_view PrefabExtension = ".prefab";

    // Roots, fixed from the platform folders at the first use of any of them.
    static const std::string& AssetsPath();
    static const std::string& AssetBundlePath();
    static const std::string& SandBoxPath();
    static const std::string& ContentPath();
    static const std::string& ProjectPath();
    static const std::string& RootPath();
    static const std::string& StoragePath();
    // Computes the roots again from the platform folders (logging them again), for programs and
    // tests that choose their folders after a first use.
    static void ReloadRoots();

    static std::string FormatPath(std::string_view path);
    static std::string Combine(std::string_view path1, std::string_view path2);
    static std::string GetParentPath(std::string_view path);
    static std::string GetAbPath(std::string_view resource);
    static std::string GetAssetNamePath(std::string_view assetName);
    static std::string GetAbName(std::string_view path);
    static std::string GetUniquePath(std::string_view path);
    static std::string GetUniqueNameByFullpath(std::string_view path);
    static std::string GetMatPrefabPath(std::string_view url);
    static std::string GetFuiBundleName(std::string_view packageName, bool isDesc);
    static std::string FullPathToProjectPath(std::string_view fullPath);
    static std::string FullPathToResourcePath(std::string_view fullPath);
    static std::string ProjectPathToFullPath(std::string_view path);

    // Folder prefixes whose files each get a package of their own, in test order.
    static const std::vector<std::string>& SingleFilePath();
    // Folder prefix to fixed package name, in test order.
    static const std::vector<std::pair<std::string, std::string>>& CustomPath();
};

}  // namespace app
