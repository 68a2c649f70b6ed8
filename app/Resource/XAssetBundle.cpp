// Reference counting follows the loader's records: a package opened while its dependency record
// exists takes a reference on itself only; the dependencies hold one reference per record.
#include "app/Resource/XAssetBundle.h"

#include <nlohmann/json.hpp>

#include "app/Debug/Dbg.h"
#include "app/Game/XPlatform.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "app/Utility/AsciiCase.h"
#include "app/Utility/FileHelper.h"
#include "platform/archive/ZipReader.h"

namespace app {
namespace {

// Opens zip packages into memory, keeps them in static maps counted by reference, and hands out
// pointers to their entry bytes. A read runs from LoadAsset through LoadAssetBundle,
// LoadWithDependencies and OpenOne to RequestAssetBundle, which chooses between a downloaded copy
// and the shipped file; GetLoadedAssetBundle then checks the entry before Find looks inside it.
// LoadedAssetBundles holds the counts and Dependencies remembers whose dependencies were opened,
// so the two have to change together. The manifest must be read, through InitializeNow or
// ResetBundleCache, before a package can be loaded by name.
std::shared_ptr<AssetBundle> OpenFile(const std::string& path) {
    std::optional<AssetBundle::Bytes> bytes = FileHelper::GetBytesFromFile(path);
    if (!bytes) return nullptr;
    std::string error;
    std::shared_ptr<AssetBundle> bundle = AssetBundle::Open(*bytes, error);
    if (!bundle) Dbg::LogError("AssetBundle open error, path:" + path + " " + error);
    return bundle;
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::Open(std::span<const uint8_t> bytes, std::string& error) {
    platform::archive::ZipReadResult read = platform::archive::ReadZip(bytes);
    if (!read.Ok) {
        error = read.Error;
        return nullptr;
    }
    if (!read.EntryErrors.empty()) {
        // A package with an unreadable entry is damaged as a whole.
        error = read.EntryErrors.front();
        return nullptr;
    }
    auto bundle = std::make_shared<AssetBundle>();
    // If two entries carry the same name, the later one replaces the earlier.
    for (platform::archive::ZipEntry& entry : read.Entries) bundle->Entries_[std::move(entry.Name)] = std::move(entry.Data);
    return bundle;
}

// The pointer leads into the map itself. It stays valid as long as the bundle lives, because only
// Open fills Entries_.
const AssetBundle::Bytes* AssetBundle::Find(std::string_view assetName) const {
    auto it = Entries_.find(assetName);
    return it == Entries_.end() ? nullptr : &it->second;
}

std::optional<AssetBundleManifest> AssetBundleManifest::Read(std::string_view text, std::string& error) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and ends in the error below.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_object()) {
        error = "no \"bundles\" object";
        return std::nullopt;
    }
    AssetBundleManifest manifest;
    for (auto& [name, deps] : doc["bundles"].items()) {
        // The list is created before the type check, so a package whose value is not an array is
        // still known, with no dependencies. For {"a": ["b", 3], "c": null} the result is a with
        // "b" alone and c with an empty list.
        std::vector<std::string>& list = manifest.Bundles[name];
        if (!deps.is_array()) continue;
        for (const auto& dep : deps)
            if (dep.is_string()) list.push_back(dep.get<std::string>());
    }
    return manifest;
}

// An unknown package gives the same empty list as one without dependencies, so
// LoadWithDependencies makes no record for either.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view name) const {
    auto it = Bundles.find(name);
    return it == Bundles.end() ? std::vector<std::string>{} : it->second;
}

platform::engine::Routine XAssetBundle::Initialize() {
    InitializeNow();
    co_return;
}

void XAssetBundle::InitializeNow() {
    if (_inited) return;
    // The Editor platform gets no manifest, so a later LoadAssetBundle there only logs and
    // returns.
    if (XPlatform::Platform == EPlatform::Editor) {
        _inited = true;
        return;
    }
    // ResetBundleCache sets _inited even when the manifest could not be read, so a second call
    // returns at the top and does not try again.
    if (!_manifest) ResetBundleCache();
}

