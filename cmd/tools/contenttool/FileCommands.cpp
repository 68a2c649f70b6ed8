// pack, scramble and unscramble: read, transform, write, and say what went wrong.
#include "cmd/tools/contenttool/FileCommands.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>

#include "app/Utility/FileHelper.h"
#include "cmd/tools/contenttool/BundlePack.h"
#include "cmd/tools/contenttool/ContentPack.h"

namespace contenttool {
namespace {

namespace fs = std::filesystem;

int Fail(const std::string& message) {
    std::fprintf(stderr, "contenttool: %s\n", message.c_str());
    return 1;
}

// Three bytes are required because the third holds the version, which UnscrambleFile reads right
// after this test. A file of just "PK" counts as unmarked.
bool IsMarked(const std::vector<uint8_t>& b) { return b.size() > 2 && b[0] == 'P' && b[1] == 'K'; }

}  // namespace

// Writing to "a.zip" fills "a.zip.part" first and then renames it over the target, so an older
// "a.zip" stays whole until the new bytes are complete. A folder that could not be created shows
// up as a failure to open the temporary file.
bool WriteWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing before the test flushes the buffer, so a full disk is noticed here; left to the
        // destructor, that failure would be lost. The file must also be closed before the rename,
        // which Windows refuses for an open one.
        out.close();
        if (!out) {
            error = "cannot write " + temp.string();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        // The message is built before the cleanup, because the remove call overwrites ec.
        error = "cannot write " + path.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

int ScrambleFile(int version, const fs::path& in, const fs::path& out) {
    std::optional<std::vector<uint8_t>> bytes = app::FileHelper::GetBytesFromFile(in.string());
    if (!bytes) return Fail("cannot read " + in.string());
    // Scrambling twice is refused: unscrambling once would then give back scrambled bytes instead
    // of the content.
    if (IsMarked(*bytes)) return Fail(in.string() + " already begins with \"PK\"");
    // The version is checked by CopyFrom itself, which returns nothing for one it does not
    // support.
    std::optional<std::vector<uint8_t>> stored = app::FileHelper::CopyFrom(*bytes, version);
    if (!stored) return Fail("scramble version must be 3, 4 or 5, not " + std::to_string(version));
    std::string error;
    if (!WriteWholeFile(out, *stored, error)) return Fail(error);
    return 0;
}

int UnscrambleFile(const fs::path& in, const fs::path& out) {
    std::optional<std::vector<uint8_t>> bytes = app::FileHelper::GetBytesFromFile(in.string());
    if (!bytes) return Fail("cannot read " + in.string());
    if (!IsMarked(*bytes)) return Fail(in.string() + " is not scrambled (no \"PK\" mark)");
    const int version = (*bytes)[2];
    if (version < 3 || version > 5) return Fail(in.string() + ": unknown scramble version " + std::to_string(version));
    // The header is the mark and the version byte, with four more bytes in version 4 and five more
    // in version 5. A damaged file is recognised by the length of what CopyTo returns: 100 bytes
    // of version 5 must give 92. The size test comes first because the unsigned subtraction would
    // wrap for a file shorter than its header.
    const size_t header = version == 5 ? 8 : version == 4 ? 7 : 3;
    std::vector<uint8_t> plain = app::FileHelper::CopyTo(*bytes);
    if (bytes->size() < header || plain.size() != bytes->size() - header) {
        return Fail(in.string() + ": damaged scrambled file (too short or check mismatch)");
    }
    std::string error;
    if (!WriteWholeFile(out, plain, error)) return Fail(error);
    return 0;
}

// Packages come before the archive because the archive carries the list of their md5 values. If
// the later packing fails, the packages already written stay in the bundle folder. The scramble
// version applies to the archive alone; packages are written as PackBundles returns them.
int PackFolder(const fs::path& contentDir, const fs::path& out, int scrambleVersion, const fs::path& bundleDir,
               int64_t time) {
    PackLists lists;
    lists.Time = time;
    // Without a bundle folder the package list stays empty, which makes PackContent keep the
    // tree's own one.
    if (!bundleDir.empty()) {
        BundlePackResult bundles = PackBundles(contentDir);
        if (!bundles.Ok) {
            for (const std::string& e : bundles.Errors) std::fprintf(stderr, "contenttool pack: %s\n", e.c_str());
            return 1;
        }
        std::string error;
        for (const auto& [name, bytes] : bundles.Packages)
            if (!WriteWholeFile(bundleDir / name, bytes, error)) return Fail(error);
        std::fprintf(stderr, "contenttool pack: %zu assets in %zu packages into %s\n", bundles.AssetCount,
                     bundles.Packages.size(), bundleDir.string().c_str());
        lists.BundlesJson = BundlesJson(bundles.Packages, time);
    }
    PackResult packed = PackContent(contentDir, scrambleVersion, lists);
    if (!packed.Ok) {
        for (const std::string& e : packed.Errors) std::fprintf(stderr, "contenttool pack: %s\n", e.c_str());
        return 1;
    }
    std::string error;
    if (!WriteWholeFile(out, packed.Archive, error)) return Fail(error);
    std::fprintf(stderr, "contenttool pack: %zu files into %s\n", packed.FileCount, out.string().c_str());
    return 0;
}

}  // namespace contenttool
