// The cell notation on arbitrary text, converted into nested types.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzRecords.h"
#include "app/Resource/TableT/Formatter.h"
#include "platform/reflect/JsonMapping.h"

namespace {
// Converts the same text into several unrelated types, so each input meets list, dictionary,
// record, enum and bool parsing. A value that converts is also turned into JSON, which tests that
// whatever was accepted can be written; a failed conversion just ends that attempt.
template <typename T>
void Try(std::string_view text) {
    app::ConvertStatus status;
    if (auto value = app::Formatter::ToObject<T>(text, status)) (void)platform::reflect::ToJson(*value);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using platform::reflect::Dictionary;
    using platform::reflect::List;
    Try<List<List<int32_t>>>(text);
    Try<std::vector<std::vector<double>>>(text);
    Try<List<Dictionary<std::string, fuzz_tables::Leaf>>>(text);
    Try<fuzz_tables::Branch>(text);
    Try<Dictionary<fuzz_tables::Shade, List<char16_t>>>(text);
    Try<std::vector<bool>>(text);
    // AssignObject fills a field that already exists, where Try gets a new value; a record, a
    // float and an enum are covered.
    fuzz_tables::EveryKind record;
    app::ConvertStatus status;
    (void)app::Formatter::AssignObject(record.leaf, text, status);
    (void)app::Formatter::AssignObject(record.f, text, status);
    (void)app::Formatter::AssignObject(record.shade, text, status);
    return 0;
}
