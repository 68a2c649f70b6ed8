// The entity world: entities, their components and buffers in archetype storage, queries,
// lookups, singletons, world resources, the world's time, the job pool and the systems.
//
// Structural changes (create, destroy, add, remove) made directly on the world belong to the main
// thread outside any iteration; systems make theirs through their command buffer. Reading and
// writing component values in place, and enabling or disabling them, is not structural.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ecs/Archetype.h"
#include "platform/ecs/BuiltinComponents.h"
#include "platform/ecs/ComponentType.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/ecs/EntityLocation.h"
#include "platform/ecs/JobPool.h"
#include "platform/ecs/QueryDesc.h"

namespace platform::ecs {

template <class... Ts>
class EntityQuery;
template <class T>
class ComponentLookup;
template <class T>
class BufferLookup;
class SystemBase;
class CommandPages;

// The world's clock as systems see it: copied from the engine clock once per frame by the world
// clock step, and replaced by the fixed step inside the fixed-step group.
struct WorldTime {
    double ElapsedTime = 0;
    float DeltaTime = 0;
};

namespace detail {
uint32_t NextResourceId();
template <class T>
uint32_t ResourceIdOf() {
    static const uint32_t id = NextResourceId();
    return id;
}
[[noreturn]] void MissingComponent(std::string_view what, Entity e);
}  // namespace detail

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- entities -------------------------------------------------------------------------
    Entity CreateEntity();
    template <class... Cs>
    Entity CreateEntity(Cs... components) {
        const Entity e = CreateEntity();
        (AddComponent<Cs>(e, std::move(components)), ...);
        return e;
    }
    bool Exists(Entity e) const {
        if (e.Index < 0 || static_cast<size_t>(e.Index) >= Slots_.size()) return false;
        const Slot& s = Slots_[static_cast<size_t>(e.Index)];
        return s.Version == e.Version && s.Archetype != kNoArchetype;
    }
    // Destroying an entity with cleanup components strips every other component and leaves it
    // alive until the last cleanup component is removed. An instance takes the entities it was
    // instantiated with along. Destroying a gone entity is a no-op.
    void DestroyEntity(Entity e);
    // Copies every component of the template (or of its InstanceGroup), with its enabled state,
    // and remaps the references inside the group to the copies. TemplateTag is not copied.
    Entity Instantiate(Entity source);
    // Entities alive, remains of destroyed entities with cleanup components included.
    int32_t EntityCount() const { return LiveEntities_; }

    // ---- components -----------------------------------------------------------------------
    // Adds or, when present, overwrites. A new enableable component starts enabled.
    template <class T>
    bool AddComponent(Entity e, T value = T{}) {
        void* p = AddComponentRaw(e, TypeIdOf<T>());
        if (!p) return false;
        if constexpr (!std::is_empty_v<T>) *static_cast<T*>(p) = std::move(value);
        return true;
    }
    // Only when present.
    template <class T>
    bool SetComponent(Entity e, T value) {
        T* p = TryGetComponent<T>(e);
        if (!p) return false;
        *p = std::move(value);
        return true;
    }
    template <class T>
    bool RemoveComponent(Entity e) { return RemoveComponentRaw(e, TypeIdOf<T>()); }
    // Present, whether enabled or not.
    template <class T>
    bool HasComponent(Entity e) const { return HasRaw(e, TypeIdOf<T>()); }
    template <class T>
    bool IsComponentEnabled(Entity e) const { return IsEnabledRaw(e, TypeIdOf<T>()); }
    template <class T>
    bool SetComponentEnabled(Entity e, bool enabled) {
        static_assert(detail::IsEnableable<T>(), "the component is not enableable");
        return SetEnabledRaw(e, TypeIdOf<T>(), enabled);
    }
    // Null when absent (disabled components are readable).
    template <class T>
    T* TryGetComponent(Entity e) {
        static_assert(!std::is_empty_v<T>, "a tag has no value");
        return static_cast<T*>(GetRaw(e, TypeIdOf<T>()));
    }
    template <class T>
    const T* TryGetComponent(Entity e) const {
        return const_cast<World*>(this)->TryGetComponent<T>(e);
    }
    template <class T>
    T& GetComponent(Entity e) {
        T* p = TryGetComponent<T>(e);
        if (!p) detail::MissingComponent(TypeInfoOf(TypeIdOf<T>()).Name, e);
        return *p;
    }

