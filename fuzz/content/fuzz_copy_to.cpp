// Unscrambling any bytes is safe, and scrambling then unscrambling gives the input back.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/Utility/FileHelper.h"

// Tests two properties: CopyTo never returns more bytes than it got, and it undoes CopyFrom.
// Either one failing aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    app::FileHelper::Bytes plain = app::FileHelper::CopyTo(bytes);
    if (plain.size() > size) std::abort();
    const bool marked = size >= 3 && data[0] == 'P' && data[1] == 'K';
    if (!marked && size > 0) {
        // Maps the first byte to 3, 4 or 5: a 7 gives 3 + 1 = 4. The size test above keeps data[0]
        // in range.
        const int ver = 3 + data[0] % 3;
        auto stored = app::FileHelper::CopyFrom(bytes, ver, [x = data[size - 1]] { return x; });
        if (!stored || app::FileHelper::CopyTo(*stored) != app::FileHelper::Bytes(bytes.begin(), bytes.end())) {
            std::abort();
        }
    }
    return 0;
}
