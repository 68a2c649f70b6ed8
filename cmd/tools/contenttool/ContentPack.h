// Packing a content folder into the text archive: every file below the packed folders under its
// archive key, sorted, with fixed time stamps, optionally scrambled, so the same content always
// gives the same archive bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace contenttool {

// The folders of a content tree whose files travel in the text archive.
inline constexpr std::string_view kPackedFolders[] = {"Tables", "JsonCfg", "TsProject/output"};

struct PackResult {
    bool Ok = false;
    std::vector<std::string> Errors;  // each names the file or files at fault
    std::vector<uint8_t> Archive;
    size_t FileCount = 0;
};

// What the packer writes into the archive besides the tree's files: the table version list
// "JsonCfg/vertables.json" (always, each table's md5 over its stored bytes) and the package list
// "JsonCfg/bundles.json" (when the packages were packed too). Both replace a file of the tree.
struct PackLists {
    int64_t Time = 1;         // the lists' `time`: larger is newer
    std::string BundlesJson;  // empty: no package list
};

// scrambleVersion 0 packs the files as they are; 3, 4 or 5 scrambles each entry.
PackResult PackContent(const std::filesystem::path& contentDir, int scrambleVersion, const PackLists& lists = {});

// The version 5 XOR byte of an entry: drawn from its key, so packing twice gives the same bytes.
uint8_t PackScrambleByte(std::string_view key);

}  // namespace contenttool
