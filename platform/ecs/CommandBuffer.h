// Deferred structural changes. A system records into its own buffer during its update and the
// buffer is played back before the update returns. Entities the buffer creates are deferred
// entities (negative indices) until playback; they may be used as targets and inside component
// and buffer payloads of the same buffer, and are replaced by the real entities at playback.
//
// Jobs record through a ParallelWriter with a sort key (the entity's index in the query). Playback
// applies the plain commands first, in record order, then the keyed ones stably by key, then by
// record order, so the result never depends on threads.
//
// Playback skips a command whose entity is gone (destroying it again is a no-op); a set, append or
// enable on a live entity lacking the component is skipped and logged with the component's name.
// Command pages come from the world's CommandPages, which every buffer of the world shares: the
// buffers of a frame play back one after another, so they need the pages of the largest frame of
// one, not of each. The storage is kept between frames, so a warmed-up buffer records and plays
// without allocating; what a one-off burst needed beyond that goes back to the heap once the
// world's buffers have played kReleaseWindow times without needing it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ecs/ComponentType.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/ecs/JobPool.h"

namespace platform::ecs {

class World;

namespace detail {

enum class CommandOp : uint8_t {
    Create,
    Instantiate,
    Add,
    Set,
    Remove,
    SetEnabled,
    AddBuffer,
    Append,
    Destroy,
};

// What playback does with a payload of one type.
struct PayloadOps {
    void (*Assign)(void* dst, void* src);  // component: move-assign; buffer: append (move)
    void (*Destroy)(void* obj);            // null when trivially destructible
    void (*Remap)(void* obj, const EntityRemap& remap);  // null without entity references
};

template <class T>
void RemapPayload(void* obj, const EntityRemap& remap) {
    static_cast<T*>(obj)->VisitEntities([&](Entity& e) { e = remap.Map(e); });
}

template <class T>
constexpr auto RemapFor() -> void (*)(void*, const EntityRemap&) {
    if constexpr (HasEntityRefs<T>) return &RemapPayload<T>;
    else return nullptr;
}

template <class T>
inline constexpr PayloadOps ComponentPayloadOps{
    [](void* dst, void* src) { *static_cast<T*>(dst) = std::move(*static_cast<T*>(src)); },
    std::is_trivially_destructible_v<T> ? nullptr : +[](void* obj) { static_cast<T*>(obj)->~T(); },
    RemapFor<T>(),
};

template <class T>
inline constexpr PayloadOps ElementPayloadOps{
    [](void* storage, void* src) { static_cast<BufferStorage<T>*>(storage)->Items.push_back(std::move(*static_cast<T*>(src))); },
    std::is_trivially_destructible_v<T> ? nullptr : +[](void* obj) { static_cast<T*>(obj)->~T(); },
    RemapFor<T>(),
};

struct CommandHeader {
    uint32_t Size;  // header and payload, a multiple of 16
    CommandOp Op;
    bool Flag;      // SetEnabled: the state
    bool HasPayload;
    uint8_t Reserved;
    TypeId Type;
    Entity Target;
    int32_t Deferred;  // Create, Instantiate: the deferred entity's number
    uint32_t Batch;
    uint32_t Sequence;
    int32_t SortKey;
    const PayloadOps* Ops;
};
inline constexpr size_t kHeaderSize = (sizeof(CommandHeader) + 15) & ~size_t{15};

struct CommandPage {
    size_t Capacity = 0;
    size_t Used = 0;
    std::byte* Data = nullptr;
};

}  // namespace detail

// The pages of one world's command buffers (World owns it). Buffers take pages while they record,
// from any thread, and give every page back when they play or clear.
class CommandPages {
public:
    // Playbacks of the world's buffers a need must stay away for before its pages go: the pages
    // kept are the most that were in use, with what the buffers asked to keep, at once in this
    // window and the one before.
    static constexpr uint32_t kReleaseWindow = 8192;

    CommandPages() = default;
    ~CommandPages();
    CommandPages(const CommandPages&) = delete;
    CommandPages& operator=(const CommandPages&) = delete;

    detail::CommandPage Take(size_t minCapacity);
    // Takes back pages of a buffer that played or cleared (and empties the list).
    void GiveBack(std::vector<detail::CommandPage>& pages);
    // After a buffer gave its pages back: keeps at least `wanted` pages free for its next frame
    // and counts one playback of the window.
    void Settle(size_t wanted);
    // Bytes of pages held, in use or free.
    size_t Bytes() const;

private:
    void Release(size_t keep);

    mutable std::mutex Mutex_;
    std::vector<detail::CommandPage> Free_;
    size_t InUse_ = 0;
    size_t WindowNeed_ = 0;    // the most pages needed at once in this window
    size_t PreviousNeed_ = 0;  // and in the one before
    uint32_t Playbacks_ = 0;
};

class CommandBuffer {
public:
    explicit CommandBuffer(World& world);
    ~CommandBuffer();
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    World& GetWorld() const { return *World_; }

