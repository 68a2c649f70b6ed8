// The JSON records of the content update: the packaged request settings, the server's upgrade
// configuration and the version lists of packages and tables. A member missing from the text
// leaves its field empty or 0; a member of the wrong kind makes the whole text unreadable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct WebInitCfg {
    std::string entry_url;   // used on phones
    std::string entry_urld;  // used elsewhere, and for the channel "debug"
    std::string git_ver;
    std::string channel;
    int64_t ver_time = 0;
    std::string build_no;

    static std::optional<WebInitCfg> Read(std::string_view text, std::string& error);
    // The version-check address for the platform named (isMobile chooses the base address).
    std::string GetRequestUrl(bool isMobile, std::string_view platform) const;
    // The same for the running platform.
    std::string GetRequestUrl() const;
};

struct UpgradeConfig {
    struct TextCfg {
        std::string Root;
        std::string TablesVer;
        std::string BundlesVer;
    };
    struct BundleCfg {
        std::string Root;
    };
    std::string logUrl;
    std::optional<TextCfg> Text;
    std::optional<BundleCfg> Bundles;

    static std::optional<UpgradeConfig> Read(std::string_view text, std::string& error);
};

struct DownFileVersion {
    std::string path;
    std::string md5;
};

struct BundlesVersion {
    int64_t time = 0;
    std::vector<DownFileVersion> bundles;

    // The md5 of the first entry whose path is exactly path, else "".
    std::string GetVersion(std::string_view path) const;
    // None when the text is unreadable or has no "bundles" list.
    static std::optional<BundlesVersion> Read(std::string_view text, std::string& error);
};

struct TablesVersion {
    int32_t time = 0;
    std::vector<DownFileVersion> tables;
    std::vector<DownFileVersion> langxml;

    // Searches tables, then langxml.
    std::string GetVersion(std::string_view path) const;
    static std::optional<TablesVersion> Read(std::string_view text, std::string& error);
};

}  // namespace app
