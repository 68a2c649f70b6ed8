// A scene file names the assets its objects use; those assets' packages are the scene package's
// dependencies, so opening the scene's package opens everything the scene needs.
#include "cmd/tools/contenttool/BundlePack.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "app/Utility/FileHelper.h"
#include "platform/archive/ZipWriter.h"

namespace contenttool {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::vector<uint8_t> BytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Sorting matters because directory iteration has no set order; with it, package contents and
// error messages come out in the same order on each run. A folder that does not exist yields an
// empty list, not an error, so optional folders need no check by the caller.
std::vector<fs::path> SortedFiles(const fs::path& dir, std::string_view extension, bool recursive) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    auto take = [&](const fs::directory_entry& e) {
        // extension() gives only the last dot and what follows, compared case-sensitively:
        // "a.b.json" yields ".json". An empty filter takes every regular file.
        if (e.is_regular_file(ec) && (extension.empty() || e.path().extension() == extension)) files.push_back(e.path());
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(dir, ec), end; it != end && !ec; it.increment(ec)) take(*it);
    } else {
        for (fs::directory_iterator it(dir, ec), end; it != end && !ec; it.increment(ec)) take(*it);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A nullopt result means a message is already in errors, so callers just skip the file and go on.
// shown is the name used in those messages.
std::optional<Json> ReadJson(const fs::path& file, std::vector<std::string>& errors, const std::string& shown) {
    std::optional<std::vector<uint8_t>> bytes = app::FileHelper::GetBytesFromFile(file.string());
    if (!bytes) {
        errors.push_back("cannot read " + shown);
        return std::nullopt;
    }
    try {
        return Json::parse(bytes->begin(), bytes->end());
    } catch (const Json::exception& e) {
        errors.push_back(shown + " is not JSON: " + e.what());
        return std::nullopt;
    }
}

// One entry to be packed. Only scenes fill Refers; templates leave it empty.
struct Asset {
    std::vector<uint8_t> Bytes;
    std::vector<std::string> Refers;  // content paths of the assets it uses
};

}  // namespace

