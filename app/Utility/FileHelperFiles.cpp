// The plain file utilities of the device stores: whole-file reads, file lists, the atomic replace
// and the rule that keeps store names inside their folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/Utility/FileHelper.h"
#include "app/Debug/Dbg.h"
#include "app/Utility/TextCodec.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Reads whole files, lists folders, opens text streams and replaces files for the device stores,
// using POSIX calls where partial transfers and error codes matter. ReadAllBytes feeds both
// GetTextUTF8 and OpenReader; the first turns a failure into an empty string, the second logs it.
// ReplaceFile writes to the name from TempPathFor and renames it over the target as its last step.
// CheckStoreName refuses the backslash that marks such temporary names, which keeps the two sets
// of names apart.
std::string ErrnoText(int err) {
    if (err == ENOSPC || err == EDQUOT) return "Disk full";
    return std::strerror(err);
}

// Owns one file descriptor and closes it on every return path. It cannot be copied, because two
// owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the failure a deferred write may only show here.
    int Close() {
        const int r = ::close(fd_);
        // Cleared even when close fails, so that the destructor does not close a number the system
        // may already have given to another file.
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

}  // namespace

std::optional<FileHelper::Bytes> FileHelper::ReadAllBytes(const std::string& path, std::string& error) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = ErrnoText(errno) + ": " + path;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = ErrnoText(errno) + ": " + path;
        return std::nullopt;
    }
    // Opening a folder for reading succeeds on POSIX systems, so anything but a regular file is
    // turned away here.
    if (!S_ISREG(st.st_mode)) {
        error = "not a file: " + path;
        return std::nullopt;
    }
    // A file of exactly 2147483647 bytes is still read; one byte more is refused before any memory
    // is reserved.
    if (st.st_size > std::numeric_limits<int32_t>::max()) {
        error = "Reading more than 2GB with this call is not supported";
        return std::nullopt;
    }
    Bytes data(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // read may deliver less than asked, so the loop goes on from done until the size seen by fstat
    // is reached. Bytes appended after that are not read, while a file that shrank meanwhile ends
    // in the error for n == 0.
    while (done < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText(errno) + ": " + path;
            return std::nullopt;
        }
        if (n == 0) {
            error = "Unexpected end of stream";
            return std::nullopt;
        }
        done += static_cast<size_t>(n);
    }
    return data;
}

std::vector<std::string> FileHelper::GetFileList(const std::string& directory, std::string_view extension) {
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) return files;
    std::vector<fs::path> folders{fs::path(directory)};
    // The list grows while it is walked, so it is indexed; an iterator would not survive the
    // insert below. If the root holds a and b, and a holds c, the list goes from root to root, a,
    // b and then root, a, c, b.
    for (size_t i = 0; i < folders.size(); ++i) {
        std::vector<fs::path> own;
        std::vector<fs::path> below;
        // A folder that cannot be opened or read further ends only its own loop; what was
        // collected from it stays, and the walk continues with the next folder.
        for (fs::directory_iterator it(folders[i], ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kindError;
            if (it->is_directory(kindError)) {
                below.push_back(it->path());
            } else if (it->is_regular_file(kindError)) {
                const std::string name = it->path().filename().string();
                // The match is a literal, case-sensitive suffix: ".txt" does not find "A.TXT", and
                // an empty extension accepts every regular file.
                if (name.size() >= extension.size() && name.ends_with(extension)) own.push_back(it->path());
            }
        }
        ec.clear();
        std::sort(own.begin(), own.end());
        std::sort(below.begin(), below.end());
        for (const fs::path& p : own) files.push_back(p.string());
        // Sub-folders are walked after every file of this folder, in name order.
        folders.insert(folders.begin() + static_cast<std::ptrdiff_t>(i) + 1, below.begin(), below.end());
    }
    return files;
}

std::string FileHelper::GetTextUTF8(const std::string& path) {
    std::string error;
    std::optional<Bytes> bytes = ReadAllBytes(path, error);
    if (!bytes) return "";
    return SanitizeUtf8(*bytes);
}

// Loads and converts the whole file first, so the returned stream reads from memory and later
// changes to the file do not reach it.
std::unique_ptr<std::istream> FileHelper::OpenReader(const std::string& path, std::string_view encoding) {
    std::string error;
    std::optional<Bytes> bytes = ReadAllBytes(path, error);
    if (!bytes) {
        Dbg::LogError("OpenTextReaderError : " + error);
        return nullptr;
    }
    std::string name(encoding.empty() ? std::string_view("UTF-8") : encoding);
    std::string upper = name;
    // The upper-case copy serves only the comparisons; the converter gets the name as the caller
    // wrote it. The cast to unsigned char is needed because toupper is undefined for other
    // negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string text;
    if (upper == "UTF-8" || upper == "UTF8") {
        std::span<const uint8_t> view(*bytes);
        if (view.size() >= 3 && view[0] == 0xEF && view[1] == 0xBB && view[2] == 0xBF) view = view.subspan(3);
        text = SanitizeUtf8(view);
    } else {
        const size_t unit = upper.starts_with("UTF-16") || upper.starts_with("UCS-2") ? 2 : 1;
        std::optional<std::string> converted = ConvertToUtf8(*bytes, name.c_str(), unit, error);
        if (!converted) {
            Dbg::LogError("OpenTextReaderError : " + error);
            return nullptr;
        }
        text = std::move(*converted);
        // Removed after conversion, because a mark in any source encoding has become these three
        // bytes by then.
        if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    }
    return std::make_unique<std::istringstream>(std::move(text));
}

