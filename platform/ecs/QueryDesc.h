// What a query asks for, and the archetypes that match it. Descriptions have fixed capacity, so
// naming a query never allocates; the world keeps one QueryData per distinct description.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <vector>

#include "platform/ecs/ComponentType.h"

namespace platform::ecs {

struct QueryDesc {
    static constexpr int MaxAll = 24;
    static constexpr int MaxNone = 12;

    // Accessed types first (in the query's order), then the WithAll ones.
    std::array<TypeId, MaxAll> All{};
    std::array<TypeId, MaxNone> None{};
    uint8_t AllCount = 0;
    uint8_t NoneCount = 0;
    bool IncludeDisabled = false;
    bool IncludeTemplates = false;

    bool AddAll(TypeId t);
    bool AddNone(TypeId t);
    friend auto operator<=>(const QueryDesc&, const QueryDesc&) = default;
};

struct QueryMatch {
    uint32_t Archetype = 0;
    uint8_t AllFilterCount = 0;   // enableable All types checked per row
    uint8_t NoneFilterCount = 0;  // enableable None types present in the archetype
    std::array<int16_t, QueryDesc::MaxAll> Columns{};  // column of each All type
    std::array<int16_t, QueryDesc::MaxAll> AllFilter{};
    std::array<int16_t, QueryDesc::MaxNone> NoneFilter{};
    bool Filtered() const { return (AllFilterCount | NoneFilterCount) != 0; }
};

// A slice of one matched archetype for parallel loops; FirstIndex is the index in the query of its
// first matching row.
struct QueryBatch {
    uint32_t Match = 0;
    uint32_t Begin = 0;
    uint32_t End = 0;
    int32_t FirstIndex = 0;
};

struct QueryData {
    QueryDesc Desc;
    std::vector<QueryMatch> Matches;
    uint32_t SeenArchetypes = 0;
    std::vector<QueryBatch> Batches;  // reused by every parallel loop
};

}  // namespace platform::ecs
