#include "platform/ecs/EntityQuery.h"

namespace platform::ecs::detail {

int32_t CountRows(const Archetype& a, const QueryMatch& m, uint32_t begin, uint32_t end) {
    if (!m.Filtered()) return static_cast<int32_t>(end - begin);
    int32_t n = 0;
    for (uint32_t w = begin / 64; w * 64 < end; ++w) n += std::popcount(FilterWord(a, m, w) & RangeMask(w, begin, end));
    return n;
}

int32_t CountQuery(World& w, QueryData& q) {
    int32_t n = 0;
    for (const QueryMatch& m : q.Matches) {
        const Archetype& a = w.ArchetypeAt(m.Archetype);
        if (a.Count()) n += CountRows(a, m, 0, a.Count());
    }
    return n;
}

void BuildBatches(World& w, QueryData& q) {
    q.Batches.clear();
    // Room for every slice of every matched table's capacity (a slice at least per table), with
    // half as much again when the list must grow: the list then grows only when a table does, not
    // each time a table's rows first pass a multiple of the slice.
    size_t most = 0;
    for (const QueryMatch& m : q.Matches) {
        const uint32_t rows = w.ArchetypeAt(m.Archetype).Capacity();
        most += rows > kBatchRows ? (rows + kBatchRows - 1) / kBatchRows : 1;
    }
    if (q.Batches.capacity() < most) q.Batches.reserve(most + most / 2);
    int32_t index = 0;
    for (uint32_t mi = 0; mi < q.Matches.size(); ++mi) {
        const QueryMatch& m = q.Matches[mi];
        const Archetype& a = w.ArchetypeAt(m.Archetype);
        for (uint32_t begin = 0; begin < a.Count(); begin += kBatchRows) {
            const uint32_t end = std::min(a.Count(), begin + kBatchRows);
            const int32_t n = CountRows(a, m, begin, end);
            if (n == 0) continue;
            q.Batches.push_back({mi, begin, end, index});
            index += n;
        }
    }
}

}  // namespace platform::ecs::detail
