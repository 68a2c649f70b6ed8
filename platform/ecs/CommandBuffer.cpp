#include "platform/ecs/CommandBuffer.h"

#include <algorithm>
#include <iterator>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fmt/format.h>

#include "platform/ecs/World.h"
#include "platform/engine/EngineLog.h"

namespace platform::ecs {

using detail::CommandHeader;
using detail::CommandOp;
using Page = detail::CommandPage;
using detail::CommandPage;
using platform::engine::EngineLog;

namespace {

constexpr size_t kPageSize = 64 * 1024;
constexpr std::align_val_t kPageAlign{16};

const char* OpName(CommandOp op) {
    switch (op) {
        case CommandOp::Create: return "CreateEntity";
        case CommandOp::Instantiate: return "Instantiate";
        case CommandOp::Add: return "AddComponent";
        case CommandOp::Set: return "SetComponent";
        case CommandOp::Remove: return "RemoveComponent";
        case CommandOp::SetEnabled: return "SetComponentEnabled";
        case CommandOp::AddBuffer: return "AddBuffer";
        case CommandOp::Append: return "AppendToBuffer";
        case CommandOp::Destroy: return "DestroyEntity";
    }
    return "?";
}

class DeferredRemap final : public EntityRemap {
public:
    explicit DeferredRemap(const std::vector<Entity>& created) : Created_(created) {}
    Entity Map(Entity e) const override {
        if (!e.IsDeferred()) return e;
        const size_t i = static_cast<size_t>(-(static_cast<int64_t>(e.Index) + 1));
        return i < Created_.size() ? Created_[i] : Entity::Null();
    }

private:
    const std::vector<Entity>& Created_;
};

}  // namespace

CommandPages::~CommandPages() {
    for (const Page& p : Free_) ::operator delete(p.Data, kPageAlign);
}

CommandPage CommandPages::Take(size_t minCapacity) {
    std::lock_guard lock(Mutex_);
    WindowNeed_ = std::max(WindowNeed_, ++InUse_);
    for (size_t i = Free_.size(); i-- > 0;) {
        if (Free_[i].Capacity >= minCapacity) {
            Page p = Free_[i];
            Free_[i] = Free_.back();
            Free_.pop_back();
            return p;
        }
    }
    Page p;
    p.Capacity = std::max(kPageSize, minCapacity);
    p.Data = static_cast<std::byte*>(::operator new(p.Capacity, kPageAlign));
    return p;
}

void CommandPages::GiveBack(std::vector<Page>& pages) {
    if (pages.empty()) return;
    std::lock_guard lock(Mutex_);
    for (Page& p : pages) {
        p.Used = 0;
        Free_.push_back(p);
    }
    InUse_ -= pages.size();
    pages.clear();
}

void CommandPages::Settle(size_t wanted) {
    std::lock_guard lock(Mutex_);
    while (Free_.size() < wanted) {
        Page p;
        p.Capacity = kPageSize;
        p.Data = static_cast<std::byte*>(::operator new(p.Capacity, kPageAlign));
        Free_.push_back(p);
    }
    WindowNeed_ = std::max(WindowNeed_, InUse_ + wanted);
    if (++Playbacks_ >= kReleaseWindow) {
        Release(std::max(WindowNeed_, PreviousNeed_));
        PreviousNeed_ = WindowNeed_;
        WindowNeed_ = InUse_;
        Playbacks_ = 0;
    }
}

void CommandPages::Release(size_t keep) {
    const size_t held = InUse_ + Free_.size();
    if (held <= keep) return;
    // The front of the list holds the pages that went unused longest (pages come back at the
    // end, and recording takes them from there).
    const size_t excess = std::min(held - keep, Free_.size());
    size_t freed = 0;
    for (size_t i = 0; i < excess; ++i) {
        freed += Free_[i].Capacity;
        ::operator delete(Free_[i].Data, kPageAlign);
    }
    Free_.erase(Free_.begin(), Free_.begin() + static_cast<std::ptrdiff_t>(excess));
#if defined(__GLIBC__)
    // Memory freed in the middle of the heap stays with the process until something reuses it; a
    // burst's worth is handed back to the system at once, so that what the battle grows into next
    // does not stack on top of it.
    if (freed >= 16 * kPageSize) malloc_trim(0);
#endif
}

size_t CommandPages::Bytes() const {
    std::lock_guard lock(Mutex_);
    size_t bytes = InUse_ * kPageSize;  // pages in use are counted at the usual size
    for (const Page& p : Free_) bytes += p.Capacity;
    return bytes;
}

CommandBuffer::CommandBuffer(World& world) : World_(&world), Pages_(&world.CommandPagePool()), Streams_(2) {}

CommandBuffer::~CommandBuffer() { Clear(); }

CommandBuffer::ParallelWriter CommandBuffer::AsParallelWriter() {
    const size_t needed = 2 + World_->Jobs().WorkerCount();
    if (Streams_.size() < needed) {
        Streams_.resize(needed);
        Runs_.reserve(needed);  // now, not at the first playback with keyed commands
    }
    return ParallelWriter(this);
}

CommandHeader* CommandBuffer::Allocate(Stream& s, size_t payloadSize, size_t) {
    const size_t size = detail::kHeaderSize + ((payloadSize + 15) & ~size_t{15});
    // A page is left part-empty only when the next command does not fit.
    if (s.Pages.empty() || s.Pages.back().Capacity - s.Pages.back().Used < size) s.Pages.push_back(Pages_->Take(size));
    Page& page = s.Pages.back();
    auto* h = reinterpret_cast<CommandHeader*>(page.Data + page.Used);
    page.Used += size;
    *h = CommandHeader{};
    h->Size = static_cast<uint32_t>(size);
    return h;
}

void CommandBuffer::Stamp(Stream& s, CommandHeader* h, int32_t key) {
    if (&s == &Streams_[0]) {
        h->Batch = 0;
        h->Sequence = SerialSequence_++;
        h->SortKey = 0;
    } else {
        JobContext& ctx = *s.Context;
        h->Batch = ctx.Batch;
        h->Sequence = ctx.Sequence++;
        h->SortKey = key;
        if (!HasKeyed_.load(std::memory_order_relaxed)) HasKeyed_.store(true, std::memory_order_relaxed);
    }
    ++s.Count;
}

Entity CommandBuffer::RecordCreate(Stream& s, CommandOp op, Entity source, int32_t key) {
    const int32_t d = NextDeferred_.fetch_add(1, std::memory_order_relaxed);
    CommandHeader* h = Allocate(s, 0, 1);
    h->Op = op;
    h->Target = source;
    h->Deferred = d;
    Stamp(s, h, key);
    return Entity{-(d + 1), 0};
}

void CommandBuffer::Record(Stream& s, CommandOp op, Entity e, TypeId type, int32_t key) {
    CommandHeader* h = Allocate(s, 0, 1);
    h->Op = op;
    h->Target = e;
    h->Type = type;
    Stamp(s, h, key);
}

void CommandBuffer::RecordEnabled(Stream& s, Entity e, TypeId type, bool enabled, int32_t key) {
    CommandHeader* h = Allocate(s, 0, 1);
    h->Op = CommandOp::SetEnabled;
    h->Target = e;
    h->Type = type;
    h->Flag = enabled;
    Stamp(s, h, key);
}

template <class F>
void CommandBuffer::ForEachCommand(Stream& s, F&& f) {
    for (Page& page : s.Pages) {
        for (size_t off = 0; off < page.Used;) {
            auto* h = reinterpret_cast<CommandHeader*>(page.Data + off);
            off += h->Size;
            f(*h);
        }
    }
}

bool CommandBuffer::IsEmpty() const {
    for (const Stream& s : Streams_)
        if (s.Count) return false;
    return true;
}

void CommandBuffer::DestroyPayload(CommandHeader& h) {
    if (h.HasPayload && h.Ops->Destroy) h.Ops->Destroy(reinterpret_cast<std::byte*>(&h) + detail::kHeaderSize);
    h.HasPayload = false;
}

void CommandBuffer::Apply(CommandHeader& h) {
    World& w = *World_;
    const DeferredRemap remap(Created_);
    const Entity target = remap.Map(h.Target);
    void* payload = reinterpret_cast<std::byte*>(&h) + detail::kHeaderSize;
    auto skipped = [&] {
        EngineLog::Warning(fmt::format("ecs: {} skipped: entity {}:{} has no {}", OpName(h.Op), target.Index,
                                       target.Version, TypeInfoOf(h.Type).Name));
    };
    switch (h.Op) {
        case CommandOp::Create:
            Created_[static_cast<size_t>(h.Deferred)] = w.CreateEntity();
            return;
        case CommandOp::Instantiate:
            Created_[static_cast<size_t>(h.Deferred)] = w.Instantiate(target);
            return;
        case CommandOp::Destroy:
            w.DestroyEntity(target);
            return;
        default:
            break;
    }
    // Found once: a set, enable or append changes no archetype.
    const EntityLocation at = w.Locate(target);
    if (!at.Exists()) return;
    switch (h.Op) {
        case CommandOp::Add: {
            // Moved ahead with the rest of its run, the entity usually has the component already.
            void* dst = at.Has(h.Type) && !w.InIteration() ? at.Get(h.Type) : w.AddComponentRaw(target, h.Type);
            if (dst && h.HasPayload) {
                if (h.Ops->Remap) h.Ops->Remap(payload, remap);
                h.Ops->Assign(dst, payload);
            }
            return;
        }
        case CommandOp::Set: {
            if (!at.Has(h.Type)) return skipped();
            void* dst = at.Get(h.Type);
            if (dst && h.HasPayload) {
                if (h.Ops->Remap) h.Ops->Remap(payload, remap);
                h.Ops->Assign(dst, payload);
            }
            return;
        }
        case CommandOp::Remove:
            w.RemoveComponentRaw(target, h.Type);
            return;
        case CommandOp::SetEnabled:
            if (!at.SetEnabled(h.Type, h.Flag)) skipped();
            return;
        case CommandOp::AddBuffer: {
            void* storage = at.Has(h.Type) && !w.InIteration() ? at.Get(h.Type) : w.AddComponentRaw(target, h.Type);
            if (storage) TypeInfoOf(h.Type).ClearBuffer(storage);
            return;
        }
        case CommandOp::Append: {
            void* storage = at.Get(h.Type);
            if (!storage) return skipped();
            if (h.Ops->Remap) h.Ops->Remap(payload, remap);
            h.Ops->Assign(storage, payload);
            return;
        }
        default:
            return;
    }
}

namespace {
// A playback list that must grow gets half as much again as it needs (what Shrink leaves it too),
// so a buffer whose playbacks swing in size meets its growth once, not at each new largest one.
template <class T>
void Reserve(std::vector<T>& list, size_t needed) {
    if (list.capacity() < needed) list.reserve(needed + needed / 2);
}
}  // namespace

void CommandBuffer::SortKeyed() {
    // Each stream is one worker's, and a worker takes its batches in rising order, so a stream is
    // nearly always in order already: it is only checked, and the streams are merged. The order is
    // the same as a full sort's, since no two commands share their key, batch and sequence.
    Sorted_.clear();
    Runs_.clear();
    if (Runs_.capacity() < Streams_.size()) Runs_.reserve(Streams_.size());
    size_t keyed = 0;
    for (size_t i = 1; i < Streams_.size(); ++i) keyed += Streams_[i].Count;
    Reserve(Sorted_, keyed);
    for (size_t i = 1; i < Streams_.size(); ++i) {
        const size_t begin = Sorted_.size();
        ForEachCommand(Streams_[i], [&](CommandHeader& h) {
            const uint64_t key = static_cast<uint32_t>(h.SortKey) ^ 0x80000000u;
            Sorted_.push_back({(key << 32) | h.Batch, h.Sequence, &h});
        });
        if (Sorted_.size() == begin) continue;
        const auto first = Sorted_.begin() + static_cast<std::ptrdiff_t>(begin);
        if (!std::is_sorted(first, Sorted_.end(), Before)) std::sort(first, Sorted_.end(), Before);
        Runs_.push_back(Sorted_.size());
    }
    // Room for the whole merge at once: how the batches fall to the workers changes from frame to
    // frame (more so on a busy machine), and a warm frame must not allocate for it.
    Reserve(Merged_, Sorted_.size());
    size_t begin = Runs_.empty() ? 0 : Runs_[0];
    for (size_t r = 1; r < Runs_.size(); ++r) {
        const auto first = Sorted_.begin();
        const auto middle = first + static_cast<std::ptrdiff_t>(begin);
        const auto last = first + static_cast<std::ptrdiff_t>(Runs_[r]);
        if (!Before(*middle, *(middle - 1))) {
            begin = Runs_[r];
            continue;
        }
        Merged_.clear();
        std::merge(first, middle, middle, last, std::back_inserter(Merged_), Before);
        std::copy(Merged_.begin(), Merged_.end(), first);
        begin = Runs_[r];
    }
}

namespace {
bool IsStructural(CommandOp op) {
    return op == CommandOp::Create || op == CommandOp::Instantiate || op == CommandOp::Add ||
           op == CommandOp::AddBuffer || op == CommandOp::Remove || op == CommandOp::Destroy;
}
bool IsAddOn(const CommandHeader& c, int32_t deferred) {
    return (c.Op == CommandOp::Add || c.Op == CommandOp::AddBuffer) && c.Target == Entity{-(deferred + 1), 0};
}
}  // namespace

// A new entity usually gets a dozen components one command after another. Played one by one, each
// add moves the entity's whole row to the next table; here the run of adds is looked at first and
// the entity moved once, straight to the table the last add reaches. The commands are then played
// as before, each add finding its component already there, so the result is the same: the same
// tables, made in the same order (each table of the way is still looked up, and made when new), the
// same rows, values and enabled states. A run ends at the first structural command on any other
// entity, a removal or destruction of this one, or a set, enable or append on this one of a type it
// would not have had yet at that point (which is skipped and reported when played).
// Where the run of adds on one entity (the commands `isTarget` picks) that starts at `begin` ends,
// by the rule above; `to` goes from the table it holds to the one the run's adds reach, and `adds`
// counts them.
template <class IsTarget>
size_t CommandBuffer::ScanAdds(size_t begin, IsTarget&& isTarget, uint32_t& to, int32_t& adds) {
    const World& w = *World_;
    size_t end = begin;
    for (; end < Order_.size(); ++end) {
        const CommandHeader& c = *Order_[end];
        if (!isTarget(c.Target)) {
            if (IsStructural(c.Op)) break;
            continue;
        }
        if (c.Op == CommandOp::Add || c.Op == CommandOp::AddBuffer) {
            to = ArchetypeWith(to, c.Type);
            ++adds;
            continue;
        }
        if (IsStructural(c.Op) || !w.Archetypes_[to]->Has(c.Type)) break;
    }
    return end;
}

size_t CommandBuffer::MoveForAdds(size_t first) {
    World& w = *World_;
    const DeferredRemap remap(Created_);
    const Entity target = remap.Map(Order_[first]->Target);
    if (!w.Exists(target)) return first + 1;
    const uint32_t from = w.Slots_[static_cast<size_t>(target.Index)].Archetype;
    uint32_t to = from;
    int32_t adds = 0;
    const size_t end = ScanAdds(first, [&](Entity e) { return remap.Map(e) == target; }, to, adds);
    if (adds > 1 && to != from) w.MoveEntity(target, to);
    return end;
}

namespace {
constexpr size_t kHeaderAhead = 16;
constexpr size_t kSlotAhead = 8;
constexpr size_t kTargetAhead = 4;

// Without reading it (that would wait for it): a header and a small payload, which need not
// start a line.
void Prefetch(const CommandHeader* h) {
    __builtin_prefetch(h);
    __builtin_prefetch(reinterpret_cast<const std::byte*>(h) + 63);
}
}  // namespace

uint32_t CommandBuffer::ArchetypeWith(uint32_t from, TypeId t) {
    // A table's add edges never change once made, so an edge seen before is the world's answer.
    Edge& e = Edges_[(from * 31u + t) & (kEdges - 1)];
    if (e.From == from && e.Type == t) return e.To;
    const uint32_t to = World_->ArchetypeWith(from, t);
    e = {from, t, to};
    return to;
}

void CommandBuffer::PrefetchTarget(const CommandHeader& h) const {
    const Entity e = h.Target;
    // A deferred target is made by this playback, right before the commands on it.
    if (e.Index < 0 || static_cast<size_t>(e.Index) >= World_->Slots_.size()) return;
    const World::Slot& slot = World_->Slots_[static_cast<size_t>(e.Index)];
    if (slot.Archetype == World::kNoArchetype || h.Type == InvalidTypeId) return;
    const Archetype& a = *World_->Archetypes_[slot.Archetype];
    const int32_t c = a.ColumnOf(h.Type);
    if (c < 0) return;
    const Column& col = a.ColumnAt(c);
    if (col.Size) __builtin_prefetch(col.At(slot.Row), 1);
    else if (col.Info->Enableable) __builtin_prefetch(&col.Enabled[slot.Row >> 6], 1);
}

// An instance that gets a run of adds right away is made straight in the table the run reaches:
// the same as making it in its template's table and moving it there (the tables of the way looked
// up, and made when new, in the same order; the same rows, values and enabled states), without
// the move. The run is found as MoveForAdds finds it (ScanAdds). Returns where the run ends, or `at` when the
// instance is played as usual (a group, a source gone or held by cleanup components).
size_t CommandBuffer::InstantiateForAdds(size_t at) {
    World& w = *World_;
    const CommandHeader& h = *Order_[at];
    const DeferredRemap remap(Created_);
    const Entity source = remap.Map(h.Target);
    if (w.InIteration() || !w.Exists(source)) return at;
    const World::Slot& slot = w.Slots_[static_cast<size_t>(source.Index)];
    if (slot.Remains || w.Archetypes_[slot.Archetype]->Has(BufferTypeIdOf<InstanceGroup>())) return at;
    const uint32_t from = w.ArchetypeWithout(slot.Archetype, TypeIdOf<TemplateTag>());
    // Until it is made, only this buffer's commands can name the instance, by its deferred entity.
    const Entity target{-(h.Deferred + 1), 0};
    uint32_t to = from;
    int32_t adds = 0;
    const size_t end = ScanAdds(at + 1, [&](Entity e) { return e == target; }, to, adds);
    Created_[static_cast<size_t>(h.Deferred)] = w.InstantiateInto(source, to);
    return end;
}

void CommandBuffer::Playback() {
    const size_t deferred = static_cast<size_t>(NextDeferred_.load(std::memory_order_relaxed));
    Reserve(Created_, deferred);
    Created_.assign(deferred, Entity::Null());
    Order_.clear();
    size_t commands = 0;
    for (const Stream& s : Streams_) commands += s.Count;
    Reserve(Order_, commands);
    ForEachCommand(Streams_[0], [&](CommandHeader& h) { Order_.push_back(&h); });
    if (HasKeyed_.load(std::memory_order_relaxed)) {
        SortKeyed();
        for (SortEntry& e : Sorted_) Order_.push_back(e.Command);
    }
    size_t runEnd = 0;
    const size_t n = Order_.size();
    for (size_t i = 0; i < n; ++i) {
        // Commands recorded by the workers sit in other cores' caches, and each one's target in a
        // table row of its own: both are asked for ahead, the header a few commands before its
        // target (which the header names).
        if (i + kHeaderAhead < n) Prefetch(Order_[i + kHeaderAhead]);
        if (i + kSlotAhead < n) World_->PrefetchLocation(Order_[i + kSlotAhead]->Target);
        if (i + kTargetAhead < n) PrefetchTarget(*Order_[i + kTargetAhead]);
        CommandHeader& h = *Order_[i];
        if (h.Op == CommandOp::Instantiate && i + 1 < n && IsAddOn(*Order_[i + 1], h.Deferred)) {
            const size_t end = InstantiateForAdds(i);
            if (end != i) {
                runEnd = end;
                continue;
            }
        }
        if (i >= runEnd && (h.Op == CommandOp::Add || h.Op == CommandOp::AddBuffer)) runEnd = MoveForAdds(i);
        Apply(h);
        DestroyPayload(h);
    }
    Order_.clear();
    Reset();
}

void CommandBuffer::Clear() {
    for (Stream& s : Streams_) ForEachCommand(s, [&](CommandHeader& h) { DestroyPayload(h); });
    Reset();
}

void CommandBuffer::Reset() {
    size_t bytes = 0;
    size_t commands = 0;
    for (const Stream& s : Streams_) {
        for (const Page& p : s.Pages) bytes += p.Used;
        commands += s.Count;
    }
    // Enough pages for the same volume however it is spread over the streams next time, so a
    // steady workload stops allocating after its first frame.
    const size_t wanted = (bytes + kPageSize - 1) / kPageSize + Streams_.size();
    for (Stream& s : Streams_) {
        Pages_->GiveBack(s.Pages);
        s.Count = 0;
    }
    Pages_->Settle(wanted);
    WindowCommands_ = std::max(WindowCommands_, commands);
    if (++WindowPlaybacks_ >= kReleaseWindow) {
        Release(std::max(WindowCommands_, PreviousCommands_));
        PreviousCommands_ = WindowCommands_;
        WindowCommands_ = 0;
        WindowPlaybacks_ = 0;
    }
    for (Stream& s : Streams_)
        if (s.Pages.capacity() < wanted) s.Pages.reserve(wanted * 2);
    NextDeferred_.store(0, std::memory_order_relaxed);
    HasKeyed_.store(false, std::memory_order_relaxed);
    SerialSequence_ = 0;
    Created_.clear();
}

namespace {
// A list kept for more than twice what the windows needed, by at least a page's worth, is made
// anew with half as much again as they needed (one allocation, once per burst; none when they
// needed nothing).
template <class T>
void Shrink(std::vector<T>& list, size_t needed) {
    const size_t room = needed + needed / 2;
    if (list.capacity() <= 2 * needed || (list.capacity() - room) * sizeof(T) < kPageSize) return;
    std::vector<T> fresh;
    fresh.reserve(room);
    list.swap(fresh);
}
}  // namespace

void CommandBuffer::Release(size_t commands) {
    // Nothing in these lists outlives the playback that filled them.
    Shrink(Order_, commands);
    Shrink(Sorted_, commands);
    Shrink(Merged_, commands);
    Shrink(Created_, commands);
}

}  // namespace platform::ecs
