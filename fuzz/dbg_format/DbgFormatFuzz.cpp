// Any text, used as a log format with each kind of argument the system passes, must give a line
// and never throw or crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Debug/Dbg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::engine::LogCapture capture;  // silent: keeps stderr quiet and holds the lines
    switch (selector % 6) {
        case 0: app::Dbg::Log(text); break;
        case 1: app::Dbg::LogError(text, 42); break;
        case 2: app::Dbg::LogWarning(text, "配置", -7, 2.5f); break;
        case 3: app::Dbg::Log(text, true, 3.25, std::string(text)); break;
        case 4: app::Dbg::LogError(text, 1u, 'x', 1e300, static_cast<int64_t>(-1)); break;
        default: app::Dbg::LogColor(text, {0.5f, 2.0f, -1.0f, 1.0f}); break;
    }
    if (capture.Entries().size() != 1) __builtin_trap();
    return 0;
}
