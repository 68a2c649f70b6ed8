// Any bytes read as the text archive into a cache: entries are read or skipped, never trusted.
// Each input is also laid over a valid archive, so short runs reach past the directory into
// entry data.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/Resource/XResource.h"
#include "platform/archive/ZipReader.h"
#include "platform/archive/ZipWriter.h"
#include "platform/engine/EngineLog.h"

namespace {

constexpr uint64_t kCap = 1u << 20;

void Check(std::span<const uint8_t> bytes) {
    // A small cap keeps a fuzzed archive that claims gigabytes from ever getting near them.
    auto result = platform::archive::ReadZip(bytes, kCap);
    uint64_t total = 0;
    for (const auto& entry : result.Entries) total += entry.Data.size();
    if (total > kCap || (!result.Ok && !result.Entries.empty())) std::abort();
    static platform::engine::LogCapture quiet;
    app::XResource::TextCache cache;
    const bool ok = app::XResource::ReadArchiveInto(bytes, cache, "fuzz");
    if (!ok && !cache.empty()) std::abort();
    quiet.Clear();
}

const std::vector<uint8_t>& Sample() {
    static const std::vector<uint8_t> sample = [] {
        std::vector<uint8_t> big(9000);
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i % 251);
        return platform::archive::WriteZip({{"Tables_Skill.tab", {'I', 'd', '\t', 'N', '\n'}},
                                            {"JsonCfg_webInit.json", {'{', '}'}},
                                            {"Big.bin", big}})
            .Bytes;
    }();
    return sample;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(std::span<const uint8_t>(data, size));
    std::vector<uint8_t> overlaid = Sample();
    // Pairs of (position, xor) bytes pick the bytes of the valid archive to damage.
    for (size_t i = 0; i + 2 < size; i += 3) {
        const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % overlaid.size();
        overlaid[at] ^= data[i + 2];
    }
    Check(overlaid);
    return 0;
}
