// Any stored bytes decode to valid UTF-8 through both text rules.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "app/Utility/FileHelper.h"
#include "app/Utility/TextCodec.h"
#include "platform/engine/EngineLog.h"

// Runs the input through three decoders and aborts if SanitizeUtf8 would change a result, as valid
// text must pass through it untouched.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::engine::LogCapture quiet;
    std::span<const uint8_t> bytes(data, size);
    for (const std::string& text : {app::FileHelper::DecodeText(bytes), app::FileHelper::DecodeUTF8CopyTo(bytes),
                                    app::FileHelper::DecodeUTF8(bytes)}) {
        std::span<const uint8_t> out(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        if (app::SanitizeUtf8(out) != text) std::abort();
    }
    // The capture is static and outlives this run, so it is emptied before the next.
    quiet.Clear();
    return 0;
}
