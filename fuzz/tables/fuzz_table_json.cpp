// The JSON form of a table on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/Resource/TableJson.h"
#include "platform/engine/EngineLog.h"

// Parses the input as a table and, if accepted, writes it out again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::engine::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // With the default strict handler dump throws on invalid UTF-8; replace puts U+FFFD there
    // instead.
    if (auto table = app::TableJson::FromText(text, "Fuzz"))
        (void)table->dump(-1, ' ', false, platform::reflect::Json::error_handler_t::replace);
    return 0;
}
