// Raw byte files by relative path in the persistent data folder: downloaded asset packages, the
// package and table version lists, downloaded tables. Names come from downloaded version lists,
// so a name that would leave the folder is refused. Writes replace a file atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class SandboxStorage {
public:
    using Bytes = std::vector<uint8_t>;

    // The single store over XPath::SandBoxPath, made on first use.
    static SandboxStorage& getInstance();
    explicit SandboxStorage(std::string rootPath) : _rootPath(std::move(rootPath)) {}

    std::string FullPath(std::string_view fileName) const { return _rootPath + "/" + std::string(fileName); }
    // The file's bytes; none without a log line when it does not exist, none with the error line
    // "SandboxStorage Read Error:" and the reason when it cannot be read.
    std::optional<Bytes> Read(std::string_view fileName) const;
    // Creates missing folders and replaces the file ("write:" + the path is logged). False, with
    // an error line, on any failure; the old file stays.
    bool Write(std::string_view fileName, std::span<const uint8_t> bytes) const;
    // Deletes the file when it exists ("remove:" + the path is logged).
    bool Write(std::string_view fileName, std::nullptr_t) const;
    bool Write(std::string_view fileName, const Bytes& bytes) const {
        return Write(fileName, std::span<const uint8_t>(bytes));
    }
    bool Write(std::string_view fileName, const std::optional<Bytes>& bytes) const {
        return bytes ? Write(fileName, std::span<const uint8_t>(*bytes)) : Write(fileName, nullptr);
    }
    // For a download that streams to the disk: the temporary path beside the file (its folders
    // made), or none when the name is refused (logged).
    std::optional<std::string> TempPathFor(std::string_view fileName) const;
    // Renames a finished temporary file over the file ("write:" + the path is logged). False, with
    // an error line, on failure; the temporary file is then removed and the old file stays.
    bool Adopt(std::string_view fileName, const std::string& tempPath) const;
    // Removes a temporary file that is not wanted.
    static void Discard(const std::string& tempPath);
    bool Contains(std::string_view fileName) const;
    // Deletes the file; whether it existed.
    bool Remove(std::string_view fileName) const;
    // Deletes every file and sub-folder of the persistent data folder, the local storage included.
    void Clear() const;

private:
    std::optional<std::string> PathOf(std::string_view fileName, std::string_view errorPrefix) const;

    std::string _rootPath;
};

}  // namespace app
