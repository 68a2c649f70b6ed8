// The text archive "textzip" as the application reads it: the shipped and the effective copy held
// in memory by entry name, and every text read of tables, settings and scripts served from there
// (or from loose files below XPath::RootPath in desktop debug mode).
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

#include "platform/archive/ZipArchive.h"

namespace app {

// Where a package file is to be read from, as the content updater answers it. Md5 is the digest
// the downloaded package list gives the file when Path is a downloaded copy.
struct FixPath {
    std::string Path;
    std::string Md5;
};
using FixPathProvider = std::function<FixPath(std::string_view name, const std::string& defUrl)>;

class XResource {
public:
    using Bytes = std::vector<uint8_t>;
    // Archive entry name to the entry's stored bytes (uncompressed, still scrambled where stored so).
    using TextCache = std::map<std::string, Bytes, std::less<>>;

    // The effective text content: the shipped archive with the downloaded archive's entries over it.
    static inline TextCache ZipTextCache;
    // The archive exactly as shipped in the package folder.
    static inline TextCache ZipTextCachePkg;

    // The content updater's choice of copy; until it knows an upgrade configuration it answers
    // with the default path (the stand-in below).
    static inline FixPathProvider TryGetFixPath;
    static FixPath TryGetFixPathWithoutUpgrade(std::string_view name, const std::string& defUrl);

    // Fills both caches from the package folder's archive (and the downloaded copy when the
    // updater names one whose md5 matches). Does nothing in desktop debug mode.
    static void CacheTableZipFromFiles();
    // Copies every readable entry of the archive bytes into `cache`, replacing entries of the same
    // name and keeping the others. False (cache unchanged) when the bytes are refused as an archive.
    static bool ReadArchiveInto(std::span<const uint8_t> bytes, TextCache& cache, std::string_view path);

    static std::string LoadTableText(std::string_view path);
    static std::string LoadUTF8Txt(std::string_view path, bool fromBuild = false);
    static std::string LoadUTF8TxtPkg(std::string_view path, bool fromBuild = false);
    static bool CheckTSExists(std::string_view fullPath);

    // The bytes of the entry named by the archive key of resourcePath, or nullopt; the archive
    // is closed afterwards.
    static std::optional<Bytes> GetFileInZip(std::unique_ptr<platform::archive::ZipArchive> zip,
                                             std::string_view resourcePath);
    static std::string GetTextFromZip(std::unique_ptr<platform::archive::ZipArchive> zip,
                                      std::string_view resourcePath);

    // MD5 of the bytes as 32 lower-case hex digits.
    static std::string CalcMD5CRC(std::span<const uint8_t> bytes);
    static std::string CalcMD5CRC(std::string_view text);

private:
    static std::string LoadUTF8From(const TextCache& cache, std::string_view path, bool fromBuild);
};

}  // namespace app
