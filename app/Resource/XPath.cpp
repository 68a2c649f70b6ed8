// Prefix tests are plain, case-sensitive text tests: "CommonUI/x" lies in "Common".
#include "app/Resource/XPath.h"

#include <memory>

#include "app/Debug/Dbg.h"
#include "app/Resource/XResourcesUtility.h"
#include "app/Utility/AsciiCase.h"
#include "platform/engine/AppFolders.h"

namespace app {
namespace {

// Works out the application's folder roots and turns content paths into package names, entry names
// and keys by text rules alone. The roots are built together on first use, kept in one shared slot
// and replaced as a whole by ReloadRoots. FormatPath brings separators to '/', which the prefix
// tests and GetParentPath rely on. GetAbName tries its rules in a fixed order and passes most
// results through GetUniquePath, so a change to either renames the packages that are looked up.
struct Roots {
    std::string AssetsPath;
    std::string AssetBundlePath;
    std::string SandBoxPath;
    std::string ContentPath;
    std::string ProjectPath;
    std::string RootPath;
    std::string StoragePath;
};

// Each root builds on the ones before it. With a data path of "/game/Client/Assets", AssetsPath is
// "/game/Client/Assets/", ProjectPath "/game/Client/" and RootPath "/game/". SandBoxPath and
// StoragePath get no closing slash. Only helpers that need no roots may be called here: a getter
// such as XPath::AssetsPath would find the slot still empty and start the build again without end.
std::unique_ptr<Roots> BuildRoots() {
    using platform::engine::AppFolders;
    auto r = std::make_unique<Roots>();
    r->AssetsPath = XPath::FormatPath(AppFolders::DataPath()) + "/";
    r->AssetBundlePath = XPath::FormatPath(AppFolders::PackagePath()) + "/";
    r->SandBoxPath = XPath::FormatPath(AppFolders::PersistentDataPath());
    r->ContentPath = r->AssetsPath + "Content/";
    r->ProjectPath = XPath::FormatPath(XPath::GetParentPath(r->AssetsPath));
    r->RootPath = XPath::FormatPath(XPath::GetParentPath(r->ProjectPath));
    r->StoragePath = r->SandBoxPath + "/localstorage";
    Dbg::Log("------------- Init Path --------------");
    Dbg::Log("AssetsPath:" + r->AssetsPath);
    Dbg::Log("SandBoxPath:" + r->SandBoxPath);
    Dbg::Log("AssetBundlePath:" + r->AssetBundlePath);
    Dbg::Log("ContentPath:" + r->ContentPath);
    Dbg::Log("ProjectPath:" + r->ProjectPath);
    Dbg::Log("RootPath:" + r->RootPath);
    Dbg::Log("TSScriptPath:" + std::string(XPath::TSScriptPath));
    Dbg::Log("------------- Init Path End --------------");
    return r;
}

std::unique_ptr<Roots>& RootsSlot() {
    // A static inside the function is constructed at the first call, so the slot is ready even
    // when another static object asks for a root during start-up.
    static std::unique_ptr<Roots> roots;
    return roots;
}

const Roots& GetRoots() {
    auto& slot = RootsSlot();
    if (!slot) slot = BuildRoots();
    return *slot;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Removing an empty text removes nothing.
std::string RemoveAll(std::string text, std::string_view what) {
    // Without this test the loop below would not end, since an empty text is found at every
    // position and erasing it changes nothing.
    if (what.empty()) return text;
    // The search goes on from the place of the cut, so a match formed across it is left alone:
    // "aabb" without "ab" gives "ab".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

// The second argument is a set of single characters, not a sequence to match.
std::string ReplaceChars(std::string text, std::string_view chars, char with) {
    for (char& c : text) {
        if (chars.find(c) != std::string_view::npos) c = with;
    }
    return text;
}

}  // namespace

const std::string& XPath::AssetsPath() { return GetRoots().AssetsPath; }
const std::string& XPath::AssetBundlePath() { return GetRoots().AssetBundlePath; }
const std::string& XPath::SandBoxPath() { return GetRoots().SandBoxPath; }
const std::string& XPath::ContentPath() { return GetRoots().ContentPath; }
const std::string& XPath::ProjectPath() { return GetRoots().ProjectPath; }
const std::string& XPath::RootPath() { return GetRoots().RootPath; }
const std::string& XPath::StoragePath() { return GetRoots().StoragePath; }

// The new roots are complete before the old ones are destroyed. References obtained earlier from
// the root getters end here and must be fetched again.
void XPath::ReloadRoots() { RootsSlot() = BuildRoots(); }

std::string XPath::FormatPath(std::string_view path) { return ReplaceChars(std::string(path), "\\", '/'); }

// A second path that starts with a separator replaces the first: "/a" and "b" give "/a/b", but
// "/a" and "/b" give "/b". With an empty second path the first is returned without an added slash.
std::string XPath::Combine(std::string_view path1, std::string_view path2) {
    if (path1.empty() || StartsWith(path2, "/") || StartsWith(path2, "\\")) return FormatPath(path2);
    if (path2.empty()) return FormatPath(path1);
    std::string joined(path1);
    if (joined.back() != '/' && joined.back() != '\\') joined += '/';
    joined += path2;
    return FormatPath(joined);
}

// Closing slashes are dropped before the last part is cut, and the result keeps its own slash:
// "a/b/" and "a/b" both give "a/". Backslashes do not count, so callers format the path first.
// When no '/' is left, the remaining text is logged and returned, as "abc" for "abc/".
std::string XPath::GetParentPath(std::string_view path) {
    std::string_view p = path;
    for (;;) {
        const size_t slash = p.rfind('/');
        if (slash == std::string_view::npos) {
            Dbg::LogError("GetParentPath Error, last '/' not found, path:" + std::string(p));
            return std::string(p);
        }
        if (slash + 1 < p.size()) return std::string(p.substr(0, slash + 1));
        p = p.substr(0, slash);
    }
}

std::string XPath::GetAbPath(std::string_view resource) { return Combine(AssetBundlePath(), resource); }

std::string XPath::GetAssetNamePath(std::string_view assetName) {
    if (assetName == ManifestAssetName) return std::string(assetName);
    return std::string(ContentURL) + std::string(assetName);
}

// The first rule that matches decides: a single-file prefix, then the resource type, then a fixed
// folder package, and last the file's own folder. "Entities/Bgm" therefore has to be tested ahead
// of the folder rules to keep one package per file.
std::string XPath::GetAbName(std::string_view path) {
    const std::string p = FormatPath(path);
    for (const std::string& prefix : SingleFilePath()) {
        if (StartsWith(p, prefix)) return GetUniquePath(p);
    }
    const ResourceType type = XResourcesUtility::GetResourceTypeByPath(p);
    if (type == ResourceType::scene || type == ResourceType::spriteatlas || type == ResourceType::video) {
        return GetUniquePath(p);
    }
    for (const auto& [prefix, package] : CustomPath()) {
        if (StartsWith(p, prefix)) return package;
    }
    // The content prefix is removed only now, so the folder tests above match only paths already
    // relative to the content folder.
    const std::string rest = RemoveAll(p, ContentURL);
    std::vector<std::string_view> parts;
    std::string_view view(rest);
    for (size_t from = 0;;) {
        const size_t slash = view.find('/', from);
        parts.push_back(view.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    // With fewer than two folders the file names its own package without its extension:
    // "UI/Login.bytes" gives "ui_login".
    if (parts.size() < 3) {
        const size_t dot = rest.rfind('.');
        return GetUniquePath(dot == std::string::npos ? rest : rest.substr(0, dot));
    }
    // Deeper files share the package of their folder. The slash before the file name stays and
    // becomes an underscore, so "UI/Login/Main.bytes" gives "ui_login_". For a path ending in '/'
    // the last part is empty and RemoveAll leaves the text whole.
    return GetUniquePath(RemoveAll(rest, parts.back()));
}

// Slashes and dots both become underscores, so "A/B.png" gives "a_b_png". Different paths can meet
// in one name, as "a/b.c" and "a_b.c" do.
std::string XPath::GetUniquePath(std::string_view path) { return AsciiLower(ReplaceChars(FormatPath(path), "/.", '_')); }

std::string XPath::GetUniqueNameByFullpath(std::string_view path) {
    // The content folder goes first and the root second. Under the root "/game/",
    // "/game/Client/Assets/Content/Tables/Skill.tab" becomes "Tables/Skill.tab" and then
    // "Tables_Skill.tab"; unlike a package name it keeps its case and its dot.
    std::string key = RemoveAll(FormatPath(path), FullContentURL);
    key = RemoveAll(std::move(key), RootPath());
    return ReplaceChars(FormatPath(key), "/", '_');
}

std::string XPath::GetMatPrefabPath(std::string_view url) {
    const size_t slash = url.rfind('/');
    std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
    // Cuts at the first dot, so "x/Rock.v2.mat" gives "Entities/AutoMaterial/Rock.prefab"; a name
    // without a dot is kept whole.
    name = name.substr(0, name.find('.'));
    return "Entities/AutoMaterial/" + std::string(name) + std::string(PrefabExtension);
}

std::string XPath::GetFuiBundleName(std::string_view packageName, bool isDesc) {
    return "fui_" + AsciiLower(packageName) + std::string(isDesc ? FuiDescSuffix : FuiResSuffix);
}

// ProjectPath ends in '/', so the result has no leading slash. A path that does not contain it
// changes only in its separators.
std::string XPath::FullPathToProjectPath(std::string_view fullPath) {
    return RemoveAll(FormatPath(fullPath), ProjectPath());
}

std::string XPath::FullPathToResourcePath(std::string_view fullPath) {
    return RemoveAll(FormatPath(fullPath), ContentPath());
}

std::string XPath::ProjectPathToFullPath(std::string_view path) { return Combine(ProjectPath(), path); }

const std::vector<std::string>& XPath::SingleFilePath() {
    static const std::vector<std::string> prefixes = {"Atlas", "Entities/Bgm"};
    return prefixes;
}

// No prefix here begins another, so their order does not affect the result now; a longer prefix
// added below an existing folder must stand before it. The package "shaders" has to stay equal to
// XAssetBundle::ShaderBundle, which is opened by that name.
const std::vector<std::pair<std::string, std::string>>& XPath::CustomPath() {
    static const std::vector<std::pair<std::string, std::string>> folders = {
        {"3rds", "3rds"},
        {"Audio", "audio"},
        {"Common", "common"},
        {"Entities/AutoMaterial", "entities_automat"},
        {"Entities/DropItem", "entities_dropitem"},
        {"Entities/Tollivers", "entities_hero"},
        {"Entities/Monsters", "entities_monster"},
        {"Entities/Effect", "entities_effect"},
        {"Fonts", "fonts"},
        {"Shaders", "shaders"},
        {"UIBattle", "uibattle"},
    };
    return folders;
}

}  // namespace app
