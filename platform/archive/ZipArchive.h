// An open zip archive over bytes in memory, read entry by entry. Entry data is copied in small
// reads against a byte budget, never allocated from a size the archive declares.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/ZipReader.h"

struct zip;

namespace platform::archive {

class ZipArchive {
public:
    // Over bytes the caller keeps alive while the archive is open; nullptr with `error` set when
    // the bytes are no archive.
    static std::unique_ptr<ZipArchive> Open(std::span<const uint8_t> bytes, std::string& error);
    // Over bytes it keeps itself.
    static std::unique_ptr<ZipArchive> Open(std::vector<uint8_t> bytes, std::string& error);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    size_t EntryCount() const;
    // The stored name of entry `index`, nullopt with `error` set when it has none.
    std::optional<std::string> Name(size_t index, std::string& error) const;
    std::optional<size_t> Find(std::string_view name) const;

    // The whole content of entry `index`. `budget` is the number of uncompressed bytes still
    // allowed and is lowered by what was read; over it, `overBudget` is set. nullopt with `error`
    // set on a read or CRC error.
    std::optional<std::vector<uint8_t>> Read(size_t index, uint64_t& budget, bool& overBudget,
                                             std::string& error) const;
    // The same by name, against kMaxUncompressedTotal.
    std::optional<std::vector<uint8_t>> Read(std::string_view name, std::string& error) const;

private:
    ZipArchive() = default;
    static std::unique_ptr<ZipArchive> OpenOver(std::unique_ptr<ZipArchive> archive, std::span<const uint8_t> bytes,
                                                std::string& error);
    std::vector<uint8_t> Owned_;
    zip* Zip_ = nullptr;
};

}  // namespace platform::archive