void XAssetBundle::ResetBundleCache() {
    LoadedAssetBundles.clear();
    if (OnAllBundlesClosed) OnAllBundlesClosed();
    _manifest.reset();
    // The manifest package is requested directly and not through OpenOne, because loading by name
    // already needs the manifest. It gets no entry or count and closes at the end of this block;
    // Read has copied the names out by then.
    if (std::shared_ptr<AssetBundle> bundle = RequestAssetBundle(ManifestBundle)) {
        if (const Bytes* text = bundle->Find(XPath::GetAssetNamePath(XPath::ManifestAssetName))) {
            std::string error;
            _manifest = AssetBundleManifest::Read(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                                                  error);
            if (!_manifest) Dbg::LogError("AssetBundleManifest error, " + error);
        } else {
            Dbg::LogError("AssetBundleManifest error, no manifest in " + std::string(ManifestBundle));
        }
    }
    _inited = true;
    // This has to come after the manifest is read. The reference taken here stays with the
    // registry: a paired load and unload elsewhere moves the count from 1 to 2 and back, which
    // leaves the shaders open.
    LoadAssetBundle(ShaderBundle);
}

std::shared_ptr<AssetBundle> XAssetBundle::RequestAssetBundle(std::string_view name) {
    const std::string defUrl = XPath::GetAbPath(name);
    const FixPath fix = XResource::TryGetFixPath ? XResource::TryGetFixPath(name, defUrl)
                                                 : XResource::TryGetFixPathWithoutUpgrade(name, defUrl);
    Dbg::Log("load [" + std::string(name) + "] from:" + fix.Path + " org:" + defUrl);
    // Equal paths mean that no other copy was chosen, so the shipped file is opened without a
    // digest check.
    if (fix.Path == defUrl) return OpenFile(defUrl);
    // A downloaded copy is used only when it is the file its list names; a stale or damaged copy
    // leaves the shipped package in force.
    std::optional<Bytes> bytes = FileHelper::GetBytesFromFile(fix.Path);
    const std::string digest = bytes ? XResource::CalcMD5CRC(*bytes) : std::string();
    // A missing file is tested separately, so its empty digest cannot pass as a match for an empty
    // expected one.
    if (!bytes || !EqualsIgnoringCase(digest, fix.Md5)) {
        Dbg::LogError("AssetBundle md5 mismatch, path:" + fix.Path + " expected:" + fix.Md5 + " actual:" + digest);
        return OpenFile(defUrl);
    }
    std::string error;
    // Opens the same bytes that were hashed, without reading the file a second time. A copy that
    // matches its digest but is no readable package still falls back to the shipped file.
    std::shared_ptr<AssetBundle> bundle = AssetBundle::Open(*bytes, error);
    if (bundle) return bundle;
    Dbg::LogError("AssetBundle open error, path:" + fix.Path + " " + error);
    return OpenFile(defUrl);
}

// A failed open is stored too, with a null bundle and a count of 1. Until GetLoadedAssetBundle
// removes that entry, further calls only raise its count and do not try the file again.
void XAssetBundle::OpenOne(std::string_view name) {
    auto it = LoadedAssetBundles.find(name);
    if (it != LoadedAssetBundles.end()) {
        it->second.ReferencedCount += 1;
        return;
    }
    LoadedAssetBundles.emplace(std::string(name), LoadedAssetBundle{RequestAssetBundle(name), 1});
}

void XAssetBundle::LoadAssetBundle(std::string_view name) {
    if (!_manifest) {
        Dbg::LogError("AssetBundle未初始化，Manifest == null 是否未调用 AssetBundleManager.Initialize()");
        return;
    }
    LoadWithDependencies(name);
}