std::unique_ptr<std::ostream> FileHelper::OpenWriter(const std::string& path, FileMode mode) {
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    auto fail = [&](const std::string& why) -> std::unique_ptr<std::ostream> {
        Dbg::LogError("OpenTextWriterError : " + why + ": " + path);
        return nullptr;
    };
    std::ios::openmode how = std::ios::binary | std::ios::out;
    switch (mode) {
        case FileMode::CreateNew:
            if (exists) return fail("the file already exists");
            how |= std::ios::trunc;
            break;
        case FileMode::Create: how |= std::ios::trunc; break;
        case FileMode::Open:
            if (!exists) return fail("the file does not exist");
            // Adding in to out opens an existing file without emptying it; out alone would
            // truncate.
            how |= std::ios::in;
            break;
        case FileMode::OpenOrCreate:
            // in together with out fails on a missing file, so a missing one is created through
            // trunc instead.
            how |= exists ? std::ios::in : std::ios::trunc;
            break;
        case FileMode::Truncate:
            if (!exists) return fail("the file does not exist");
            how |= std::ios::trunc;
            break;
        case FileMode::Append: how |= std::ios::app; break;
        default: return fail("unknown file mode");
    }
    // Reset so that a stale value from an earlier call is not reported as the reason; if the open
    // sets none, the text is "cannot open".
    errno = 0;
    auto stream = std::make_unique<std::ofstream>(path, how);
    if (!stream->is_open()) return fail(errno != 0 ? std::strerror(errno) : "cannot open");
    return stream;
}

std::string FileHelper::TempPathFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name = std::string_view(path).substr(start);
    // The name's start keeps the file recognisable; a digest of the whole name keeps two long
    // names that share that start apart.
    uint64_t hash = 1469598103934665603ull;
    // Unsigned 64-bit arithmetic wraps on overflow, which is well defined, so a given name yields
    // the same digest each time.
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    static const char digits[] = "0123456789abcdef";
    std::string tag(TempMarker);
    for (int shift = 60; shift >= 0; shift -= 4) tag += digits[(hash >> shift) & 0xF];
    tag += "writing";
    // The tag takes 1 + 16 + 7 = 24 bytes, which leaves at most 231 for the name. The cut then
    // moves back to the start of a UTF-8 character: if one fills bytes 230 to 232, byte 231 is a
    // continuation byte and keep drops to 230.
    size_t keep = std::min(name.size(), MaxSegmentBytes - tag.size());
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return path.substr(0, start) + std::string(name.substr(0, keep)) + tag;
}

// The order is what protects the old file: write everything, flush, close, and only then rename.
// Until the rename succeeds, path itself is not touched.
bool FileHelper::ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const std::string temp = TempPathFor(path);
    // The error code is passed in by value, so the unlink cannot change the reason reported.
    auto fail = [&](int err, std::string_view what) {
        error = ErrnoText(err) + " (" + std::string(what) + "): " + path;
        ::unlink(temp.c_str());
        return false;
    };
    // Truncation clears a leftover of an earlier interrupted run, since the same path maps to the
    // same temporary name. The replaced file takes on this new file's permissions, not those of
    // the old one.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        error = ErrnoText(errno) + " (create): " + path;
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno, "write");
        }
        // Treated as an I/O error, because retrying a write that makes no progress could loop
        // forever.
        if (n == 0) return fail(EIO, "write");
        done += static_cast<size_t>(n);
    }
    // Without the flush, a crash after the rename could leave the new name on data that had not
    // reached the disk.
    if (::fsync(fd.get()) != 0) return fail(errno, "flush");
    if (fd.Close() != 0) return fail(errno, "close");
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno, "rename");
    return true;
}

bool FileHelper::CheckStoreName(std::string_view name, std::string& error) {
    auto refuse = [&](std::string_view why) {
        std::string shown;
        // A NUL is spelled out as \0 so that it cannot cut the message short.
        for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        error = "refused name \"" + shown + "\": " + std::string(why);
        return false;
    };
    if (name.empty()) return refuse("empty");
    if (name.find('\0') != std::string_view::npos) return refuse("it holds a NUL");
    if (name.find('\\') != std::string_view::npos) return refuse("it holds a backslash");
    if (name.front() == '/') return refuse("an absolute path");
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught: "a/" gives the segment "a", then start =
    // 2 equals the size and yields an empty segment. For "a/b" the last stop is 3, start becomes 4
    // and the loop ends.
    while (start <= name.size()) {
        const size_t stop = std::min(name.find('/', start), name.size());
        const std::string_view segment = name.substr(start, stop - start);
        if (segment.empty()) return refuse("an empty segment");
        if (segment == "." || segment == "..") return refuse("a \".\" or \"..\" segment");
        if (segment.size() > MaxSegmentBytes)
            return refuse("a segment of " + std::to_string(segment.size()) + " bytes, over the limit of " +
                          std::to_string(MaxSegmentBytes) + " UTF-8 bytes");
        start = stop + 1;
    }
    return true;
}

}  // namespace app
