/*
 * Turns keys into files under the storage folder and reads, replaces or deletes them. Each keyed
 * operation first passes through PathOf, which refuses a bad key before the disk is touched; the
 * header's templates serialize the value and then use Store and Load for the bytes. Failures come
 * back as false or none instead of exceptions. The two clearing methods work on the folder's
 * entries and not on keys.
 */
#include "app/Resource/LocalStorage.h"

#include <filesystem>
#include <system_error>

#include "app/Debug/Dbg.h"
#include "app/Resource/XPath.h"
#include "app/Utility/FileHelper.h"

namespace app {
namespace {
namespace fs = std::filesystem;

// Marks the names of temporary files, which ClearByKey must leave alone.
bool IsTempName(const std::string& name) { return name.find(FileHelper::TempMarker) != std::string::npos; }
}  // namespace

const std::string& LocalStorage::storagePath() {
    // The roots are fixed at their first use; the folder is made once per root.
    static std::string created;
    // Comparing with the current root makes the folder again should the root change. The path is
    // remembered even after a failure, so creation is tried once per root.
    const std::string& path = XPath::StoragePath();
    if (created != path) {
        std::error_code ec;
        fs::create_directories(path, ec);
        created = path;
    }
    return path;
}

std::optional<std::string> LocalStorage::PathOf(std::string_view key, std::string_view errorPrefix) {
    std::string error;
    if (!FileHelper::CheckStoreName(key, error)) {
        Dbg::LogError(std::string(errorPrefix) + error);
        return std::nullopt;
    }
    return storagePath() + "/" + std::string(key);
}

void LocalStorage::LogReadError(std::string_view text) { Dbg::LogError("LocalStorage Read Error:" + std::string(text)); }

void LocalStorage::LogWriteError(std::string_view text) {
    Dbg::LogError("LocalStorage Write Error:" + std::string(text));
}

bool LocalStorage::WriteObj(std::string_view key, std::nullptr_t) {
    std::optional<std::string> path = PathOf(key, "LocalStorage Write Error:");
    if (!path) return false;
    std::error_code ec;
    // A file that is not there is already deleted, so this succeeds; Remove returns false in that
    // case.
    if (fs::is_regular_file(*path, ec) && !fs::remove(*path, ec)) {
        LogWriteError(ec.message() + ": " + *path);
        return false;
    }
    return true;
}

bool LocalStorage::Store(std::string_view key, std::span<const uint8_t> bytes) {
    std::optional<std::string> path = PathOf(key, "LocalStorage Write Error:");
    if (!path) return false;
    std::string error;
    if (!FileHelper::ReplaceFile(*path, bytes, error)) {
        LogWriteError(error);
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> LocalStorage::Load(std::string_view key) {
    std::optional<std::string> path = PathOf(key, "LocalStorage Read Error:");
    if (!path) return std::nullopt;
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = FileHelper::ReadAllBytes(*path, error);
    if (!bytes) LogReadError(error);
    return bytes;
}

std::optional<std::string> LocalStorage::Read(std::string_view key) { return Read(key, std::in_place_type<std::string>); }

bool LocalStorage::Contains(std::string_view key) {
    std::optional<std::string> path = PathOf(key, "LocalStorage Error:");
    if (!path) return false;
    std::error_code ec;
    return fs::is_regular_file(*path, ec);
}

bool LocalStorage::Remove(std::string_view key) {
    std::optional<std::string> path = PathOf(key, "LocalStorage Error:");
    if (!path) return false;
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) return false;
    return fs::remove(*path, ec);
}

void LocalStorage::Clear() {
    std::error_code ec;
    std::vector<fs::path> doomed;
    // The entries are collected first and deleted afterwards, because deleting during the walk
    // leaves it unspecified what the iterator still visits.
    for (fs::directory_iterator it(storagePath(), ec), end; !ec && it != end; it.increment(ec)) {
        doomed.push_back(it->path());
    }
    for (const fs::path& p : doomed) {
        // Each entry has its own error code, so one that cannot be deleted does not stop the rest.
        std::error_code removeError;
        fs::remove_all(p, removeError);
    }
}

void LocalStorage::ClearByKey(std::string_view key) {
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(storagePath(), ec), end; !ec && it != end; it.increment(ec)) {
        // Names, not paths: the storage folder's own path may hold the text too.
        const std::string name = it->path().filename().string();
        // The key may stand anywhere in the name: "user" takes "user1" and "old_user", and a
        // matching folder goes with its contents. Only top-level names are compared, so a key with
        // "/" matches nothing.
        if (!IsTempName(name) && name.find(key) != std::string::npos) doomed.push_back(it->path());
    }
    for (const fs::path& p : doomed) {
        std::error_code removeError;
        fs::remove_all(p, removeError);
    }
}

}  // namespace app