// Dependencies are opened before the package, and only while it has no record. Suppose a lists b
// and c, and b lists c: the first load of a leaves a at 1, b at 1 and c at 2, one for each record
// naming it. A second load raises only a, to 2.
void XAssetBundle::LoadWithDependencies(std::string_view name) {
    if (!Dependencies.contains(name)) {
        std::vector<std::string> deps = _manifest->GetAllDependencies(name);
        if (!deps.empty()) {
            // Recorded first, so a manifest that loops cannot recurse for ever.
            Dependencies.emplace(std::string(name), deps);
            for (const std::string& dep : deps) LoadWithDependencies(dep);
        }
    }
    OpenOne(name);
}

// The result points into the map and is valid until the entry is erased. Removing a failed entry
// lets the next load try its file again. A missing dependency gives null but leaves the package's
// own entry and count as they were.
LoadedAssetBundle* XAssetBundle::GetLoadedAssetBundle(std::string_view name) {
    auto it = LoadedAssetBundles.find(name);
    if (it == LoadedAssetBundles.end()) return nullptr;
    if (!it->second.assetBundle) {
        LoadedAssetBundles.erase(it);
        return nullptr;
    }
    auto deps = Dependencies.find(name);
    if (deps != Dependencies.end())
        for (const std::string& dep : deps->second)
            if (!LoadedAssetBundles.contains(dep)) {
                Dbg::LogError("Get LoadedAssetBundles Dependencies Error, dependency is null:" + dep);
                return nullptr;
            }
    return &it->second;
}

// Every call loads the package again, so two reads of one open package raise its count by two;
// UnloadAssetBundle brings it down.
const XAssetBundle::Bytes* XAssetBundle::LoadAsset(std::string_view bundle, std::string_view assetName) {
    LoadAssetBundle(bundle);
    LoadedAssetBundle* entry = GetLoadedAssetBundle(bundle);
    if (entry == nullptr) {
        Dbg::LogError("LoadAssetBundle Error bundle = null:" + std::string(bundle));
        return nullptr;
    }
    const std::string name = XPath::GetAssetNamePath(assetName);
    // The bundle cannot be null here, since GetLoadedAssetBundle removes such entries.
    const Bytes* found = entry->assetBundle->Find(name);
    if (found == nullptr)
        Dbg::LogError("LoadAssetBundle Error async.Object = null:" + std::string(bundle) + "  " + std::string(assetName) +
                      "  " + name);
    return found;
}

const XAssetBundle::Bytes* XAssetBundle::LoadAssetBundleObject(std::string_view path) {
    // The path serves twice: "Entities/Bgm/Boss.mp3" gives the package "entities_bgm_boss_mp3"
    // and, inside it, the entry "Assets/Content/Entities/Bgm/Boss.mp3".
    if (XPlatform::Platform != EPlatform::Editor) return LoadAsset(XPath::GetAbName(path), path);
    Dbg::LogError("LoadEditorAsset Error, 当前不是Editor:" + std::string(EnumName(XPlatform::Platform)));
    return nullptr;
}

void XAssetBundle::Release(std::string_view name) {
    LoadedAssetBundle* entry = GetLoadedAssetBundle(name);
    if (entry == nullptr) return;
    // At zero the entry goes, and the bytes handed out from it go too unless someone else still
    // holds the bundle.
    if (--entry->ReferencedCount <= 0) LoadedAssetBundles.erase(LoadedAssetBundles.find(name));
}

void XAssetBundle::UnloadAssetBundle(std::string_view name) {
    auto deps = Dependencies.find(name);
    if (deps != Dependencies.end()) {
        const std::vector<std::string> names = std::move(deps->second);
        // The record must be gone before Release(name) runs. Otherwise GetLoadedAssetBundle would
        // miss a dependency just closed, return null, and the package would keep its reference.
        Dependencies.erase(deps);
        for (const std::string& dep : names) Release(dep);
    }
    Release(name);
}

void XAssetBundle::Clear() {
    LoadedAssetBundles.clear();
    // Records go together with the open packages, because a record left behind would make the next
    // load skip opening those dependencies.
    Dependencies.clear();
    _manifest.reset();
    _inited = false;
}

}  // namespace app
