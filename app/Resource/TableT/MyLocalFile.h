// Text files of appended line records, buffered in memory until written, below the content root
// on a desktop. Pending lines live until written or until the process ends.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class MyLocalFile {
public:
    // The single instance over XPath::RootPath, made on first use.
    static MyLocalFile& getInstance();
    explicit MyLocalFile(std::string rootPath) : _rootPath(std::move(rootPath)) {}

    // Adds one line to the file's pending list.
    void AppendRecord(std::string_view fileName, std::string_view value);
    // Appends the pending lines, each with a line end, to the file (created with its folder when
    // missing) and empties the list. On a failure the lines stay pending: a full disk logs an info
    // line, anything else an error line; both give false.
    bool WriteRecords(std::string_view fileName);
    // Deletes the file when it exists; pending lines stay.
    bool Remove(std::string_view fileName);
    // The file's size in bytes (at most 2,147,483,647), 0 when it does not exist.
    int32_t GetFileLength(std::string_view fileName) const;
    // The whole text, read as UTF-8 (a leading byte-order mark dropped), "" when it does not exist.
    std::string ReadTextFile(std::string_view fileName) const;
    // Replaces the file atomically with the text, as UTF-8 without a byte-order mark.
    bool WriteFile(std::string_view fileName, std::string_view content);

    size_t PendingCount(std::string_view fileName) const;

private:
    std::string PathOf(std::string_view fileName) const;
    bool Check(std::string_view fileName) const;

    std::string _rootPath;
    std::map<std::string, std::vector<std::string>, std::less<>> contents;
};

}  // namespace app
