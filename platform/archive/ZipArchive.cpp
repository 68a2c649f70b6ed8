// libzip over a memory source; the source belongs to the archive once it opens.
#include "platform/archive/ZipArchive.h"

#include <zip.h>

#include <array>

namespace platform::archive {

// Both Open forms end in OpenOver, which wraps the bytes in a libzip source and stores the handle
// the other methods use. Entries are then found by name or index and read in chunks, each charged
// to the caller's budget. Failures come back as null or nullopt with the text in `error`, except
// in Find, which gives nullopt alone.
std::unique_ptr<ZipArchive> ZipArchive::Open(std::span<const uint8_t> bytes, std::string& error) {
    return OpenOver(std::unique_ptr<ZipArchive>(new ZipArchive()), bytes, error);
}

std::unique_ptr<ZipArchive> ZipArchive::Open(std::vector<uint8_t> bytes, std::string& error) {
    std::unique_ptr<ZipArchive> archive(new ZipArchive());
    // The bytes move in before the span is taken, so it points at their final storage. Moving the
    // unique_ptr afterwards leaves the object, and so the buffer, in place.
    archive->Owned_ = std::move(bytes);
    const std::span<const uint8_t> view(archive->Owned_);
    return OpenOver(std::move(archive), view, error);
}

std::unique_ptr<ZipArchive> ZipArchive::OpenOver(std::unique_ptr<ZipArchive> archive, std::span<const uint8_t> bytes,
                                                 std::string& error) {
    if (bytes.empty()) {
        // libzip would open zero bytes as a new, empty archive; a file of zero bytes is no archive.
        error = "Not a zip archive (0 bytes)";
        return nullptr;
    }
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 tells libzip not to free the buffer, which stays with the caller or with Owned_.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    if (source == nullptr) {
        error = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return nullptr;
    }
    archive->Zip_ = zip_open_from_source(source, ZIP_RDONLY, &ze);
    if (archive->Zip_ == nullptr) {
        error = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        // libzip takes over the source only when the open succeeds, so after a failure it must be
        // freed here.
        zip_source_free(source);
        return nullptr;
    }
    zip_error_fini(&ze);
    return archive;
}

ZipArchive::~ZipArchive() {
    // Zip_ is still null when OpenOver gave up early. Members are destroyed after this body, so
    // Owned_ outlives the handle reading from it.
    if (Zip_ != nullptr) zip_discard(Zip_);
}

size_t ZipArchive::EntryCount() const {
    const zip_int64_t n = zip_get_num_entries(Zip_, 0);
    return n < 0 ? 0 : static_cast<size_t>(n);
}

std::optional<std::string> ZipArchive::Name(size_t index, std::string& error) const {
    const char* name = zip_get_name(Zip_, index, 0);
    if (name == nullptr) {
        error = zip_strerror(Zip_);
        return std::nullopt;
    }
    return std::string(name);
}

std::optional<size_t> ZipArchive::Find(std::string_view name) const {
    // The copy supplies the terminating null that a string_view need not have.
    const zip_int64_t index = zip_name_locate(Zip_, std::string(name).c_str(), 0);
    if (index < 0) return std::nullopt;
    return static_cast<size_t>(index);
}

std::optional<std::vector<uint8_t>> ZipArchive::Read(size_t index, uint64_t& budget, bool& overBudget,
                                                     std::string& error) const {
    overBudget = false;
    zip_file_t* file = zip_fopen_index(Zip_, index, 0);
    if (file == nullptr) {
        error = zip_strerror(Zip_);
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    std::array<uint8_t, kEntryReadChunk> chunk{};
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
        if (n < 0) {
            error = zip_file_strerror(file);
            ok = false;
            break;
        }
        if (n == 0) break;
        // Compared before subtracting, because the unsigned budget would wrap: with 10 left and 16
        // read, it stays 10 and the entry is dropped. Chunks already charged are not given back.
        if (static_cast<uint64_t>(n) > budget) {
            overBudget = true;
            error = "more uncompressed bytes than allowed";
            ok = false;
            break;
        }
        budget -= static_cast<uint64_t>(n);
        out.insert(out.end(), chunk.data(), chunk.data() + n);
    }
    const int closeCode = zip_fclose(file);
    // The close code counts only if reading went well, so an earlier error text is kept.
    if (ok && closeCode != 0) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, closeCode);
        error = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        ok = false;
    }
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::vector<uint8_t>> ZipArchive::Read(std::string_view name, std::string& error) const {
    const std::optional<size_t> index = Find(name);
    if (!index) {
        error = "no entry " + std::string(name);
        return std::nullopt;
    }
    // Each call starts with a full budget, so this limits one entry and not the sum over calls.
    uint64_t budget = kMaxUncompressedTotal;
    bool overBudget = false;
    return Read(*index, budget, overBudget, error);
}

}  // namespace platform::archive
