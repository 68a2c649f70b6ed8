// Reading a zip archive that is held in memory into its entries, in the archive's order. The
// bytes come from outside (a shipped or downloaded file), so nothing here trusts a size the
// archive declares: entries are copied in small reads and the total is capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::archive {

// Above this many uncompressed bytes in all entries together an archive is refused whole, so a
// small archive cannot expand into all of memory.
inline constexpr uint64_t kMaxUncompressedTotal = 256ull * 1024 * 1024;
// Entry data is copied in reads of at most this many bytes.
inline constexpr size_t kEntryReadChunk = 4096;

struct ZipEntry {
    std::string Name;           // the stored name, '/' separators, case kept
    std::vector<uint8_t> Data;  // the complete uncompressed content
};

struct ZipReadResult {
    bool Ok = false;                       // false: the archive was refused, Entries is empty
    std::string Error;                     // why it was refused
    std::vector<ZipEntry> Entries;         // readable entries in archive order
    std::vector<std::string> EntryErrors;  // one line per skipped entry, naming it
};

// Opens `bytes` as a zip archive and copies every entry that reads whole (data and CRC). An
// entry that fails is skipped and named in EntryErrors; the others are kept.
// `maxTotal` is the cap on all uncompressed bytes together.
ZipReadResult ReadZip(std::span<const uint8_t> bytes, uint64_t maxTotal = kMaxUncompressedTotal);

}  // namespace platform::archive