    Entity CreateEntity() { return RecordCreate(Serial(), detail::CommandOp::Create, Entity::Null(), SerialKey()); }
    Entity Instantiate(Entity source) { return RecordCreate(Serial(), detail::CommandOp::Instantiate, source, SerialKey()); }
    void DestroyEntity(Entity e) { Record(Serial(), detail::CommandOp::Destroy, e, InvalidTypeId, SerialKey()); }
    // Adds, or overwrites the value when present.
    template <class T>
    void AddComponent(Entity e, T value = T{}) { RecordValue(Serial(), detail::CommandOp::Add, e, std::move(value), SerialKey()); }
    template <class T>
    void SetComponent(Entity e, T value) { RecordValue(Serial(), detail::CommandOp::Set, e, std::move(value), SerialKey()); }
    template <class T>
    void RemoveComponent(Entity e) { Record(Serial(), detail::CommandOp::Remove, e, TypeIdOf<T>(), SerialKey()); }
    template <class T>
    void SetComponentEnabled(Entity e, bool enabled) {
        static_assert(detail::IsEnableable<T>(), "the component is not enableable");
        RecordEnabled(Serial(), e, TypeIdOf<T>(), enabled, SerialKey());
    }
    // Adds an empty buffer, emptying one already there.
    template <class T>
    void AddBuffer(Entity e) { Record(Serial(), detail::CommandOp::AddBuffer, e, BufferTypeIdOf<T>(), SerialKey()); }
    template <class T>
    void RemoveBuffer(Entity e) { Record(Serial(), detail::CommandOp::Remove, e, BufferTypeIdOf<T>(), SerialKey()); }
    template <class T>
    void AppendToBuffer(Entity e, T element) { RecordElement(Serial(), e, std::move(element), SerialKey()); }
    template <class T>
    void SetBufferEnabled(Entity e, bool enabled) { RecordEnabled(Serial(), e, BufferTypeIdOf<T>(), enabled, SerialKey()); }

    // Records from jobs. Each call names the sort key of the entity it is about.
    class ParallelWriter {
    public:
        Entity CreateEntity(int32_t key) { return B_->RecordCreate(B_->Worker(), detail::CommandOp::Create, Entity::Null(), key); }
        Entity Instantiate(int32_t key, Entity source) { return B_->RecordCreate(B_->Worker(), detail::CommandOp::Instantiate, source, key); }
        void DestroyEntity(int32_t key, Entity e) { B_->Record(B_->Worker(), detail::CommandOp::Destroy, e, InvalidTypeId, key); }
        template <class T>
        void AddComponent(int32_t key, Entity e, T value = T{}) { B_->RecordValue(B_->Worker(), detail::CommandOp::Add, e, std::move(value), key); }
        template <class T>
        void SetComponent(int32_t key, Entity e, T value) { B_->RecordValue(B_->Worker(), detail::CommandOp::Set, e, std::move(value), key); }
        template <class T>
        void RemoveComponent(int32_t key, Entity e) { B_->Record(B_->Worker(), detail::CommandOp::Remove, e, TypeIdOf<T>(), key); }
        template <class T>
        void SetComponentEnabled(int32_t key, Entity e, bool enabled) {
            static_assert(detail::IsEnableable<T>(), "the component is not enableable");
            B_->RecordEnabled(B_->Worker(), e, TypeIdOf<T>(), enabled, key);
        }
        template <class T>
        void AddBuffer(int32_t key, Entity e) { B_->Record(B_->Worker(), detail::CommandOp::AddBuffer, e, BufferTypeIdOf<T>(), key); }
        template <class T>
        void RemoveBuffer(int32_t key, Entity e) { B_->Record(B_->Worker(), detail::CommandOp::Remove, e, BufferTypeIdOf<T>(), key); }
        template <class T>
        void AppendToBuffer(int32_t key, Entity e, T element) { B_->RecordElement(B_->Worker(), e, std::move(element), key); }
        template <class T>
        void SetBufferEnabled(int32_t key, Entity e, bool enabled) { B_->RecordEnabled(B_->Worker(), e, BufferTypeIdOf<T>(), enabled, key); }

    private:
        friend class CommandBuffer;
        explicit ParallelWriter(CommandBuffer* b) : B_(b) {}
        CommandBuffer* B_;
    };
    // Call on the main thread before the jobs start.
    ParallelWriter AsParallelWriter();

    bool IsEmpty() const;
    // Applies every command and empties the buffer. Main thread, outside any iteration.
    void Playback();
    // Drops every command unplayed.
    void Clear();

    // Bytes of command pages the buffers of this buffer's world hold, in use or kept.
    size_t WorldPageBytes() const { return Pages_->Bytes(); }

