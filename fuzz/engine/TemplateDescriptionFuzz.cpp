// Template descriptions are read from content files: any text must load or be refused with a log
// line, and whatever loads must instantiate.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::engine::LogCapture quiet;  // keep stderr readable; the lines are not checked
    quiet.Clear();
    platform::engine::Engine engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (engine.Templates().LoadDescriptions(text, "fuzz.json") > 0) {
        for (const auto& path : engine.Templates().Paths())
            if (const auto* t = engine.Templates().Find(path)) engine.Instantiate(*t);
        engine.RunFrame();
    }
    return 0;
}