    // ---- buffers --------------------------------------------------------------------------
    // Adds an empty buffer, emptying one already there.
    template <class T>
    DynamicBuffer<T> AddBuffer(Entity e) {
        auto* s = static_cast<BufferStorage<T>*>(AddComponentRaw(e, BufferTypeIdOf<T>()));
        if (s) s->Items.clear();
        return DynamicBuffer<T>(s);
    }
    // IsCreated() is false when the entity has no such buffer.
    template <class T>
    DynamicBuffer<T> GetBuffer(Entity e) {
        return DynamicBuffer<T>(static_cast<BufferStorage<T>*>(GetRaw(e, BufferTypeIdOf<T>())));
    }
    template <class T>
    bool HasBuffer(Entity e) const { return HasRaw(e, BufferTypeIdOf<T>()); }
    template <class T>
    bool RemoveBuffer(Entity e) { return RemoveComponentRaw(e, BufferTypeIdOf<T>()); }
    template <class T>
    bool IsBufferEnabled(Entity e) const { return IsEnabledRaw(e, BufferTypeIdOf<T>()); }
    template <class T>
    bool SetBufferEnabled(Entity e, bool enabled) {
        static_assert(detail::IsEnableable<T>(), "the buffer is not enableable");
        return SetEnabledRaw(e, BufferTypeIdOf<T>(), enabled);
    }

    // ---- type-erased access (command playback, lookups) ------------------------------------
    // Returns the component's storage (a default-constructed value when new); null for a gone
    // entity, during an iteration, and for tags (which have no storage; check Exists instead).
    void* AddComponentRaw(Entity e, TypeId t);
    bool RemoveComponentRaw(Entity e, TypeId t);
    bool HasRaw(Entity e, TypeId t) const { return Locate(e).Has(t); }
    bool IsEnabledRaw(Entity e, TypeId t) const { return Locate(e).IsEnabled(t); }
    bool SetEnabledRaw(Entity e, TypeId t, bool enabled);
    // The same as one atomic update of the row's bit word, for jobs that flip bits of distinct
    // entities concurrently.
    bool SetEnabledAtomic(Entity e, TypeId t, bool enabled);
    void* GetRaw(Entity e, TypeId t) { return Locate(e).Get(t); }
    // Asks for the memory Locate(e) reads first, for a loop that finds many scattered entities:
    // asked for a few rows ahead, they arrive while the rows before them are worked on.
    void PrefetchLocation(Entity e) const {
        if (e.Index >= 0 && static_cast<size_t>(e.Index) < Slots_.size())
            __builtin_prefetch(&Slots_[static_cast<size_t>(e.Index)]);
    }
    // The entity's archetype and row, for several reads of one entity; empty for a gone entity.
    // Holds until the next structural change.
    EntityLocation Locate(Entity e) const {
        if (!Exists(e)) return {};
        const Slot& s = Slots_[static_cast<size_t>(e.Index)];
        return {Archetypes_[s.Archetype].get(), s.Row};
    }

    // ---- needs ------------------------------------------------------------------------------
    // Entities that carry the type (enabled or not), templates left out. Kept up to date by every
    // structural change, so reading it costs nothing.
    int32_t LiveCount(TypeId t) const { return LiveCount_[t]; }
    template <class T>
    int32_t LiveCount() const { return LiveCount_[TypeIdOf<T>()]; }

    // ---- singletons --------------------------------------------------------------------------
    // The one non-template entity with the component enabled; Null when there is none or more.
    Entity SingletonEntity(TypeId t);
    template <class T>
    Entity GetSingletonEntity() { return SingletonEntity(TypeIdOf<T>()); }
    template <class T>
    bool HasSingleton() { return !SingletonEntity(TypeIdOf<T>()).IsNull(); }
    template <class T>
    T* TryGetSingleton() {
        const Entity e = SingletonEntity(TypeIdOf<T>());
        return e.IsNull() ? nullptr : TryGetComponent<T>(e);
    }
    template <class T>
    T& GetSingleton() {
        T* p = TryGetSingleton<T>();
        if (!p) detail::MissingComponent(TypeInfoOf(TypeIdOf<T>()).Name, Entity::Null());
        return *p;
    }
    template <class T>
    DynamicBuffer<T> GetSingletonBuffer() {
        const Entity e = SingletonEntity(BufferTypeIdOf<T>());
        return e.IsNull() ? DynamicBuffer<T>() : GetBuffer<T>(e);
    }

    // ---- queries and lookups (EntityQuery.h, ComponentLookup.h) -----------------------------
    template <class... Ts>
    EntityQuery<Ts...> Query();
    template <class T>
    ComponentLookup<T> Lookup();
    template <class T>
    BufferLookup<T> LookupBuffer();

