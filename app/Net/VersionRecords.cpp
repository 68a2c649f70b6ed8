/*
 * Turns JSON text into the update records, looks up md5 values in them and builds the
 * version-check address. Each Read passes its text through ParseObject, then fills a local record
 * through a Reader, which remembers the first failure. One Ok test after the members decides
 * whether the record is returned or dropped, so a half-filled record never reaches the caller.
 */
#include "app/Net/VersionRecords.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <limits>

#include "app/Game/XPlatform.h"

namespace app {
namespace {

using Json = nlohmann::json;

// Reading stops at the first member of the wrong kind; the message names it.
struct Reader {
    // Empty means no failure so far. Later calls on the Reader still run after a failure; the
    // record is dropped at the Ok test.
    std::string Error;

    bool Ok() const { return Error.empty(); }

    // A null counts as missing, so out keeps its default without an error.
    void String(const Json& object, const char* name, std::string& out) {
        auto it = object.find(name);
        if (it == object.end() || it->is_null()) return;
        if (!it->is_string()) return Fail(name, "a string");
        out = it->get<std::string>();
    }
    // Only numbers written as integers pass: 5 is read, 5.0 is refused.
    template <typename Int>
    void Integer(const Json& object, const char* name, Int& out) {
        auto it = object.find(name);
        if (it == object.end() || it->is_null()) return;
        if (!it->is_number_integer()) return Fail(name, "an integer");
        // Unsigned values are compared as unsigned, because 18446744073709551615 read as int64_t
        // would turn into -1 and slip through. For an int32_t field 2147483647 passes and
        // 2147483648 fails.
        if (it->is_number_unsigned() ? it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<Int>::max())
                                     : (it->get<int64_t>() < std::numeric_limits<Int>::min() ||
                                        it->get<int64_t>() > std::numeric_limits<Int>::max())) {
            return Fail(name, "an integer in range");
        }
        out = it->get<Int>();
    }
    // Null stands for both a missing member and one of the wrong kind; only the latter sets Error.
    // The pointer leads into the parsed JSON and is valid only while that lives.
    const Json* Object(const Json& object, const char* name) {
        auto it = object.find(name);
        if (it == object.end() || it->is_null()) return nullptr;
        if (!it->is_object()) {
            Fail(name, "an object");
            return nullptr;
        }
        return &*it;
    }
    // Whether the list was there.
    bool Files(const Json& object, const char* name, std::vector<DownFileVersion>& out) {
        auto it = object.find(name);
        if (it == object.end() || it->is_null()) return false;
        if (!it->is_array()) {
            Fail(name, "a list");
            return false;
        }
        for (const Json& item : *it) {
            if (!item.is_object()) {
                Fail(name, "a list of objects");
                return false;
            }
            DownFileVersion file;
            String(item, "path", file.path);
            String(item, "md5", file.md5);
            // Tested for each entry, so the first bad path or md5 ends the list and is the member
            // named in the message.
            if (!Ok()) return false;
            out.push_back(std::move(file));
        }
        return true;
    }
    void Fail(const char* name, const char* kind) {
        // Keeps the first failure, for example: member "time" is not an integer.
        if (Error.empty()) Error = fmt::format("member \"{}\" is not {}", name, kind);
    }
};

// Writes error only on failure. Bad syntax gives a discarded value instead of an exception, and a
// valid text such as "[]" is refused for not being an object.
std::optional<Json> ParseObject(std::string_view text, std::string& error) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "the text is not JSON";
        return std::nullopt;
    }
    if (!json.is_object()) {
        error = "the text is not a JSON object";
        return std::nullopt;
    }
    return json;
}

// found is set but never cleared, so the caller must start it at false. It tells an entry with an
// empty md5 from no entry at all.
std::string FirstMd5(const std::vector<DownFileVersion>& files, std::string_view path, bool& found) {
    for (const DownFileVersion& file : files) {
        if (file.path == path) {
            found = true;
            return file.md5;
        }
    }
    return {};
}

// The settings are shipped with the game, yet a value that holds '&' or '#' would still change
// what the server is asked, so each one is sent percent-encoded.
std::string QueryValue(std::string_view value) {
    std::string out;
    for (const char c : value) {
        // A plain char may be negative for bytes above 127; as unsigned, the two UTF-8 bytes of
        // "é" become %C3%A9. A space becomes %20 and '&' becomes %26.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(c);
        } else {
            out += fmt::format("%{:02X}", u);
        }
    }
    return out;
}

}  // namespace