    // Playbacks (and clears) of this buffer a need of its playback lists must stay away for
    // before they shrink: what they keep is the most that this window and the one before needed.
    static constexpr uint32_t kReleaseWindow = 128;

private:
    using Page = detail::CommandPage;
    // Pages in use, the last one being filled. Pages come from the world's shared pages, so a
    // frame's commands need the same pages whichever threads recorded them.
    struct Stream {
        std::vector<Page> Pages;
        uint32_t Count = 0;
        JobContext* Context = nullptr;  // the recording thread's, found once per keyed command
    };
    struct SortEntry {
        uint64_t Primary;
        uint32_t Sequence;
        detail::CommandHeader* Command;
    };
    static bool Before(const SortEntry& a, const SortEntry& b) {
        return a.Primary != b.Primary ? a.Primary < b.Primary : a.Sequence < b.Sequence;
    }

    Stream& Serial() { return Streams_[0]; }
    Stream& Worker() {
        JobContext& ctx = CurrentJob();
        const size_t i = 1 + ctx.Worker;
        Stream& s = Streams_[i < Streams_.size() ? i : 1];
        s.Context = &ctx;
        return s;
    }
    int32_t SerialKey() const { return 0; }

    detail::CommandHeader* Allocate(Stream& s, size_t payloadSize, size_t payloadAlign);
    void Stamp(Stream& s, detail::CommandHeader* h, int32_t key);
    Entity RecordCreate(Stream& s, detail::CommandOp op, Entity source, int32_t key);
    void Record(Stream& s, detail::CommandOp op, Entity e, TypeId type, int32_t key);
    void RecordEnabled(Stream& s, Entity e, TypeId type, bool enabled, int32_t key);
    template <class T>
    void RecordValue(Stream& s, detail::CommandOp op, Entity e, T&& value, int32_t key) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_empty_v<U>) {
            Record(s, op, e, TypeIdOf<U>(), key);
        } else {
            static_assert(alignof(U) <= 16, "over-aligned component");
            detail::CommandHeader* h = Allocate(s, sizeof(U), alignof(U));
            h->Op = op;
            h->Type = TypeIdOf<U>();
            h->Target = e;
            h->HasPayload = true;
            h->Ops = &detail::ComponentPayloadOps<U>;
            new (reinterpret_cast<std::byte*>(h) + detail::kHeaderSize) U(std::forward<T>(value));
            Stamp(s, h, key);
        }
    }
    template <class T>
    void RecordElement(Stream& s, Entity e, T&& element, int32_t key) {
        using U = std::remove_cvref_t<T>;
        static_assert(alignof(U) <= 16, "over-aligned buffer element");
        detail::CommandHeader* h = Allocate(s, sizeof(U), alignof(U));
        h->Op = detail::CommandOp::Append;
        h->Type = BufferTypeIdOf<U>();
        h->Target = e;
        h->HasPayload = true;
        h->Ops = &detail::ElementPayloadOps<U>;
        new (reinterpret_cast<std::byte*>(h) + detail::kHeaderSize) U(std::forward<T>(element));
        Stamp(s, h, key);
    }

    template <class F>
    void ForEachCommand(Stream& s, F&& f);
    void SortKeyed();
    template <class IsTarget>
    size_t ScanAdds(size_t begin, IsTarget&& isTarget, uint32_t& to, int32_t& adds);
    size_t MoveForAdds(size_t first);
    size_t InstantiateForAdds(size_t at);
    // The world's table with `t` added to `from`, through the edges this buffer met before.
    uint32_t ArchetypeWith(uint32_t from, TypeId t);
    void Apply(detail::CommandHeader& h);
    // Ask for the row of the command's target that playing it will write.
    void PrefetchTarget(const detail::CommandHeader& h) const;
    void DestroyPayload(detail::CommandHeader& h);
    void Reset();
    // Shrinks the playback lists kept for more than `commands`.
    void Release(size_t commands);

    World* World_;
    CommandPages* Pages_;
    std::vector<Stream> Streams_;
    std::vector<SortEntry> Sorted_;
    std::vector<size_t> Runs_;  // where each stream's commands end in Sorted_
    std::vector<SortEntry> Merged_;
    std::vector<detail::CommandHeader*> Order_;  // every command in playback order
    std::vector<Entity> Created_;
    struct Edge {
        uint32_t From = 0xFFFFFFFFu;
        TypeId Type = InvalidTypeId;
        uint32_t To = 0;
    };
    static constexpr uint32_t kEdges = 64;
    Edge Edges_[kEdges];
    // The most commands a playback of the current window and of the one before played.
    size_t WindowCommands_ = 0;
    size_t PreviousCommands_ = 0;
    uint32_t WindowPlaybacks_ = 0;
    std::atomic<int32_t> NextDeferred_{0};
    std::atomic<bool> HasKeyed_{false};
    uint32_t SerialSequence_ = 0;
};

}  // namespace platform::ecs
