// Checks that would make a packed file read back wrong are errors here, before anything ships.
#include "cmd/tools/contenttool/ContentPack.h"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>

#include "app/Resource/XPath.h"
#include "app/Utility/FileHelper.h"
#include "app/Resource/XResource.h"
#include "platform/archive/ZipWriter.h"

#include <nlohmann/json.hpp>

namespace contenttool {
namespace {

namespace fs = std::filesystem;

// The extension is compared exactly, case included, so "A.TAB" is not treated as a table and skips
// both the byte-order check and the version list.
bool IsTable(const fs::path& path) { return path.extension() == ".tab"; }

// A table without a byte-order mark is read as GBK: only ASCII reads back as written.
bool HasUnmarkedNonAscii(const std::vector<uint8_t>& bytes) {
    // FF FE marks UTF-16 little endian and EF BB BF marks UTF-8; with either mark the bytes that
    // follow may be anything. Without one, a single byte of 0x80 or above is enough to refuse the
    // table, and an empty table passes.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return false;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return false;
    return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b >= 0x80; });
}

}  // namespace

uint8_t PackScrambleByte(std::string_view key) {
    uint32_t h = 2166136261u;  // FNV-1a
    // The cast to an unsigned byte matters: a plain char of 0x80 or above may be negative and
    // would flip the upper 24 bits of the hash too.
    for (char c : key) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    // Only the low byte is returned, so these steps fold the high bits down into it. Changing any
    // constant here changes the version 5 bytes of every entry, and with them the md5 of each
    // table.
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return static_cast<uint8_t>(h);
}

PackResult PackContent(const fs::path& contentDir, int scrambleVersion, const PackLists& lists) {
    PackResult result;
    // Zero means unscrambled. Refusing 1, 2 and 6 upwards here is also what lets the loop below
    // use the result of CopyFrom without testing it, since CopyFrom gives nothing for a version it
    // does not know.
    if (scrambleVersion != 0 && (scrambleVersion < 3 || scrambleVersion > 5)) {
        result.Errors.push_back("scramble version must be 3, 4 or 5, not " + std::to_string(scrambleVersion));
        return result;
    }
    std::error_code ec;
    if (!fs::is_directory(contentDir, ec)) {
        result.Errors.push_back("not a content folder: " + contentDir.string());
        return result;
    }

    std::vector<std::string> relativePaths;
    for (std::string_view folder : kPackedFolders) {
        const fs::path dir = contentDir / folder;
        // A packed folder that is absent is skipped without an error, so a tree with only "Tables"
        // still packs.
        if (!fs::is_directory(dir, ec)) continue;
        for (fs::recursive_directory_iterator it(dir, ec), end; it != end && !ec; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            // The path is kept relative and with forward slashes on every platform, because both
            // the archive key and the table prefix test below are taken from it.
            relativePaths.push_back(fs::relative(it->path(), contentDir, ec).generic_string());
        }
        if (ec) result.Errors.push_back("cannot list " + dir.string() + ": " + ec.message());
    }
    // Directory iteration has no defined order. Sorting fixes the order of the table list and also
    // which of two clashing files is named first in the error.
    std::sort(relativePaths.begin(), relativePaths.end());

    std::map<std::string, std::string> pathOfKey;
    std::vector<platform::archive::ZipWriteEntry> entries;
    const std::string verTablesKey =
        app::XPath::GetUniqueNameByFullpath(std::string(app::XPath::JsonCfgPath) + std::string(app::XPath::TableVerJson));
    const std::string bundlesKey = app::XPath::GetUniqueNameByFullpath(std::string(app::XPath::JsonCfgPath) + "bundles.json");
    nlohmann::ordered_json verTables = nlohmann::ordered_json::object();
    verTables["time"] = lists.Time;
    verTables["tables"] = nlohmann::ordered_json::array();
    verTables["langxml"] = nlohmann::ordered_json::array();
    for (const std::string& relative : relativePaths) {
        const std::string key = app::XPath::GetUniqueNameByFullpath(relative);
        // The tree's own copies of the generated lists are left out before the clash test, since
        // addList writes these keys itself. With no package list given, the tree's "bundles.json"
        // is packed like any other file.
        if (key == verTablesKey || (key == bundlesKey && !lists.BundlesJson.empty())) continue;
        auto [it, inserted] = pathOfKey.emplace(key, relative);
        if (!inserted) {
            result.Errors.push_back("two files give the archive key " + key + ": " + it->second + " and " + relative);
            continue;
        }
        std::optional<std::vector<uint8_t>> bytes = app::FileHelper::GetBytesFromFile((contentDir / relative).string());
        if (!bytes) {
            result.Errors.push_back("cannot read " + relative);
            continue;
        }
        // A stored file that starts with "PK" and has a third byte is taken as scrambled, with
        // that byte as its version. This must be tested on the plain bytes, as scrambling adds the
        // same mark.
        if (bytes->size() > 2 && (*bytes)[0] == 'P' && (*bytes)[1] == 'K') {
            result.Errors.push_back(relative + " begins with \"PK\" and would be read as a scrambled file");
            continue;
        }
        if (IsTable(relative) && HasUnmarkedNonAscii(*bytes)) {
            result.Errors.push_back(relative +
                                    " holds non-ASCII bytes without a byte-order mark (save it as UTF-8 with BOM)");
            continue;
        }
        if (scrambleVersion != 0) {
            const uint8_t x = PackScrambleByte(key);
            bytes = app::FileHelper::CopyFrom(*bytes, scrambleVersion, [x] { return x; });
        }
        // The name in the list is the path without folder prefix and extension. The extension is
        // cut by length, so TableExtension must stay as long as the ".tab" that IsTable looks for.
        if (IsTable(relative) && relative.starts_with(app::XPath::TablesPath)) {
            std::string name = relative.substr(app::XPath::TablesPath.size());
            name.resize(name.size() - app::XPath::TableExtension.size());
            // The md5 is taken after scrambling, over the bytes as stored, and before the move
            // below empties them.
            verTables["tables"].push_back({{"path", name}, {"md5", app::XResource::CalcMD5CRC(*bytes)}});
        }
        entries.push_back({key, std::move(*bytes)});
    }
    // Adds a generated text as an entry, scrambled like the tree's files with the byte drawn from
    // its own key.
    auto addList = [&](const std::string& key, const std::string& text) {
        std::optional<std::vector<uint8_t>> bytes = std::vector<uint8_t>(text.begin(), text.end());
        if (scrambleVersion != 0) {
            const uint8_t x = PackScrambleByte(key);
            bytes = app::FileHelper::CopyFrom(*bytes, scrambleVersion, [x] { return x; });
        }
        if (bytes) entries.push_back({key, std::move(*bytes)});
    };
    // The version list can be written only now, as the loop above has been filling in its tables.
    addList(verTablesKey, verTables.dump(1) + "\n");
    if (!lists.BundlesJson.empty()) addList(bundlesKey, lists.BundlesJson);
    // Errors are gathered over the whole tree so that one run reports them all; a single one is
    // enough to give no archive.
    if (!result.Errors.empty()) return result;

    // The count includes the generated lists and has to be read before the entries are moved away.
    result.FileCount = entries.size();
    platform::archive::ZipWriteResult written = platform::archive::WriteZip(std::move(entries));
    if (!written.Ok) {
        result.Errors.push_back(written.Error);
        return result;
    }
    result.Archive = std::move(written.Bytes);
    result.Ok = true;
    return result;
}

}  // namespace contenttool
