// The script folder's version file comes from the downloaded content: any text must parse or be
// refused without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/TS/ScriptVersion.h"
#include "platform/engine/EngineLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::engine::LogCapture quiet;
    (void)app::ScriptVersion::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
