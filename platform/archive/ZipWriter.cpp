// libzip writes into a buffer source that is kept alive past zip_close, then read back out.
#include "platform/archive/ZipWriter.h"

#include <zip.h>

#include <algorithm>

namespace platform::archive {
namespace {

// 1980-01-01 00:00:00, the first DOS date: stored as is, whatever the time zone.
constexpr zip_uint16_t kFixedDosTime = 0;
// DOS date fields: years since 1980 from bit 9 up, month in bits 5 to 8, day in bits 0 to 4. Here
// 0, 1 and 1 combine to 33.
constexpr zip_uint16_t kFixedDosDate = (0u << 9) | (1u << 5) | 1u;

// Appends the source's content to `out`. A read that fails midway leaves the earlier chunks there,
// so WriteZip clears the bytes on failure. The source is closed again but not freed; the caller
// keeps its reference.
bool ReadWhole(zip_source_t* source, std::vector<uint8_t>& out, std::string& error) {
    if (zip_source_open(source) < 0) {
        error = zip_error_strerror(zip_source_error(source));
        return false;
    }
    uint8_t chunk[4096];
    bool ok = true;
    for (;;) {
        zip_int64_t n = zip_source_read(source, chunk, sizeof chunk);
        if (n < 0) {
            error = zip_error_strerror(zip_source_error(source));
            ok = false;
            break;
        }
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    zip_source_close(source);
    return ok;
}

}  // namespace

ZipWriteResult WriteZip(std::vector<ZipWriteEntry> entries) {
    ZipWriteResult result;
    // Names compare byte by byte, so "B" sorts before "a". Sorting also puts equal names side by
    // side: a, b, a becomes a, a, b, and the check below needs to look at neighbours only.
    std::sort(entries.begin(), entries.end(),
              [](const ZipWriteEntry& a, const ZipWriteEntry& b) { return a.Name < b.Name; });
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].Name == entries[i - 1].Name) {
            result.Error = "Two entries named " + entries[i].Name;
            return result;
        }
    }

    if (entries.empty()) {
        // libzip removes an archive left without entries; an empty archive is its end record alone.
        result.Bytes = {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        result.Ok = true;
        return result;
    }

    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (target == nullptr) {
        result.Error = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return result;
    }
    // The archive takes over one reference on opening and drops it in zip_close or zip_discard.
    // The extra one is released by the zip_source_free on each later path.
    zip_source_keep(target);  // survives zip_close, so the written bytes can be read back
    zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &ze);
    if (za == nullptr) {
        result.Error = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        // A failed open has not taken its reference, so both are released here.
        zip_source_free(target);
        zip_source_free(target);
        return result;
    }
    zip_error_fini(&ze);

    for (const ZipWriteEntry& entry : entries) {
        // The buffer is not copied: libzip reads entry.Data during zip_close, so `entries` must
        // stay alive and unchanged until then.
        zip_source_t* data = zip_source_buffer(za, entry.Data.data(), entry.Data.size(), 0);
        zip_int64_t index = data != nullptr ? zip_file_add(za, entry.Name.c_str(), data, 0) : -1;
        if (index < 0) {
            result.Error = entry.Name + ": " + zip_strerror(za);
            // zip_file_add takes ownership of `data` only when it succeeds.
            if (data != nullptr) zip_source_free(data);
            zip_discard(za);
            zip_source_free(target);
            return result;
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_file_set_dostime(za, at, kFixedDosTime, kFixedDosDate, 0) != 0 ||
            zip_set_file_compression(za, at, ZIP_CM_DEFLATE, 9) != 0) {
            result.Error = entry.Name + ": " + zip_strerror(za);
            zip_discard(za);
            zip_source_free(target);
            return result;
        }
    }
    // Compression and writing happen here. A failed close leaves the archive open, hence the
    // discard.
    if (zip_close(za) != 0) {
        result.Error = zip_strerror(za);
        zip_discard(za);
        zip_source_free(target);
        return result;
    }
    std::string error;
    if (!ReadWhole(target, result.Bytes, error)) {
        result.Error = error;
        result.Bytes.clear();
        zip_source_free(target);
        return result;
    }
    zip_source_free(target);
    result.Ok = true;
    return result;
}

}  // namespace platform::archive
