/*
 * Keeps a table's columns in step with its entity list, whose length is the row count. PushRow
 * grows the columns if needed before it appends the entity; RemoveRow fills the hole in each
 * column and shortens the list last. Rows of types that are not trivially copyable are
 * move-constructed and their source destroyed, so a pushed row must be constructed before a
 * growth, a removal or the destructor reaches it.
 */
#include "platform/ecs/Archetype.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::ecs {

namespace {
constexpr std::align_val_t kColumnAlign{64};
// The most free rows a table keeps ahead of its count before it doubles.
constexpr uint32_t kHeadroomRows = 256;

std::byte* AllocateColumn(size_t bytes) {
    return bytes == 0 ? nullptr : static_cast<std::byte*>(::operator new(bytes, kColumnAlign));
}
void FreeColumn(std::byte* p) {
    if (p) ::operator delete(p, kColumnAlign);
}
}  // namespace

Archetype::Archetype(uint32_t index, std::vector<TypeId> sortedTypes, bool isTemplate)
    : Index_(index), Types_(std::move(sortedTypes)), IsTemplate_(isTemplate) {
    // The types must be in ascending order, as the last one sizes the lookup: {2, 5} gives six
    // entries, -1 except at 2 and 5.
    const TypeId maxId = Types_.empty() ? 0 : Types_.back() + 1;
    ColumnOf_.assign(maxId, -1);
    Columns_.reserve(Types_.size());
    for (TypeId t : Types_) {
        const ComponentTypeInfo& info = TypeInfoOf(t);
        Column c;
        c.Type = t;
        c.Info = &info;
        c.Size = info.Size;
        ColumnOf_[t] = static_cast<int32_t>(Columns_.size());
        Columns_.push_back(std::move(c));
        HasCleanup_ = HasCleanup_ || info.Cleanup;
    }
}

Archetype::~Archetype() {
    for (Column& c : Columns_) {
        if (c.Size && c.Info->Destroy && !c.Info->TriviallyCopyable)
            for (uint32_t r = 0; r < Count(); ++r) c.Info->Destroy(c.At(r));
        FreeColumn(c.Data);
    }
}

void Archetype::Grow(uint32_t minCapacity) {
    uint32_t cap = std::max<uint32_t>(Capacity_ ? Capacity_ * 2 : 64, minCapacity);
    // A multiple of 64 makes cap / 64 the exact number of enabled words.
    cap = (cap + 63) & ~63u;
    const uint32_t n = Count();
    for (Column& c : Columns_) {
        if (c.Size) {
            std::byte* fresh = AllocateColumn(static_cast<size_t>(cap) * c.Size);
            if (c.Info->TriviallyCopyable) {
                if (n) std::memcpy(fresh, c.Data, static_cast<size_t>(n) * c.Size);
            } else {
                for (uint32_t r = 0; r < n; ++r) {
                    void* src = c.At(r);
                    c.Info->MoveConstruct(fresh + static_cast<size_t>(r) * c.Size, src);
                    c.Info->Destroy(src);
                }
            }
            FreeColumn(c.Data);
            c.Data = fresh;
        }
        if (c.Info->Enableable) c.Enabled.resize(cap / 64, 0);
    }
    Capacity_ = cap;
    // Capacity 64 grows at count 48, and 2048 at 1792.
    GrowAt_ = cap - std::min(cap / 4, kHeadroomRows);
    Entities_.reserve(cap);
}

uint32_t Archetype::PushRow(Entity e) {
    const uint32_t row = Count();
    if (row >= GrowAt_) Grow(row + 1);
    Entities_.push_back(e);
    for (Column& c : Columns_)
        if (c.Info->Enableable) c.SetEnabled(row, true);
    return row;
}

Entity Archetype::RemoveRow(uint32_t row) {
    const uint32_t last = Count() - 1;
    for (Column& c : Columns_) {
        if (c.Size) {
            void* dst = c.At(row);
            if (c.Info->TriviallyCopyable) {
                if (row != last) std::memcpy(dst, c.At(last), c.Size);
            } else {
                // The old component must end before the last row's is constructed in the same
                // storage.
                c.Info->Destroy(dst);
                if (row != last) {
                    c.Info->MoveConstruct(dst, c.At(last));
                    c.Info->Destroy(c.At(last));
                }
            }
        }
        // The last row's own bit is left as it was; PushRow sets it when that row is used again.
        if (c.Info->Enableable && row != last) c.SetEnabled(row, c.IsEnabled(last));
    }
    Entities_[row] = Entities_[last];
    Entities_.pop_back();
    // After the pop, a removed last row is past the end of the list and must not be read.
    return row != last ? Entities_[row] : Entity::Null();
}

}  // namespace platform::ecs
