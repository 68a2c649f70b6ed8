// Where one entity's components live: its archetype and row. Finding it is the part of every
// by-entity read that does not depend on the component type, so a caller that reads several
// components of one entity finds it once and asks each lookup through it. Like a lookup, it holds
// until the next structural change; a gone entity's location is empty and has nothing.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/ecs/Archetype.h"
#include "platform/ecs/ComponentType.h"

namespace platform::ecs {

class EntityLocation {
public:
    EntityLocation() = default;
    EntityLocation(Archetype* archetype, uint32_t row) : Archetype_(archetype), Row_(row) {}

    // False for a gone entity.
    bool Exists() const { return Archetype_ != nullptr; }

    // Present, enabled or not.
    bool Has(TypeId t) const { return Archetype_ && Archetype_->Has(t); }
    // Present and, when enableable, enabled.
    bool IsEnabled(TypeId t) const {
        if (!Archetype_) return false;
        const int32_t c = Archetype_->ColumnOf(t);
        if (c < 0) return false;
        const Column& col = Archetype_->ColumnAt(c);
        return !col.Info->Enableable || col.IsEnabled(Row_);
    }
    // Not structural. False when absent or not enableable.
    bool SetEnabled(TypeId t, bool enabled) const {
        if (!Archetype_) return false;
        const int32_t c = Archetype_->ColumnOf(t);
        if (c < 0) return false;
        Column& col = Archetype_->ColumnAt(c);
        if (!col.Info->Enableable) return false;
        col.SetEnabled(Row_, enabled);
        return true;
    }
    // The component's storage; null when absent, and for tags (which have none).
    void* Get(TypeId t) const { return Archetype_ ? Archetype_->Get(t, Row_) : nullptr; }

    // The same for a caller that knows the type (`t` is TypeIdOf<T>()): its size and whether it is
    // enableable come from the declaration instead of the type's description.
    template <class T>
    bool IsEnabledAs(TypeId t) const {
        if constexpr (!detail::IsEnableable<T>()) {
            return Has(t);
        } else {
            if (!Archetype_) return false;
            const int32_t c = Archetype_->ColumnOf(t);
            return c >= 0 && Archetype_->ColumnAt(c).IsEnabled(Row_);
        }
    }
    template <class T>
    T* GetAs(TypeId t) const {
        static_assert(!std::is_empty_v<T>, "a tag has no value");
        if (!Archetype_) return nullptr;
        const int32_t c = Archetype_->ColumnOf(t);
        if (c < 0) return nullptr;
        return reinterpret_cast<T*>(Archetype_->ColumnAt(c).Data) + Row_;
    }

private:
    Archetype* Archetype_ = nullptr;
    uint32_t Row_ = 0;
};

}  // namespace platform::ecs
