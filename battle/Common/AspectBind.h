// Binding one field of an aspect to an entity's component or buffer: each call says whether the
// entity has it, so an aspect can require every part at once.
#pragma once

#include <type_traits>

#include "platform/ecs/World.h"

namespace battle::aspect {

template <class T>
bool Bind(platform::ecs::World& world, platform::ecs::Entity e, platform::ecs::DynamicBuffer<T>& out) {
    out = world.GetBuffer<T>(e);
    return out.IsCreated();
}

template <class T>
bool Bind(platform::ecs::World& world, platform::ecs::Entity e, T*& out) {
    out = world.TryGetComponent<std::remove_const_t<T>>(e);
    return out != nullptr;
}

}  // namespace battle::aspect
