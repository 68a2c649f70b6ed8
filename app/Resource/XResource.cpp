// The text archive caches and the reads served from them.
#include "app/Resource/XResource.h"

#include <openssl/evp.h>

#include <filesystem>

#include "app/Debug/Dbg.h"
#include "app/Game/XPlatform.h"
#include "app/Resource/XPath.h"
#include "app/Utility/FileHelper.h"
#include "platform/archive/ZipReader.h"

namespace app {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Reads the archive file at `path` into `cache`; false when the file is missing or no archive.
bool ReadArchiveFile(const std::string& path, XResource::TextCache& cache, std::optional<XResource::Bytes>* kept) {
    std::optional<XResource::Bytes> bytes = FileHelper::GetBytesFromFile(path);
    if (!bytes) {
        Dbg::LogError("Read TableZip File Error:" + path);
        return false;
    }
    const bool ok = XResource::ReadArchiveInto(*bytes, cache, path);
    if (ok) Dbg::Log("zip file sandboxpath: " + path);
    if (kept != nullptr) *kept = std::move(bytes);
    return ok;
}

}  // namespace

FixPath XResource::TryGetFixPathWithoutUpgrade(std::string_view name, const std::string& defUrl) {
    Dbg::LogWarning("[hotfixcheck]load resource " + std::string(name) + " before check upd not exist!");
    return FixPath{defUrl, ""};
}

bool XResource::ReadArchiveInto(std::span<const uint8_t> bytes, TextCache& cache, std::string_view path) {
    platform::archive::ZipReadResult read = platform::archive::ReadZip(bytes);
    if (!read.Ok) {
        Dbg::LogError("Read TableZip File Error:" + std::string(path) + " " + read.Error);
        return false;
    }
    for (const std::string& error : read.EntryErrors) {
        Dbg::LogError("Read TableZip Entry Error:" + std::string(path) + " " + error);
    }
    for (platform::archive::ZipEntry& entry : read.Entries) cache[std::move(entry.Name)] = std::move(entry.Data);
    return true;
}

void XResource::CacheTableZipFromFiles() {
    if (XPlatform::isWindowsDebug) return;
    const std::string shipped = XPath::GetAbPath(XPath::TextZipName);
    std::optional<Bytes> shippedBytes;
    ReadArchiveFile(shipped, ZipTextCachePkg, &shippedBytes);

    const FixPath fix = TryGetFixPath ? TryGetFixPath(XPath::TextZipName, shipped)
                                      : TryGetFixPathWithoutUpgrade(XPath::TextZipName, shipped);
    if (fix.Path == shipped) {
        if (shippedBytes) {
            if (ReadArchiveInto(*shippedBytes, ZipTextCache, shipped)) Dbg::Log("zip file sandboxpath: " + shipped);
        } else {
            ReadArchiveFile(shipped, ZipTextCache, nullptr);
        }
        return;
    }
    // A downloaded archive is used only when it is the one the package list names; otherwise the
    // effective content is the shipped archive.
    auto useShipped = [&] {
        if (shippedBytes && ReadArchiveInto(*shippedBytes, ZipTextCache, shipped)) {
            Dbg::Log("zip file sandboxpath: " + shipped);
        }
    };
    std::optional<Bytes> downloaded = FileHelper::GetBytesFromFile(fix.Path);
    if (!downloaded) {
        Dbg::LogError("Read TableZip File Error:" + fix.Path);
        useShipped();
        return;
    }
    const std::string digest = CalcMD5CRC(*downloaded);
    if (!EqualsIgnoringCase(digest, fix.Md5)) {
        Dbg::LogError("TableZip md5 mismatch, path:" + fix.Path + " expected:" + fix.Md5 + " actual:" + digest);
        useShipped();
        return;
    }
    if (ReadArchiveInto(*downloaded, ZipTextCache, fix.Path)) {
        Dbg::Log("zip file sandboxpath: " + fix.Path);
    } else {
        useShipped();
    }
}

std::string XResource::LoadTableText(std::string_view path) {
    if (XPlatform::isWindowsDebug) return FileHelper::GetTableTextFromFile(XPath::RootPath() + std::string(path));
    const std::string key = XPath::GetUniqueNameByFullpath(path);
    auto it = ZipTextCache.find(key);
    if (it != ZipTextCache.end()) return FileHelper::DecodeText(it->second);
    Dbg::LogError("读取配置表缓存失败:" + std::string(path) + " filename:" + key);
    return "";
}

std::string XResource::LoadUTF8From(const TextCache& cache, std::string_view path, bool fromBuild) {
    if (fromBuild || XPlatform::isWindowsDebug) {
        std::string full(path);
        if (!StartsWith(full, XPath::RootPath())) full = XPath::RootPath() + full;
        std::optional<Bytes> bytes = FileHelper::GetBytesFromFile(full);
        return bytes ? FileHelper::DecodeUTF8CopyTo(*bytes) : "";
    }
    const std::string key = XPath::GetUniqueNameByFullpath(path);
    Dbg::Log("Load from Zip:" + std::string(path) + " filename:" + key);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Dbg::LogError("读取文件失败, 要UTF8编码:" + std::string(path) + " filename:" + key);
        return "";
    }
    return FileHelper::DecodeUTF8CopyTo(it->second);
}

std::string XResource::LoadUTF8Txt(std::string_view path, bool fromBuild) {
    return LoadUTF8From(ZipTextCache, path, fromBuild);
}

std::string XResource::LoadUTF8TxtPkg(std::string_view path, bool fromBuild) {
    return LoadUTF8From(ZipTextCachePkg, path, fromBuild);
}

bool XResource::CheckTSExists(std::string_view fullPath) {
    if (XPlatform::isWindowsDebug) {
        std::error_code ec;
        return std::filesystem::is_regular_file(std::filesystem::path(std::string(fullPath)), ec);
    }
    return ZipTextCache.find(XPath::GetUniqueNameByFullpath(fullPath)) != ZipTextCache.end();
}

std::optional<XResource::Bytes> XResource::GetFileInZip(std::unique_ptr<platform::archive::ZipArchive> zip,
                                                        std::string_view resourcePath) {
    if (!zip) {
        Dbg::LogError("GetFileInZip error zip is null");
        return std::nullopt;
    }
    const std::string key = XPath::GetUniqueNameByFullpath(resourcePath);
    if (!zip->Find(key)) {
        Dbg::LogError("GetFileInZip Error zipEntity is null, fileName:" + key);
        return std::nullopt;
    }
    std::string error;
    std::optional<Bytes> bytes = zip->Read(key, error);
    if (!bytes) Dbg::LogError("GetFileInZip Error " + key + ": " + error);
    return bytes;
}

std::string XResource::GetTextFromZip(std::unique_ptr<platform::archive::ZipArchive> zip,
                                      std::string_view resourcePath) {
    std::optional<Bytes> bytes = GetFileInZip(std::move(zip), resourcePath);
    if (!bytes) {
        Dbg::LogError("Get Text From Zip Error, path:" + std::string(resourcePath));
        return "";
    }
    return FileHelper::DecodeText(*bytes);
}

std::string XResource::CalcMD5CRC(std::string_view text) {
    return CalcMD5CRC(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string XResource::CalcMD5CRC(std::span<const uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return "";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

}  // namespace app
