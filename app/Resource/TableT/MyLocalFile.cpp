/*
 * Reads and writes named text files below one root folder. Lines can be gathered in memory with
 * AppendRecord and then appended to their file by WriteRecords, while WriteFile replaces a whole
 * file at once. The methods that touch the disk first pass the name through Check. Trouble comes
 * back as false, 0 or an empty text.
 */
#include "app/Resource/TableT/MyLocalFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "app/Debug/Dbg.h"
#include "app/Resource/XPath.h"
#include "app/Utility/FileHelper.h"
#include "app/Utility/TextCodec.h"

namespace app {
namespace fs = std::filesystem;

MyLocalFile& MyLocalFile::getInstance() {
    static MyLocalFile instance(XPath::RootPath());
    return instance;
}

// The path operator lets an absolute right-hand side replace the root, so callers run Check on the
// name before using the result.
std::string MyLocalFile::PathOf(std::string_view fileName) const { return (fs::path(_rootPath) / fileName).string(); }

bool MyLocalFile::Check(std::string_view fileName) const {
    std::string error;
    if (FileHelper::CheckStoreName(fileName, error)) return true;
    Dbg::LogError("MyLocalFile Error:" + error);
    return false;
}

// Only memory changes here. The name is not checked until WriteRecords.
void MyLocalFile::AppendRecord(std::string_view fileName, std::string_view value) {
    auto it = contents.find(fileName);
    if (it == contents.end()) it = contents.emplace(std::string(fileName), std::vector<std::string>{}).first;
    it->second.emplace_back(value);
}

size_t MyLocalFile::PendingCount(std::string_view fileName) const {
    auto it = contents.find(fileName);
    return it == contents.end() ? 0 : it->second.size();
}

bool MyLocalFile::WriteRecords(std::string_view fileName) {
    auto it = contents.find(fileName);
    // Nothing pending counts as success, and no file is created for it.
    if (it == contents.end() || it->second.empty()) return true;
    if (!Check(fileName)) return false;
    const std::string path = PathOf(fileName);
    std::error_code ec;
    // The error is not looked at, because a missing folder makes the open below fail and be
    // reported there.
    fs::create_directories(fs::path(path).parent_path(), ec);
    Dbg::Log("writeRecords to:" + path);
    std::string text;
    for (const std::string& line : it->second) {
        text += line;
        text += '\n';
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int err = fd < 0 ? errno : 0;
    size_t done = 0;
    // write may take fewer bytes than asked, so `done` marks where to go on, and an interrupted
    // call is repeated. A result of 0 becomes EIO, as otherwise the loop would not end.
    while (err == 0 && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // close can report a delayed write error; it counts only if no earlier error is held.
    if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
    if (err == ENOSPC || err == EDQUOT) {
        Dbg::Log("Disk full: " + path);
        return false;
    }
    if (err != 0) {
        Dbg::LogError("MyLocalFile Error:" + std::string(std::strerror(err)) + ": " + path);
        return false;
    }
    // Reached only on success. After a failure the records stay pending for a later call.
    it->second.clear();
    return true;
}

bool MyLocalFile::Remove(std::string_view fileName) {
    if (!Check(fileName)) return false;
    std::error_code ec;
    const std::string path = PathOf(fileName);
    if (!fs::is_regular_file(path, ec)) return false;
    return fs::remove(path, ec);
}

int32_t MyLocalFile::GetFileLength(std::string_view fileName) const {
    if (!Check(fileName)) return 0;
    std::error_code ec;
    const uintmax_t size = fs::file_size(PathOf(fileName), ec);
    if (ec) return 0;
    // Sizes are capped, so a 3 GB file reports 2147483647 and not a negative length.
    return size > static_cast<uintmax_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                               : static_cast<int32_t>(size);
}

std::string MyLocalFile::ReadTextFile(std::string_view fileName) const {
    if (!Check(fileName)) return "";
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = FileHelper::ReadAllBytes(PathOf(fileName), error);
    if (!bytes) return "";
    std::span<const uint8_t> text(*bytes);
    // Drops a UTF-8 byte order mark so that it does not become part of the first line.
    if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) text = text.subspan(3);
    return SanitizeUtf8(text);
}

bool MyLocalFile::WriteFile(std::string_view fileName, std::string_view content) {
    if (!Check(fileName)) return false;
    std::string error;
    const std::string path = PathOf(fileName);
    if (!FileHelper::ReplaceFile(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()), content.size()), error)) {
        Dbg::LogError("MyLocalFile Error:" + error);
        return false;
    }
    return true;
}

}  // namespace app
