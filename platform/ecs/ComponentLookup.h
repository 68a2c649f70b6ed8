// Random access to one component type or buffer type by entity. A lookup is a small value: build
// it once (in a system's OnCreate) and use it anywhere, jobs included, as long as no structural
// change happens meanwhile. A gone entity has nothing.
#pragma once

#include "platform/ecs/World.h"

namespace platform::ecs {

template <class T>
class ComponentLookup {
public:
    ComponentLookup() = default;
    explicit ComponentLookup(World& w) : W_(&w), Id_(TypeIdOf<T>()) {}

    // Present, enabled or not.
    bool HasComponent(Entity e) const { return W_->HasRaw(e, Id_); }
    bool IsEnabled(Entity e) const { return IsEnabled(W_->Locate(e)); }
    // Not structural, and atomic: jobs may flip the states of distinct entities concurrently.
    bool SetEnabled(Entity e, bool enabled) const { return W_->SetEnabledAtomic(e, Id_, enabled); }
    // Null when absent; the value is readable and writable in place, disabled or not.
    T* TryGet(Entity e) const { return static_cast<T*>(W_->GetRaw(e, Id_)); }
    bool TryGetValue(Entity e, T& out) const {
        const T* p = TryGet(e);
        if (p) out = *p;
        return p != nullptr;
    }
    // The same reads through a location found once: a caller reading several components of one
    // entity (through lookups of the same world) pays for finding it once.
    EntityLocation Locate(Entity e) const { return W_->Locate(e); }
    bool HasComponent(const EntityLocation& at) const { return at.Has(Id_); }
    bool IsEnabled(const EntityLocation& at) const { return at.IsEnabledAs<T>(Id_); }
    T* TryGet(const EntityLocation& at) const { return at.GetAs<T>(Id_); }
    T& operator[](Entity e) const {
        T* p = TryGet(e);
        if (!p) detail::MissingComponent(TypeInfoOf(Id_).Name, e);
        return *p;
    }

private:
    World* W_ = nullptr;
    TypeId Id_ = InvalidTypeId;
};

template <class T>
class BufferLookup {
public:
    BufferLookup() = default;
    explicit BufferLookup(World& w) : W_(&w), Id_(BufferTypeIdOf<T>()) {}

    bool HasBuffer(Entity e) const { return W_->HasRaw(e, Id_); }
    bool IsEnabled(Entity e) const { return W_->IsEnabledRaw(e, Id_); }
    // The same through a location found once (ComponentLookup::Locate).
    bool HasBuffer(const EntityLocation& at) const { return at.Has(Id_); }
    bool IsEnabled(const EntityLocation& at) const { return at.IsEnabled(Id_); }
    DynamicBuffer<T> TryGet(const EntityLocation& at) const {
        return DynamicBuffer<T>(static_cast<BufferStorage<T>*>(at.Get(Id_)));
    }
    bool SetEnabled(Entity e, bool enabled) const { return W_->SetEnabledAtomic(e, Id_, enabled); }
    // IsCreated() is false when absent.
    DynamicBuffer<T> TryGet(Entity e) const {
        return DynamicBuffer<T>(static_cast<BufferStorage<T>*>(W_->GetRaw(e, Id_)));
    }
    DynamicBuffer<T> operator[](Entity e) const {
        DynamicBuffer<T> b = TryGet(e);
        if (!b.IsCreated()) detail::MissingComponent(TypeInfoOf(Id_).Name, e);
        return b;
    }

private:
    World* W_ = nullptr;
    TypeId Id_ = InvalidTypeId;
};

template <class T>
ComponentLookup<T> World::Lookup() {
    return ComponentLookup<T>(*this);
}
template <class T>
BufferLookup<T> World::LookupBuffer() {
    return BufferLookup<T>(*this);
}

}  // namespace platform::ecs