std::optional<WebInitCfg> WebInitCfg::Read(std::string_view text, std::string& error) {
    std::optional<Json> json = ParseObject(text, error);
    if (!json) return std::nullopt;
    Reader r;
    WebInitCfg cfg;
    r.String(*json, "entry_url", cfg.entry_url);
    r.String(*json, "entry_urld", cfg.entry_urld);
    r.String(*json, "git_ver", cfg.git_ver);
    r.String(*json, "channel", cfg.channel);
    r.Integer(*json, "ver_time", cfg.ver_time);
    r.String(*json, "build_no", cfg.build_no);
    if (!r.Ok()) {
        error = r.Error;
        return std::nullopt;
    }
    return cfg;
}

std::string WebInitCfg::GetRequestUrl(bool isMobile, std::string_view platform) const {
    // The phone address needs both conditions: a phone on the channel "debug" still gets
    // entry_urld. The base goes in unencoded, since it is an address itself; with git_ver "1 a"
    // the query begins ?ver=1%20a.
    const std::string& base = isMobile && channel != "debug" ? entry_url : entry_urld;
    return fmt::format("{0}?ver={1}&channel={2}&time={3}&build_no={4}&platform={5}", base, QueryValue(git_ver),
                       QueryValue(channel), ver_time, QueryValue(build_no), QueryValue(platform));
}

std::string WebInitCfg::GetRequestUrl() const { return GetRequestUrl(XPlatform::isMobile(), XPlatform::GetPlatform()); }

std::optional<UpgradeConfig> UpgradeConfig::Read(std::string_view text, std::string& error) {
    std::optional<Json> json = ParseObject(text, error);
    if (!json) return std::nullopt;
    Reader r;
    UpgradeConfig cfg;
    r.String(*json, "logUrl", cfg.logUrl);
    // An absent section leaves its optional empty, whereas a present one with missing members
    // holds empty strings. A section of the wrong kind also skips this block but fails the Ok test
    // below.
    if (const Json* t = r.Object(*json, "Text")) {
        TextCfg textCfg;
        r.String(*t, "Root", textCfg.Root);
        r.String(*t, "TablesVer", textCfg.TablesVer);
        r.String(*t, "BundlesVer", textCfg.BundlesVer);
        cfg.Text = std::move(textCfg);
    }
    if (const Json* b = r.Object(*json, "Bundles")) {
        BundleCfg bundleCfg;
        r.String(*b, "Root", bundleCfg.Root);
        cfg.Bundles = std::move(bundleCfg);
    }
    if (!r.Ok()) {
        error = r.Error;
        return std::nullopt;
    }
    return cfg;
}

std::string BundlesVersion::GetVersion(std::string_view path) const {
    bool found = false;
    return FirstMd5(bundles, path, found);
}

std::optional<BundlesVersion> BundlesVersion::Read(std::string_view text, std::string& error) {
    std::optional<Json> json = ParseObject(text, error);
    if (!json) return std::nullopt;
    Reader r;
    BundlesVersion list;
    r.Integer(*json, "time", list.time);
    const bool hasList = r.Files(*json, "bundles", list.bundles);
    // Tested before hasList, because Files also returns false for a list of the wrong kind and
    // that error is the more exact one. An empty list counts as present.
    if (!r.Ok()) {
        error = r.Error;
        return std::nullopt;
    }
    if (!hasList) {
        error = "the text has no \"bundles\" list";
        return std::nullopt;
    }
    return list;
}

std::string TablesVersion::GetVersion(std::string_view path) const {
    bool found = false;
    std::string md5 = FirstMd5(tables, path, found);
    // langxml is searched only when no entry in tables matches; a tables entry with an empty md5
    // still ends the search.
    return found ? md5 : FirstMd5(langxml, path, found);
}

std::optional<TablesVersion> TablesVersion::Read(std::string_view text, std::string& error) {
    std::optional<Json> json = ParseObject(text, error);
    if (!json) return std::nullopt;
    Reader r;
    TablesVersion list;
    // The field is 32 bits wide here, unlike in BundlesVersion, so a time above 2147483647 makes
    // the whole read fail. Either list may be missing.
    r.Integer(*json, "time", list.time);
    r.Files(*json, "tables", list.tables);
    r.Files(*json, "langxml", list.langxml);
    if (!r.Ok()) {
        error = r.Error;
        return std::nullopt;
    }
    return list;
}

}  // namespace app