    QueryData& ResolveQuery(const QueryDesc& desc);
    // Matches archetypes made since the query last looked.
    void RefreshQuery(QueryData& q) {
        if (q.SeenArchetypes != Archetypes_.size()) MatchNewArchetypes(q);
    }
    Archetype& ArchetypeAt(uint32_t i) { return *Archetypes_[i]; }
    uint32_t ArchetypeCount() const { return static_cast<uint32_t>(Archetypes_.size()); }

    // Direct structural changes are refused while an iteration is running.
    void BeginIteration() { ++IterationDepth_; }
    void EndIteration() { --IterationDepth_; }
    bool InIteration() const { return IterationDepth_ > 0; }

    // ---- resources, time, jobs --------------------------------------------------------------
    // World resources are objects the world does not own (the engine clock, the physics world).
    template <class T>
    void SetResource(T* resource) {
        const uint32_t id = detail::ResourceIdOf<T>();
        if (Resources_.size() <= id) Resources_.resize(id + 1, nullptr);
        Resources_[id] = resource;
    }
    template <class T>
    T* GetResource() const {
        const uint32_t id = detail::ResourceIdOf<T>();
        return id < Resources_.size() ? static_cast<T*>(Resources_[id]) : nullptr;
    }

    const WorldTime& Time() const { return Time_; }
    void SetTime(const WorldTime& t) { Time_ = t; }

    JobPool& Jobs() { return *Jobs_; }
    // 0 (the default) runs every job on the main thread; results are the same for any count.
    void SetWorkerCount(uint32_t workers);

    // ---- systems ------------------------------------------------------------------------------
    // The world owns its systems for its whole life; each is created (OnCreate) here. A system
    // that gives no name is named after its type.
    template <class S, class... Args>
    S& CreateSystem(Args&&... args) {
        auto owned = std::make_unique<S>(std::forward<Args>(args)...);
        S& s = *owned;
        AdoptSystem(std::move(owned), detail::ShortTypeName<S>());
        return s;
    }
    std::span<const std::unique_ptr<SystemBase>> Systems() const { return Systems_; }

    // A byte image of the whole world (entities by index, their component types by name, enabled
    // bits, the bytes of trivially copyable components and buffers). Equal worlds give equal images.
    void WriteSnapshot(std::vector<std::byte>& out) const;

private:
    static constexpr uint32_t kNoArchetype = 0xFFFFFFFFu;
    struct Slot {
        int32_t Version = 1;
        uint32_t Archetype = kNoArchetype;
        uint32_t Row = 0;
        bool Remains = false;  // destroyed, held by cleanup components
    };

    friend class SystemBase;
    friend class CommandBuffer;  // playback moves an entity once for a run of adds
    CommandPages& CommandPagePool() { return *CommandPages_; }
    void AdoptSystem(std::unique_ptr<SystemBase> system, std::string_view typeName);

    uint32_t ArchetypeFor(const std::vector<TypeId>& sortedTypes);
    uint32_t ArchetypeWith(uint32_t from, TypeId t);
    uint32_t ArchetypeWithout(uint32_t from, TypeId t);
    uint32_t PushRow(Archetype& a, Entity e);
    void RemoveRow(Archetype& a, uint32_t row);
    void MoveEntity(Entity e, uint32_t to);
    // Instantiate, with a copy of a lone source made straight in `into` (kNoArchetype: the
    // source's own table without TemplateTag), a table holding every component of that one: the
    // same as making it there and then adding the rest, each default-made and enabled.
    Entity InstantiateInto(Entity source, uint32_t into);
    void FreeSlot(Entity e);
    void DestroyOne(Entity e);
    void CountRow(const Archetype& a, int32_t delta);
    void MatchNewArchetypes(QueryData& q);
    bool RefuseInIteration(const char* what) const;

    std::vector<Slot> Slots_;
    std::vector<int32_t> FreeSlots_;
    int32_t LiveEntities_ = 0;
    std::vector<std::unique_ptr<Archetype>> Archetypes_;
    std::map<std::vector<TypeId>, uint32_t> ArchetypeBySignature_;
    std::vector<int32_t> LiveCount_;
    std::map<QueryDesc, std::unique_ptr<QueryData>> Queries_;
    std::vector<QueryData*> SingletonQueries_;
    std::vector<void*> Resources_;
    WorldTime Time_;
    std::unique_ptr<JobPool> Jobs_;
    // Before the systems, so that it outlives their command buffers.
    std::unique_ptr<CommandPages> CommandPages_;
    std::vector<std::unique_ptr<SystemBase>> Systems_;
    int32_t IterationDepth_ = 0;
    std::vector<Entity> Scratch_;
    std::vector<Entity> ScratchCopies_;
    std::vector<Entity> ScratchMembers_;
    std::vector<TypeId> ScratchTypes_;
};

}  // namespace platform::ecs
