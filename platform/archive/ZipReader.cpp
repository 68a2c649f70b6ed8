// The whole archive in one pass over ZipArchive, under one budget for all entries.
#include "platform/archive/ZipReader.h"

#include "platform/archive/ZipArchive.h"

namespace platform::archive {

// Opens the archive, then reads its entries in index order, passing the same budget to each. An
// entry with an unreadable name or content is noted in EntryErrors and skipped, so Ok can be true
// with entries absent. Only a failed open or an exhausted budget refuses the whole archive.
ZipReadResult ReadZip(std::span<const uint8_t> bytes, uint64_t maxTotal) {
    ZipReadResult result;
    std::unique_ptr<ZipArchive> archive = ZipArchive::Open(bytes, result.Error);
    if (!archive) return result;
    uint64_t budget = maxTotal;
    const size_t count = archive->EntryCount();
    for (size_t i = 0; i < count; ++i) {
        std::string error;
        std::optional<std::string> name = archive->Name(i, error);
        if (!name) {
            result.EntryErrors.push_back("entry #" + std::to_string(i) + ": " + error);
            continue;
        }
        bool overBudget = false;
        std::optional<std::vector<uint8_t>> data = archive->Read(i, budget, overBudget, error);
        if (overBudget) {
            // Drops what was already read, so a refusal never returns a partial list: with
            // maxTotal 100, entries of 60 and 50 bytes yield none.
            result.Entries.clear();
            result.EntryErrors.clear();
            result.Error = "Archive refused: more than " + std::to_string(maxTotal) +
                           " uncompressed bytes (at entry " + *name + ")";
            return result;
        }
        if (!data) {
            result.EntryErrors.push_back(*name + ": " + error);
            continue;
        }
        result.Entries.push_back(ZipEntry{std::move(*name), std::move(*data)});
    }
    result.Ok = true;
    return result;
}

}  // namespace platform::archive
