// `contenttool table` over 25k, 50k and 100k rows: the JSON form of the table and the typed form,
// each built and written out as the tool does. Time per row must stay flat (linear in rows).
#include <benchmark/benchmark.h>

#include <string>

#include "app/Game/LevelDeploy.h"
#include "app/Resource/TableJson.h"
#include "app/Resource/TableT/RecordClass.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "platform/engine/EngineLog.h"
#include "platform/reflect/JsonObjectBuilder.h"

namespace {

using platform::reflect::Json;

// Builds a header and tab-separated rows; row 2 reads 2, 10, row2, [1,2,3]. The ids are unique, so
// no row replaces another.
std::string TableText(int64_t rows) {
    std::string text = "id\tneedExp\tName\tList\n";
    for (int64_t i = 1; i <= rows; ++i)
        text += std::to_string(i) + "\t" + std::to_string(i * 5) + "\trow" + std::to_string(i) + "\t[1,2,3]\n";
    return text;
}

void JsonForm(benchmark::State& state) {
    // Made once outside the loop, so generating the text is not timed.
    const std::string text = TableText(state.range(0));
    for (auto _ : state) {
        auto table = app::TableJson::FromText(text, "Bench");
        // Indents by 2 and leaves non-ASCII text unescaped. The replace handler substitutes
        // invalid UTF-8, where the default would throw.
        std::string out = table->dump(2, ' ', false, Json::error_handler_t::replace);
        benchmark::DoNotOptimize(out);
    }
    state.SetComplexityN(state.range(0));
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void TypedForm(benchmark::State& state) {
    // Lives until the function returns, so it spans all loads in the loop.
    platform::engine::LogCapture quiet;
    const std::string text = TableText(state.range(0));
    const app::RecordClass& cls = app::RecordClass::Of<app::LevelDeploy>();
    for (auto _ : state) {
        auto table = app::TableDatabase::LoadByString(cls, text, "Bench", "", nullptr);
        platform::reflect::JsonObjectBuilder rows;
        // Each typed row is turned back into JSON under its key as a string, so this form times
        // parsing, conversion and writing together.
        for (const auto& [key, row] : *table) rows[key.ToString()] = cls.ToJson(*row);
        std::string out = rows.Take().dump(2, ' ', false, Json::error_handler_t::replace);
        benchmark::DoNotOptimize(out);
    }
    state.SetComplexityN(state.range(0));
    state.counters["rows"] = static_cast<double>(state.range(0));
}

}  // namespace

// The sizes double, so linear work should double in time as well; the fit uses the N given by
// SetComplexityN.
BENCHMARK(JsonForm)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(TypedForm)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
