// Dense storage of all entities with one exact set of component types: one column per type,
// one row per entity, and one enabled bit per row for each enableable type. Rows are packed; removing
// a row moves the last row into the hole, so the order of rows depends only on the sequence of
// operations.
//
// A table doubles before it is full: once a quarter of its rows, or 256 rows if that is fewer, are
// left. A count that swings just below a capacity (live effects, bullets) then grows while it
// climbs to its level, not at whichever later peak first passes the capacity. The headroom is
// bounded so that a large table is not doubled far ahead of its need: its copy would add to the
// peak memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/ecs/ComponentType.h"
#include "platform/ecs/Entity.h"

namespace platform::ecs {

struct Column {
    TypeId Type = InvalidTypeId;
    const ComponentTypeInfo* Info = nullptr;
    uint32_t Size = 0;           // bytes per row, 0 for tags
    std::byte* Data = nullptr;   // Size * capacity bytes
    std::vector<uint64_t> Enabled;  // one bit per row, enableable types only

    bool IsEnabled(uint32_t row) const { return (Enabled[row >> 6] >> (row & 63)) & 1u; }
    void SetEnabled(uint32_t row, bool on) {
        const uint64_t bit = uint64_t{1} << (row & 63);
        if (on) Enabled[row >> 6] |= bit;
        else Enabled[row >> 6] &= ~bit;
    }
    void* At(uint32_t row) const { return Data + static_cast<size_t>(row) * Size; }
};

class Archetype {
public:
    Archetype(uint32_t index, std::vector<TypeId> sortedTypes, bool isTemplate);
    ~Archetype();
    Archetype(const Archetype&) = delete;
    Archetype& operator=(const Archetype&) = delete;

    uint32_t Index() const { return Index_; }
    const std::vector<TypeId>& Types() const { return Types_; }
    bool IsTemplate() const { return IsTemplate_; }
    bool HasCleanup() const { return HasCleanup_; }
    uint32_t Count() const { return static_cast<uint32_t>(Entities_.size()); }
    // Rows the columns have room for.
    uint32_t Capacity() const { return Capacity_; }
    const Entity* Entities() const { return Entities_.data(); }

    // -1 when the type is not in this archetype.
    int32_t ColumnOf(TypeId t) const { return t < ColumnOf_.size() ? ColumnOf_[t] : -1; }
    bool Has(TypeId t) const { return ColumnOf(t) >= 0; }
    Column& ColumnAt(int32_t c) { return Columns_[static_cast<size_t>(c)]; }
    const Column& ColumnAt(int32_t c) const { return Columns_[static_cast<size_t>(c)]; }
    uint32_t ColumnCount() const { return static_cast<uint32_t>(Columns_.size()); }
    void* Get(TypeId t, uint32_t row) {
        const int32_t c = ColumnOf(t);
        return c < 0 ? nullptr : Columns_[static_cast<size_t>(c)].At(row);
    }

    // Appends a row for e. Components are left unconstructed (the caller constructs each column)
    // and every enableable bit is set.
    uint32_t PushRow(Entity e);
    // Destroys the row's components and fills the hole with the last row. Returns the entity
    // that moved into the row (Null when the removed row was the last).
    Entity RemoveRow(uint32_t row);

    std::unordered_map<TypeId, uint32_t> AddEdges;
    std::unordered_map<TypeId, uint32_t> RemoveEdges;

private:
    void Grow(uint32_t minCapacity);

    uint32_t Index_;
    std::vector<TypeId> Types_;
    std::vector<Column> Columns_;
    std::vector<int32_t> ColumnOf_;
    std::vector<Entity> Entities_;
    uint32_t Capacity_ = 0;
    uint32_t GrowAt_ = 0;  // the count at which the next row doubles the capacity
    bool IsTemplate_;
    bool HasCleanup_ = false;
};

}  // namespace platform::ecs
