// The table loader on arbitrary text, for a record of every field kind and a text-keyed one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzRecords.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "platform/engine/EngineLog.h"

// Loads the same text once per record class, then walks each table that loaded, turning its keys
// into text and its rows into JSON. The input's size serves as the key for the section lookup, so
// it varies between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::engine::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    app::ErrorList errors;
    for (const app::RecordClass* cls :
         {&app::RecordClass::Of<fuzz_tables::EveryKind>(), &app::RecordClass::Of<fuzz_tables::TextKeyed>()}) {
        auto table = app::TableDatabase::LoadByString(*cls, text, "Fuzz", "", &errors);
        // A refused text is a normal outcome and must not stop the other class from being tried.
        if (!table) continue;
        for (const auto& [key, row] : *table) {
            (void)key.ToString();
            (void)cls->ToJson(*row).dump(-1, ' ', false, platform::reflect::Json::error_handler_t::replace);
        }
        (void)table->GetSectionEqualOrLess(app::TableKey::Int(static_cast<int32_t>(size)));
    }
    return 0;
}
