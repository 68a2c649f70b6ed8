// libzip over a memory source; the source is owned by the archive once it opens.
#include "platform/archive/ZipReader.h"

#include <zip.h>

#include <array>
#include <string_view>

namespace platform::archive {
namespace {

std::string ErrorText(int code) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return text;
}

std::string ErrorText(zip_error_t* ze) { return zip_error_strerror(ze); }

// Copies one entry into `out`; false with `error` set when it cannot be read whole.
// `total` counts the uncompressed bytes of the whole archive; `overCap` says the cap was hit.
bool ReadEntry(zip_t* za, zip_uint64_t index, std::vector<uint8_t>& out, uint64_t& total, uint64_t maxTotal,
               bool& overCap, std::string& error) {
    zip_file_t* file = zip_fopen_index(za, index, 0);
    if (file == nullptr) {
        error = zip_strerror(za);
        return false;
    }
    std::array<uint8_t, kEntryReadChunk> chunk{};
    bool ok = true;
    for (;;) {
        zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
        if (n < 0) {
            error = zip_file_strerror(file);
            ok = false;
            break;
        }
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        if (total > maxTotal) {
            overCap = true;
            ok = false;
            break;
        }
        out.insert(out.end(), chunk.data(), chunk.data() + n);
    }
    int closeCode = zip_fclose(file);
    if (ok && closeCode != 0) {
        error = ErrorText(closeCode);
        ok = false;
    }
    return ok;
}

}  // namespace

ZipReadResult ReadZip(std::span<const uint8_t> bytes, uint64_t maxTotal) {
    ZipReadResult result;
    if (bytes.empty()) {
        // libzip would open zero bytes as a new, empty archive; a file of zero bytes is no archive.
        result.Error = "Not a zip archive (0 bytes)";
        return result;
    }
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    if (source == nullptr) {
        result.Error = ErrorText(&ze);
        zip_error_fini(&ze);
        return result;
    }
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &ze);
    if (za == nullptr) {
        result.Error = ErrorText(&ze);
        zip_error_fini(&ze);
        zip_source_free(source);
        return result;
    }
    zip_error_fini(&ze);

    uint64_t total = 0;
    zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(za, index, 0);
        if (name == nullptr) {
            result.EntryErrors.push_back("entry #" + std::to_string(i) + ": " + zip_strerror(za));
            continue;
        }
        ZipEntry entry;
        entry.Name = name;
        bool overCap = false;
        std::string error;
        if (!ReadEntry(za, index, entry.Data, total, maxTotal, overCap, error)) {
            if (overCap) {
                result.Entries.clear();
                result.EntryErrors.clear();
                result.Error = "Archive refused: more than " + std::to_string(maxTotal) +
                               " uncompressed bytes (at entry " + entry.Name + ")";
                zip_discard(za);
                return result;
            }
            result.EntryErrors.push_back(entry.Name + ": " + error);
            continue;
        }
        result.Entries.push_back(std::move(entry));
    }
    zip_discard(za);
    result.Ok = true;
    return result;
}

}  // namespace platform::archive
