/*
 * Stores entities as rows of archetype tables, with one slot per entity index that records the
 * current version, the table and the row. A structural change finds or makes the target archetype,
 * pushes a row there, carries the shared columns over and removes the old row, and the slots are
 * corrected to match. Cached queries remember the archetypes they match and catch up when new ones
 * appear. The public structural calls are refused while an iteration runs, because they would move
 * rows under it. The snapshot walks the slots in index order and reads through the same tables.
 */
#include "platform/ecs/World.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "platform/ecs/System.h"
#include "platform/engine/EngineLog.h"

namespace platform::ecs {

using platform::engine::EngineLog;

// Ids are handed out once per resource type for the whole process and shared by all worlds, so a
// world's Resources_ can hold null gaps for types that only another world set. The counter is
// atomic because two types may be first used on different threads.
uint32_t detail::NextResourceId() {
    static std::atomic<uint32_t> next{0};
    return next.fetch_add(1);
}

// Ends the process after logging, because the callers return a reference and have nothing to refer
// to when the component is absent.
void detail::MissingComponent(std::string_view what, Entity e) {
    EngineLog::Error(fmt::format("ecs: entity {}:{} has no {}", e.Index, e.Version, what));
    std::abort();
}

World::World()
    : LiveCount_(MaxComponentTypes, 0), Jobs_(std::make_unique<JobPool>(0)), CommandPages_(std::make_unique<CommandPages>()) {
    // The archetype without components must sit at index 0: CreateEntity puts new rows there
    // without a lookup. It is registered under the empty signature too, so removing an entity's
    // last component leads back to it.
    Archetypes_.push_back(std::make_unique<Archetype>(0, std::vector<TypeId>{}, false));
    ArchetypeBySignature_.emplace(std::vector<TypeId>{}, 0);
}

World::~World() {
    // Later systems are told first, and OnDestroy runs for all of them before the first one is
    // freed, so a system can still reach the others there.
    for (auto it = Systems_.rbegin(); it != Systems_.rend(); ++it) (*it)->OnDestroy();
    Systems_.clear();
}

// World_ and the name are set before OnCreate, which may use both. The system is also stored
// first, so one that it creates in its own OnCreate lands behind it and is torn down before it.
// The reference stays good because moving the unique_ptr does not move the object.
void World::AdoptSystem(std::unique_ptr<SystemBase> system, std::string_view typeName) {
    SystemBase& s = *system;
    s.World_ = this;
    if (s.Name_.empty()) s.Name_ = std::string(typeName);
    Systems_.push_back(std::move(system));
    s.OnCreate();
}

// Replaces the whole pool when the count differs, so a reference obtained from Jobs() before the
// call must not be used after it.
void World::SetWorkerCount(uint32_t workers) {
    if (workers == Jobs_->WorkerCount()) return;
    Jobs_ = std::make_unique<JobPool>(workers);
}

// Returns true when the caller must give up. The callers then return null, false or nothing, and
// the world stays as it was.
bool World::RefuseInIteration(const char* what) const {
    if (IterationDepth_ == 0) return false;
    EngineLog::Error(fmt::format("ecs: {} refused during an iteration; use a command buffer", what));
    return true;
}

// ---- archetypes ---------------------------------------------------------------------------

// By reference: a destroyed entity with cleanup components looks its archetype up every time, and
// only a new archetype needs a copy of the list.
uint32_t World::ArchetypeFor(const std::vector<TypeId>& sortedTypes) {
    auto it = ArchetypeBySignature_.find(sortedTypes);
    if (it != ArchetypeBySignature_.end()) return it->second;
    const uint32_t index = static_cast<uint32_t>(Archetypes_.size());
    const bool isTemplate = std::binary_search(sortedTypes.begin(), sortedTypes.end(), TypeIdOf<TemplateTag>());
    ArchetypeBySignature_.emplace(sortedTypes, index);
    Archetypes_.push_back(std::make_unique<Archetype>(index, sortedTypes, isTemplate));
    return index;
}

// Follows the cached edge for this type when there is one, and otherwise builds the signature and
// records the edge for next time. Inserting at the lower bound keeps the order: {2, 5} with 3
// becomes {2, 3, 5}.
uint32_t World::ArchetypeWith(uint32_t from, TypeId t) {
    Archetype& a = *Archetypes_[from];
    if (a.Has(t)) return from;
    if (auto it = a.AddEdges.find(t); it != a.AddEdges.end()) return it->second;
    std::vector<TypeId> types = a.Types();
    types.insert(std::lower_bound(types.begin(), types.end(), t), t);
    const uint32_t to = ArchetypeFor(std::move(types));
    Archetypes_[from]->AddEdges.emplace(t, to);
    return to;
}

// The reverse of ArchetypeWith, with its own edge cache. The Has test comes first because the
// erase below needs the type to be in the list.
uint32_t World::ArchetypeWithout(uint32_t from, TypeId t) {
    Archetype& a = *Archetypes_[from];
    if (!a.Has(t)) return from;
    if (auto it = a.RemoveEdges.find(t); it != a.RemoveEdges.end()) return it->second;
    std::vector<TypeId> types = a.Types();
    types.erase(std::lower_bound(types.begin(), types.end(), t));
    const uint32_t to = ArchetypeFor(std::move(types));
    Archetypes_[from]->RemoveEdges.emplace(t, to);
    return to;
}

// Keeps LiveCount_ in step with the rows. A move counts +1 in the new table and -1 in the old, so
// shared types come out even, while an entity that loses its TemplateTag starts to count for every
// type it still has.
void World::CountRow(const Archetype& a, int32_t delta) {
    if (a.IsTemplate()) return;
    for (TypeId t : a.Types()) LiveCount_[t] += delta;
}

uint32_t World::PushRow(Archetype& a, Entity e) {
    CountRow(a, +1);
    return a.PushRow(e);
}

// The table may fill the gap with another entity's row and then returns that entity. Its slot has
// to take the new row number, or later lookups would read the wrong row.
void World::RemoveRow(Archetype& a, uint32_t row) {
    CountRow(a, -1);
    const Entity moved = a.RemoveRow(row);
    if (!moved.IsNull()) Slots_[static_cast<size_t>(moved.Index)].Row = row;
}

// Going from {A, B} to {B, C} carries B over, default-constructs C and leaves A behind with the
// old row. The new row is pushed and filled before the old one is removed, since the values are
// read from there.
void World::MoveEntity(Entity e, uint32_t to) {
    Slot& slot = Slots_[static_cast<size_t>(e.Index)];
    if (slot.Archetype == to) return;
    Archetype& src = *Archetypes_[slot.Archetype];
    Archetype& dst = *Archetypes_[to];
    const uint32_t srcRow = slot.Row;
    const uint32_t dstRow = PushRow(dst, e);
    for (uint32_t c = 0; c < dst.ColumnCount(); ++c) {
        Column& dc = dst.ColumnAt(static_cast<int32_t>(c));
        const int32_t sci = src.ColumnOf(dc.Type);
        if (sci >= 0) {
            Column& sc = src.ColumnAt(sci);
            if (dc.Size) {
                if (dc.Info->TriviallyCopyable) std::memcpy(dc.At(dstRow), sc.At(srcRow), dc.Size);
                else dc.Info->MoveConstruct(dc.At(dstRow), sc.At(srcRow));
            }
            // The enabled bit lives outside the value, so it is carried separately, for tags too;
            // a disabled component stays disabled across the move.
            if (dc.Info->Enableable) dc.SetEnabled(dstRow, sc.IsEnabled(srcRow));
        } else if (dc.Size) {
            dc.Info->DefaultConstruct(dc.At(dstRow));
        }
    }
    RemoveRow(src, srcRow);
    slot.Archetype = to;
    slot.Row = dstRow;
}

// ---- entities -----------------------------------------------------------------------------

Entity World::CreateEntity() {
    if (RefuseInIteration("CreateEntity")) return Entity::Null();
    int32_t index;
    if (!FreeSlots_.empty()) {
        index = FreeSlots_.back();
        FreeSlots_.pop_back();
    } else {
        index = static_cast<int32_t>(Slots_.size());
        Slots_.push_back({});
        // Every slot can be free at once: the free list never grows while entities come and go.
        if (FreeSlots_.capacity() < Slots_.capacity()) FreeSlots_.reserve(Slots_.capacity());
    }
    Slot& s = Slots_[static_cast<size_t>(index)];
    const Entity e{index, s.Version};
    s.Archetype = 0;
    s.Remains = false;
    s.Row = PushRow(*Archetypes_[0], e);
    ++LiveEntities_;
    return e;
}

// Takes the row out while the slot still says where it is, then marks the slot free. Exists tests
// the archetype as well as the version, so a handle with the coming version is not alive until
// CreateEntity gives the slot out again.
void World::FreeSlot(Entity e) {
    Slot& s = Slots_[static_cast<size_t>(e.Index)];
    RemoveRow(*Archetypes_[s.Archetype], s.Row);
    s.Archetype = kNoArchetype;
    s.Remains = false;
    // Versions stay positive, so a slot never hands out the null entity's version 0.
    s.Version = s.Version == 0x7FFFFFFF ? 1 : s.Version + 1;
    FreeSlots_.push_back(e.Index);
    --LiveEntities_;
}

// Without cleanup components the slot is freed at once. Otherwise the entity moves to a table of
// just its cleanup types and keeps its version, so its handle still passes Exists. A second
// destroy changes nothing.
void World::DestroyOne(Entity e) {
    if (!Exists(e)) return;
    Slot& s = Slots_[static_cast<size_t>(e.Index)];
    if (s.Remains) return;
    const Archetype& a = *Archetypes_[s.Archetype];
    if (!a.HasCleanup()) {
        FreeSlot(e);
        return;
    }
    ScratchTypes_.clear();
    for (TypeId t : a.Types())
        if (TypeInfoOf(t).Cleanup) ScratchTypes_.push_back(t);
    // The filtered list keeps the order of the archetype's own types, so it is already sorted as
    // ArchetypeFor requires.
    const uint32_t to = ArchetypeFor(ScratchTypes_);
    MoveEntity(e, to);
    Slots_[static_cast<size_t>(e.Index)].Remains = true;
}

// Members are destroyed through DestroyOne, so a group listed on a member is not followed further.
// The Remains test keeps an entity that is already destroyed from taking its group along again.
void World::DestroyEntity(Entity e) {
    if (RefuseInIteration("DestroyEntity")) return;
    if (!Exists(e)) return;
    const TypeId group = BufferTypeIdOf<InstanceGroup>();
    if (auto* g = static_cast<BufferStorage<InstanceGroup>*>(GetRaw(e, group)); g && !Slots_[static_cast<size_t>(e.Index)].Remains) {
        // The members are copied out first, because destroying them moves rows and can relocate
        // the buffer being read.
        Scratch_.clear();
        for (const InstanceGroup& m : g->Items) Scratch_.push_back(m.Value);
        for (Entity m : Scratch_)
            if (m != e) DestroyOne(m);
    }
    DestroyOne(e);
}

namespace {
// Maps a group member to the copy at the same position and leaves other references alone: from {P,
// Q} to {P2, Q2}, Q becomes Q2 and an outside entity R stays R. The search is linear, and both
// vectors must outlive the object.
class GroupRemap final : public EntityRemap {
public:
    GroupRemap(const std::vector<Entity>& from, const std::vector<Entity>& to) : From_(from), To_(to) {}
    Entity Map(Entity e) const override {
        for (size_t i = 0; i < From_.size(); ++i)
            if (From_[i] == e) return To_[i];
        return e;
    }

private:
    const std::vector<Entity>& From_;
    const std::vector<Entity>& To_;
};
}  // namespace

Entity World::Instantiate(Entity source) { return InstantiateInto(source, kNoArchetype); }

// Works in two passes: copy every member's row, then remap references once all copies exist.
// Returns Null during an iteration and for a source that is gone or only remains for cleanup.
Entity World::InstantiateInto(Entity source, uint32_t into) {
    if (RefuseInIteration("Instantiate")) return Entity::Null();
    if (!Exists(source) || Slots_[static_cast<size_t>(source.Index)].Remains) return Entity::Null();
    std::vector<Entity>& members = ScratchMembers_;
    members.clear();
    if (auto* g = static_cast<BufferStorage<InstanceGroup>*>(GetRaw(source, BufferTypeIdOf<InstanceGroup>()))) {
        // The source goes in first whether or not the group lists it, so the first copy is the one
        // to return. Members that no longer exist are skipped.
        members.push_back(source);
        for (const InstanceGroup& m : g->Items)
            if (m.Value != source && Exists(m.Value)) members.push_back(m.Value);
    } else {
        members.push_back(source);
    }
    std::vector<Entity>& copies = ScratchCopies_;
    copies.clear();
    const TypeId templateTag = TypeIdOf<TemplateTag>();
    for (Entity m : members) {
        const uint32_t srcArch = Slots_[static_cast<size_t>(m.Index)].Archetype;
        const uint32_t instanceArch = ArchetypeWithout(srcArch, templateTag);
        // The requested table applies to a lone source only; members of a larger group each go to
        // their own archetype without TemplateTag.
        const uint32_t dstArch = into != kNoArchetype && members.size() == 1 ? into : instanceArch;
        // This may grow Slots_, so the slot reference is taken after it. The new entity starts in
        // archetype 0, and its row there is dropped before it gets one in the target table.
        const Entity c = CreateEntity();
        Slot& cs = Slots_[static_cast<size_t>(c.Index)];
        RemoveRow(*Archetypes_[0], cs.Row);
        Archetype& dst = *Archetypes_[dstArch];
        const uint32_t row = PushRow(dst, c);
        cs.Archetype = dstArch;
        cs.Row = row;
        // Fetched after the push: the source may live in the same archetype, which can grow.
        Archetype& src = *Archetypes_[srcArch];
        const uint32_t srcRow = Slots_[static_cast<size_t>(m.Index)].Row;
        for (uint32_t ci = 0; ci < dst.ColumnCount(); ++ci) {
            Column& dc = dst.ColumnAt(static_cast<int32_t>(ci));
            const int32_t sci = src.ColumnOf(dc.Type);
            if (sci < 0) {
                // A component the copy is about to get: as an add would make it, enabled.
                if (dc.Size) dc.Info->DefaultConstruct(dc.At(row));
                continue;
            }
            const Column& sc = src.ColumnAt(sci);
            if (dc.Size) {
                if (dc.Info->TriviallyCopyable) {
                    std::memcpy(dc.At(row), sc.At(srcRow), dc.Size);
                } else if (dc.Info->CopyConstruct) {
                    dc.Info->CopyConstruct(dc.At(row), sc.At(srcRow));
                } else {
                    // The row still needs a constructed value, so a type without a copy
                    // constructor gets a default one and the instance is made anyway.
                    EngineLog::Error(fmt::format("ecs: {} cannot be copied; the instance gets a default one", dc.Info->Name));
                    dc.Info->DefaultConstruct(dc.At(row));
                }
            }
            if (dc.Info->Enableable) dc.SetEnabled(row, sc.IsEnabled(srcRow));
        }
        copies.push_back(c);
    }
    const GroupRemap remap(members, copies);
    // Runs after the copy loop so that references work in both directions: the first member may
    // point to the last, whose copy did not exist when the first was made.
    for (Entity c : copies) {
        const Slot& cs = Slots_[static_cast<size_t>(c.Index)];
        Archetype& a = *Archetypes_[cs.Archetype];
        for (uint32_t ci = 0; ci < a.ColumnCount(); ++ci) {
            Column& col = a.ColumnAt(static_cast<int32_t>(ci));
            if (col.Info->Remap) col.Info->Remap(col.At(cs.Row), remap);
        }
    }
    return copies.front();
}

// ---- components ---------------------------------------------------------------------------

void* World::AddComponentRaw(Entity e, TypeId t) {
    if (RefuseInIteration("AddComponent")) return nullptr;
    if (!Exists(e)) return nullptr;
    const Slot& s = Slots_[static_cast<size_t>(e.Index)];
    const uint32_t to = ArchetypeWith(s.Archetype, t);
    MoveEntity(e, to);
    const Slot& after = Slots_[static_cast<size_t>(e.Index)];
    return Archetypes_[after.Archetype]->Get(t, after.Row);
}

bool World::RemoveComponentRaw(Entity e, TypeId t) {
    if (RefuseInIteration("RemoveComponent")) return false;
    if (!Exists(e)) return false;
    const Slot& s = Slots_[static_cast<size_t>(e.Index)];
    if (!Archetypes_[s.Archetype]->Has(t)) return false;
    MoveEntity(e, ArchetypeWithout(s.Archetype, t));
    const Slot& after = Slots_[static_cast<size_t>(e.Index)];
    // An entity held only by cleanup components ends here: with two of them, the first removal
    // leaves it in place and the second frees its slot.
    if (after.Remains && !Archetypes_[after.Archetype]->HasCleanup()) FreeSlot(e);
    return true;
}

// Returns false for a gone entity, an absent component or one that is not enableable. No
// structural change may run alongside, since the row is looked up without a lock.
bool World::SetEnabledAtomic(Entity e, TypeId t, bool enabled) {
    if (!Exists(e)) return false;
    const Slot& s = Slots_[static_cast<size_t>(e.Index)];
    Archetype& a = *Archetypes_[s.Archetype];
    const int32_t c = a.ColumnOf(t);
    if (c < 0) return false;
    Column& col = a.ColumnAt(c);
    if (!col.Info->Enableable) return false;
    // One word holds the bits of 64 rows: row 70 is bit 6 of word 1. A plain read and write from
    // two jobs could lose one of two flips in the same word. Relaxed order is enough for the bit
    // itself but publishes no other data.
    std::atomic_ref<uint64_t> word(col.Enabled[s.Row >> 6]);
    const uint64_t bit = uint64_t{1} << (s.Row & 63);
    if (enabled) word.fetch_or(bit, std::memory_order_relaxed);
    else word.fetch_and(~bit, std::memory_order_relaxed);
    return true;
}

// Not refused during an iteration, because flipping a bit moves no row.
bool World::SetEnabledRaw(Entity e, TypeId t, bool enabled) {
    if (!Exists(e)) return false;
    const Slot& s = Slots_[static_cast<size_t>(e.Index)];
    Archetype& a = *Archetypes_[s.Archetype];
    const int32_t c = a.ColumnOf(t);
    if (c < 0) return false;
    Column& col = a.ColumnAt(c);
    if (!col.Info->Enableable) return false;
    col.SetEnabled(s.Row, enabled);
    return true;
}

// ---- queries ------------------------------------------------------------------------------

QueryData& World::ResolveQuery(const QueryDesc& desc) {
    auto it = Queries_.find(desc);
    if (it == Queries_.end()) {
        auto q = std::make_unique<QueryData>();
        q->Desc = desc;
        it = Queries_.emplace(desc, std::move(q)).first;
    }
    QueryData& q = *it->second;
    RefreshQuery(q);
    return q;
}

// Looks only at archetypes added since SeenArchetypes; earlier ones were already decided. Absent
// types are tested once per archetype, while enableable ones are noted as columns whose bits must
// be checked per row.
void World::MatchNewArchetypes(QueryData& q) {
    const QueryDesc& d = q.Desc;
    for (uint32_t ai = q.SeenArchetypes; ai < Archetypes_.size(); ++ai) {
        const Archetype& a = *Archetypes_[ai];
        if (a.IsTemplate() && !d.IncludeTemplates) continue;
        QueryMatch m;
        m.Archetype = ai;
        bool ok = true;
        for (int i = 0; i < d.AllCount && ok; ++i) {
            const int32_t c = a.ColumnOf(d.All[static_cast<size_t>(i)]);
            if (c < 0) {
                ok = false;
                break;
            }
            m.Columns[static_cast<size_t>(i)] = static_cast<int16_t>(c);
            if (!d.IncludeDisabled && a.ColumnAt(c).Info->Enableable) {
                bool dup = false;
                // A type listed twice in All would name the same column twice, and one check per
                // row is enough.
                for (int k = 0; k < m.AllFilterCount; ++k) dup = dup || m.AllFilter[static_cast<size_t>(k)] == c;
                if (!dup) m.AllFilter[m.AllFilterCount++] = static_cast<int16_t>(c);
            }
        }
        for (int i = 0; i < d.NoneCount && ok; ++i) {
            const int32_t c = a.ColumnOf(d.None[static_cast<size_t>(i)]);
            if (c < 0) continue;
            // An excluded type that can be disabled does not rule the table out, since rows with
            // it disabled still qualify; its column goes to the row filter. With IncludeDisabled,
            // mere presence rules the table out.
            if (d.IncludeDisabled || !a.ColumnAt(c).Info->Enableable) ok = false;
            else m.NoneFilter[m.NoneFilterCount++] = static_cast<int16_t>(c);
        }
        if (ok) q.Matches.push_back(m);
    }
    q.SeenArchetypes = static_cast<uint32_t>(Archetypes_.size());
}

// Keeps one query per type id so repeated calls skip the map lookup, and refreshes it each time
// for new archetypes. The scan stops at the second hit.
Entity World::SingletonEntity(TypeId t) {
    if (SingletonQueries_.size() <= t) SingletonQueries_.resize(t + 1, nullptr);
    if (!SingletonQueries_[t]) {
        QueryDesc d;
        d.AddAll(t);
        SingletonQueries_[t] = &ResolveQuery(d);
    }
    QueryData& q = *SingletonQueries_[t];
    RefreshQuery(q);
    Entity found = Entity::Null();
    int found_count = 0;
    for (const QueryMatch& m : q.Matches) {
        const Archetype& a = *Archetypes_[m.Archetype];
        const uint32_t n = a.Count();
        if (n == 0) continue;
        // No enable bit to check, so the whole table counts: three rows make the result Null at
        // once.
        if (!m.Filtered()) {
            found_count += static_cast<int>(n);
            if (found_count > 1) return Entity::Null();
            found = a.Entities()[0];
            continue;
        }
        // The query asks for a single type, so a filtered match has exactly this one column to
        // test.
        const Column& col = a.ColumnAt(m.AllFilter[0]);
        for (uint32_t r = 0; r < n; ++r) {
            if (!col.IsEnabled(r)) continue;
            if (++found_count > 1) return Entity::Null();
            found = a.Entities()[r];
        }
    }
    return found;
}

// ---- snapshot -----------------------------------------------------------------------------

namespace {
// The early return keeps memcpy from being called with the null pointer an empty buffer may give.
void PutBytes(std::vector<std::byte>& out, const void* data, size_t n) {
    if (n == 0) return;
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, data, n);
}
template <class T>
void Put(std::vector<std::byte>& out, const T& v) {
    PutBytes(out, &v, sizeof(T));
}
// Objects go in with their padding zeroed, so equal records give equal images. The clearing works
// on an aligned copy: the image itself has no alignment.
void PutObjects(std::vector<std::byte>& out, const void* data, size_t size, size_t count, void (*clearPadding)(void*)) {
    if (!clearPadding) {
        PutBytes(out, data, size * count);
        return;
    }
    // Rounds the size up to whole units: if max_align_t has 32 bytes, a 40-byte record takes (40 +
    // 31) / 32 = 2 of them.
    std::vector<std::max_align_t> scratch((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(scratch.data(), static_cast<const std::byte*>(data) + i * size, size);
        clearPadding(scratch.data());
        PutBytes(out, scratch.data(), size);
    }
}
}  // namespace

void World::WriteSnapshot(std::vector<std::byte>& out) const {
    out.clear();
    Put(out, static_cast<uint64_t>(Slots_.size()));
    for (size_t i = 0; i < Slots_.size(); ++i) {
        const Slot& s = Slots_[i];
        Put(out, s.Version);
        // State 0 is a free slot, 1 a live entity and 2 the remains of a destroyed one. A free
        // slot writes its version and state and nothing more.
        Put(out, static_cast<uint8_t>(s.Archetype == kNoArchetype ? 0 : (s.Remains ? 2 : 1)));
        if (s.Archetype == kNoArchetype) continue;
        const Archetype& a = *Archetypes_[s.Archetype];
        // Columns in name order: type ids depend on registration order, names do not.
        std::vector<const Column*> cols;
        for (uint32_t c = 0; c < a.ColumnCount(); ++c) cols.push_back(&a.ColumnAt(static_cast<int32_t>(c)));
        // A component and a buffer may share a name; the component then comes first, which keeps
        // the order fixed.
        std::sort(cols.begin(), cols.end(), [](const Column* x, const Column* y) {
            if (x->Info->Name != y->Info->Name) return x->Info->Name < y->Info->Name;
            return x->Info->IsBuffer < y->Info->IsBuffer;
        });
        Put(out, static_cast<uint32_t>(cols.size()));
        for (const Column* col : cols) {
            const ComponentTypeInfo& info = *col->Info;
            PutBytes(out, info.Name.data(), info.Name.size());
            // Bit 0 marks a buffer and bit 1 an enabled component, so an enabled buffer gives 3. A
            // type that cannot be disabled leaves bit 1 clear.
            Put(out, static_cast<uint8_t>((info.IsBuffer ? 1 : 0) | (info.Enableable && col->IsEnabled(s.Row) ? 2 : 0)));
            if (info.IsBuffer) {
                if (info.BufferLength) {
                    const void* obj = col->At(s.Row);
                    const size_t len = info.BufferLength(obj);
                    Put(out, static_cast<uint64_t>(len));
                    PutObjects(out, info.BufferData(obj), info.ElementSize, len, info.ClearPadding);
                }
            } else if (col->Size && info.TriviallyCopyable) {
                // Components that are not trivially copyable add just their name and flags, so a
                // difference in their values does not show in the image.
                PutObjects(out, col->At(s.Row), col->Size, 1, info.ClearPadding);
            }
        }
    }
}

}  // namespace platform::ecs