// Works in two phases: first it gathers assets and UI files, collecting as many errors as it can,
// then it groups them into packages, works out dependencies and writes the archives. Nothing is
// packed if gathering found an error. Packages can be partly filled when an archive fails, so
// callers must look at Ok first.
BundlePackResult PackBundles(const fs::path& contentDir) {
    BundlePackResult result;
    std::error_code ec;
    if (!fs::is_directory(contentDir, ec)) {
        result.Errors.push_back("not a content folder: " + contentDir.string());
        return result;
    }
    std::map<std::string, Asset> assets;          // by content path
    std::map<std::string, std::string> sourceOf;  // content path to the file it came from
    // The first asset to claim a content path keeps it; a later one is reported along with both
    // sources and dropped. sourceOf exists only to name the earlier file in that message.
    auto add = [&](const std::string& path, Asset asset, const std::string& source) {
        auto [it, inserted] = sourceOf.emplace(path, source);
        if (!inserted) {
            result.Errors.push_back("two assets have the content path " + path + ": " + it->second + " and " + source);
            return;
        }
        assets.emplace(path, std::move(asset));
    };

    // A description file holds many templates: each becomes an asset of its own content path.
    for (std::string_view folder : kTemplateFolders) {
        for (const fs::path& file : SortedFiles(contentDir / folder, ".json", true)) {
            const std::string shown = fs::relative(file, contentDir, ec).generic_string();
            std::optional<Json> doc = ReadJson(file, result.Errors, shown);
            if (!doc) continue;
            if (!doc->is_object() || !doc->contains("templates") || !(*doc)["templates"].is_array()) {
                result.Errors.push_back(shown + " has no \"templates\" list");
                continue;
            }
            for (const Json& one : (*doc)["templates"]) {
                if (!one.is_object() || !one.contains("path") || !one["path"].is_string() ||
                    one["path"].get<std::string>().empty()) {
                    result.Errors.push_back(shown + " has a template without a \"path\"");
                    continue;
                }
                const std::string path = one["path"].get<std::string>();
                Json single = Json::object();
                // The template is wrapped again in a one-element "templates" list, so each asset
                // keeps the shape of a description file. A file with three templates gives three
                // assets, each with a list of one.
                single["templates"] = Json::array({one});
                add(path, Asset{BytesOf(single.dump(1) + "\n"), {}}, shown);
            }
        }
    }
    // The search is not recursive: scenes lie directly in the content folder, so the bare file
    // name serves as the content path.
    for (const fs::path& file : SortedFiles(contentDir, std::string(kSceneSuffix), false)) {
        const std::string path = file.filename().generic_string();
        std::optional<Json> doc = ReadJson(file, result.Errors, path);
        if (!doc) continue;
        Asset scene;
        // A scene without "assets" is valid and simply has no dependencies; only an "assets" value
        // that is not a list is an error.
        const Json* list = doc->is_object() && doc->contains("assets") ? &(*doc)["assets"] : nullptr;
        if (list != nullptr && !list->is_array()) {
            result.Errors.push_back(path + ": \"assets\" is not a list");
            continue;
        }
        if (list != nullptr)
            for (const Json& item : *list) {
                if (!item.is_string()) {
                    result.Errors.push_back(path + ": an entry of \"assets\" is not a content path");
                    continue;
                }
                scene.Refers.push_back(item.get<std::string>());
            }
        // The scene is packed from its raw bytes, not from the parsed JSON, so its formatting
        // reaches the package unchanged.
        std::optional<std::vector<uint8_t>> bytes = app::FileHelper::GetBytesFromFile(file.string());
        if (bytes) scene.Bytes = std::move(*bytes);
        add(path, std::move(scene), path);
    }
    // Each folder below UI/ is a UI package: its description in one package, the rest in another.
    std::map<std::string, std::vector<platform::archive::ZipWriteEntry>> uiEntries;
    // If the UI folder is missing, the iterator starts at the end and no UI packages are made. The
    // unsorted order here does not affect the packages, since uiEntries is keyed by name and the
    // files of each folder are sorted.
    for (fs::directory_iterator it(contentDir / kUIFolder, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        const std::string name = it->path().filename().generic_string();
        const std::string description = name + ".json";
        // Both references stay valid while the map grows, because std::map never moves its
        // elements.
        std::vector<platform::archive::ZipWriteEntry>& desc = uiEntries[app::XPath::GetFuiBundleName(name, true)];
        std::vector<platform::archive::ZipWriteEntry>& res = uiEntries[app::XPath::GetFuiBundleName(name, false)];
        if (!desc.empty()) {
            result.Errors.push_back("two UI folders make the package " + app::XPath::GetFuiBundleName(name, true) +
                                    ": " + name);
            continue;
        }
        for (const fs::path& file : SortedFiles(it->path(), "", true)) {
            // Only the description at the top of the folder matches: for a folder Bag, "Bag.json"
            // goes to desc, while "sub/Bag.json" goes to res.
            const std::string inFolder = fs::relative(file, it->path(), ec).generic_string();
            const std::string path = std::string(kUIFolder) + "/" + name + "/" + inFolder;
            std::optional<std::vector<uint8_t>> bytes = app::FileHelper::GetBytesFromFile(file.string());
            if (!bytes) {
                result.Errors.push_back("cannot read " + path);
                continue;
            }
            (inFolder == description ? desc : res).push_back({app::XPath::GetAssetNamePath(path), std::move(*bytes)});
        }
        if (desc.empty()) result.Errors.push_back(std::string(kUIFolder) + "/" + name + " has no " + description);
    }
    // This runs after all gathering, so a scene may name assets found later. UI files are not in
    // assets, so naming one here counts as an error.
    for (const auto& [path, asset] : assets)
        for (const std::string& used : asset.Refers)
            if (!assets.contains(used)) result.Errors.push_back(path + " uses " + used + ", which no content file holds");
    if (!result.Errors.empty()) return result;

    // Packages by the naming rule, and the packages each package's assets use, transitively.
    std::map<std::string, std::vector<platform::archive::ZipWriteEntry>> entries;
    std::map<std::string, std::set<std::string>> direct;
    // Creates the shader package even when no asset falls into it.
    entries[std::string(kShaderPackage)];
    for (const auto& [path, asset] : assets) {
        const std::string bundle = app::XPath::GetAbName(path);
        entries[bundle].push_back({app::XPath::GetAssetNamePath(path), asset.Bytes});
        // Makes a key even for a package that uses nothing, so that it still appears in the
        // manifest with an empty list.
        direct[bundle];
        for (const std::string& used : asset.Refers) {
            const std::string usedBundle = app::XPath::GetAbName(used);
            if (usedBundle != bundle) direct[bundle].insert(usedBundle);
        }
    }
    direct[std::string(kShaderPackage)];
    for (auto& [bundle, files] : uiEntries) {
        if (entries.contains(bundle)) {
            result.Errors.push_back("the UI package " + bundle + " has the name of another package");
            return result;
        }
        entries[bundle] = std::move(files);
        direct[bundle];
    }
    Json manifest = Json::object();
    Json& bundles = manifest["bundles"] = Json::object();
    // Follows uses until no new package turns up. If A uses B and B uses C, open starts as {B},
    // then takes C, and A ends with {B, C}. If C also uses A, the test against bundle skips it,
    // and the failed insert stops other cycles.
    for (const auto& [bundle, uses] : direct) {
        std::set<std::string> all;
        std::vector<std::string> open(uses.begin(), uses.end());
        while (!open.empty()) {
            std::string next = std::move(open.back());
            open.pop_back();
            if (next == bundle || !all.insert(next).second) continue;
            // next is already a key, since every used asset was checked to exist and its package
            // was entered above; the lookup adds nothing during the loop.
            for (const std::string& further : direct[next]) open.push_back(further);
        }
        result.Dependencies[bundle] = std::vector<std::string>(all.begin(), all.end());
        bundles[bundle] = result.Dependencies[bundle];
    }
    // Added after the dependency loop because its content is that loop's result.
    entries[std::string(kManifestPackage)].push_back(
        {std::string(app::XPath::ManifestAssetName), BytesOf(manifest.dump(1) + "\n")});

    // A failed archive does not stop the loop, so one run reports every package that cannot be
    // written.
    for (auto& [bundle, files] : entries) {
        platform::archive::ZipWriteResult written = platform::archive::WriteZip(std::move(files));
        if (!written.Ok) {
            result.Errors.push_back("package " + bundle + ": " + written.Error);
            continue;
        }
        result.Packages.emplace(bundle, std::move(written.Bytes));
    }
    result.AssetCount = assets.size();
    result.Ok = result.Errors.empty();
    return result;
}

// Packages are listed in name order, as the map holds them, each with a checksum of its finished
// archive bytes. The time comes from the caller, so equal arguments give equal text.
std::string BundlesJson(const std::map<std::string, std::vector<uint8_t>>& packages, int64_t time) {
    Json list = Json::object();
    list["time"] = time;
    list["bundles"] = Json::array();
    for (const auto& [name, bytes] : packages)
        list["bundles"].push_back(Json{{"path", name}, {"md5", app::XResource::CalcMD5CRC(bytes)}});
    return list.dump(1) + "\n";
}

}  // namespace contenttool
