/*
 * Reads, writes and deletes files below one root folder, checking each relative name before it
 * becomes a path. The operations that take a name go through PathOf, and a refused name ends them
 * before the target is touched. A download can instead stream to the path from TempPathFor and
 * then be handed to Adopt or Discard. The file system calls take an error code, so a failure comes
 * back as a result or a log line.
 */
#include "app/Resource/TableT/SandboxStorage.h"

#include <filesystem>
#include <system_error>

#include "app/Debug/Dbg.h"
#include "app/Resource/XPath.h"
#include "app/Utility/FileHelper.h"

namespace app {
namespace fs = std::filesystem;

SandboxStorage& SandboxStorage::getInstance() {
    static SandboxStorage instance(XPath::SandBoxPath());
    return instance;
}

// FullPath only joins strings, so the name check has to come first. The refusal is logged here
// under the caller's prefix, and callers need not log it again.
std::optional<std::string> SandboxStorage::PathOf(std::string_view fileName, std::string_view errorPrefix) const {
    std::string error;
    if (!FileHelper::CheckStoreName(fileName, error)) {
        Dbg::LogError(std::string(errorPrefix) + error);
        return std::nullopt;
    }
    return FullPath(fileName);
}

std::optional<SandboxStorage::Bytes> SandboxStorage::Read(std::string_view fileName) const {
    std::optional<std::string> path = PathOf(fileName, "SandboxStorage Read Error:");
    if (!path) return std::nullopt;
    std::error_code ec;
    if (!fs::exists(*path, ec)) return std::nullopt;
    std::string error;
    std::optional<Bytes> bytes = FileHelper::ReadAllBytes(*path, error);
    if (!bytes) Dbg::LogError("SandboxStorage Read Error:" + error);
    return bytes;
}

bool SandboxStorage::Write(std::string_view fileName, std::span<const uint8_t> bytes) const {
    std::optional<std::string> path = PathOf(fileName, "SandboxStorage Write Error:");
    if (!path) return false;
    std::error_code ec;
    // The error code is not looked at: a folder that could not be made shows up when ReplaceFile
    // fails.
    fs::create_directories(fs::path(*path).parent_path(), ec);
    std::string error;
    if (!FileHelper::ReplaceFile(*path, bytes, error)) {
        Dbg::LogError("SandboxStorage Write Error:" + error);
        return false;
    }
    Dbg::Log("write:" + *path);
    return true;
}

bool SandboxStorage::Write(std::string_view fileName, std::nullptr_t) const {
    std::optional<std::string> path = PathOf(fileName, "SandboxStorage Write Error:");
    if (!path) return false;
    std::error_code ec;
    // A missing file, or a name that belongs to a folder, counts as done and gives true, while
    // Remove gives false for both.
    if (!fs::is_regular_file(*path, ec)) return true;
    Dbg::Log("remove:" + *path);
    if (!fs::remove(*path, ec)) {
        Dbg::LogError("SandboxStorage Write Error:" + ec.message() + ": " + *path);
        return false;
    }
    return true;
}

std::optional<std::string> SandboxStorage::TempPathFor(std::string_view fileName) const {
    std::optional<std::string> path = PathOf(fileName, "SandboxStorage Write Error:");
    if (!path) return std::nullopt;
    std::error_code ec;
    fs::create_directories(fs::path(*path).parent_path(), ec);
    return FileHelper::TempPathFor(*path);
}

bool SandboxStorage::Adopt(std::string_view fileName, const std::string& tempPath) const {
    std::optional<std::string> path = PathOf(fileName, "SandboxStorage Write Error:");
    std::error_code ec;
    // When the name is refused, ec stays clear, so the test below has to look at both.
    if (path) fs::rename(tempPath, *path, ec);
    if (!path || ec) {
        if (path) Dbg::LogError("SandboxStorage Write Error:" + ec.message() + " (rename): " + *path);
        Discard(tempPath);
        return false;
    }
    Dbg::Log("write:" + *path);
    return true;
}

void SandboxStorage::Discard(const std::string& tempPath) {
    std::error_code ec;
    fs::remove(tempPath, ec);
}

bool SandboxStorage::Contains(std::string_view fileName) const {
    std::optional<std::string> path = PathOf(fileName, "SandboxStorage Error:");
    if (!path) return false;
    std::error_code ec;
    return fs::is_regular_file(*path, ec);
}

bool SandboxStorage::Remove(std::string_view fileName) const {
    std::optional<std::string> path = PathOf(fileName, "SandboxStorage Error:");
    if (!path) return false;
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) return false;
    return fs::remove(*path, ec);
}

void SandboxStorage::Clear() const {
    std::error_code ec;
    // The entries are gathered before anything is deleted, because the standard leaves open
    // whether a running directory iterator still sees entries removed meanwhile.
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(_rootPath, ec), end; !ec && it != end; it.increment(ec)) doomed.push_back(it->path());
    for (const fs::path& p : doomed) {
        // Each entry has its own error code, so one that cannot be deleted does not stop the rest.
        std::error_code removeError;
        fs::remove_all(p, removeError);
    }
}

}  // namespace app
