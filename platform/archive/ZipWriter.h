// Writing a zip archive into memory so that the same entries always give the same bytes: entries
// are sorted by name and every entry carries one fixed time stamp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::archive {

struct ZipWriteEntry {
    std::string Name;
    std::vector<uint8_t> Data;
};

struct ZipWriteResult {
    bool Ok = false;
    std::string Error;           // names the entry involved when one is at fault
    std::vector<uint8_t> Bytes;  // the archive
};

// Deflates every entry; two entries of one name are an error.
ZipWriteResult WriteZip(std::vector<ZipWriteEntry> entries);

}  // namespace platform::archive
