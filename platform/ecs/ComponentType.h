// What the runtime knows of a component type, and how a type says what kind of component it is.
//
// A component is any movable C++ type. Kinds are declared with static members, so the struct stays
// an aggregate and its size is untouched:
//   static constexpr bool Enableable = true;   // can be disabled without losing its value
//   static constexpr bool Cleanup = true;      // survives the entity's destruction until removed
// An empty struct is a tag (no storage). A type with members of owning C++ types (a list, a string,
// a pointer to an object) is stored and moved as such; copying it (template instantiation) needs a
// copy constructor.
//
// A type that holds entity references lists them, so instantiation and command playback can remap
// them:
//   template <class F> void VisitEntities(F&& f) { f(Target); for (auto& e : List) f(e); }
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ecs/Entity.h"

namespace platform::ecs {

using TypeId = uint32_t;
inline constexpr TypeId InvalidTypeId = 0xFFFFFFFFu;
inline constexpr TypeId MaxComponentTypes = 8192;

// Maps entity references when components are copied into a new context.
class EntityRemap {
public:
    virtual Entity Map(Entity e) const = 0;

protected:
    ~EntityRemap() = default;
};

template <class T>
concept HasEntityRefs = requires(T& t) { t.VisitEntities([](Entity&) {}); };

template <class T>
struct BufferStorage;

struct ComponentTypeInfo {
    TypeId Id = InvalidTypeId;
    std::string_view Name;
    uint32_t Size = 0;  // 0 for tags
    uint32_t Align = 1;
    bool Enableable = false;
    bool Cleanup = false;
    bool IsBuffer = false;
    bool TriviallyCopyable = true;
    bool Copyable = true;
    bool HasEntityRefs = false;
    uint32_t ElementSize = 0;              // for buffers of trivially copyable rows (snapshots)

    void (*DefaultConstruct)(void* dst) = nullptr;
    void (*MoveConstruct)(void* dst, void* src) = nullptr;   // leaves src destructible
    void (*CopyConstruct)(void* dst, const void* src) = nullptr;
    void (*MoveAssign)(void* dst, void* src) = nullptr;
    void (*Destroy)(void* obj) = nullptr;
    void (*Remap)(void* obj, const EntityRemap& remap) = nullptr;
    // Buffers only: element count and element bytes (trivially copyable elements only).
    size_t (*BufferLength)(const void* obj) = nullptr;
    const void* (*BufferData)(const void* obj) = nullptr;
    void (*ClearBuffer)(void* obj) = nullptr;
    // Zeroes the padding bytes of one object (a component, or a buffer's element), so that equal
    // records give equal byte images. Null where the compiler cannot say where padding lies.
    void (*ClearPadding)(void* obj) = nullptr;
};

namespace detail {

template <class T>
constexpr std::string_view RawTypeName() {
    std::string_view p = __PRETTY_FUNCTION__;
    const auto start = p.find("T = ") + 4;
    const auto end = p.find_first_of(";]", start);
    return p.substr(start, end - start);
}

// The type's own name without namespaces ("battle::CacheInitTag" gives "CacheInitTag").
template <class T>
constexpr std::string_view ShortTypeName() {
    std::string_view n = RawTypeName<T>();
    // Template arguments may hold "::" themselves; cut only before the first '<'.
    const auto lt = n.find('<');
    const auto head = lt == std::string_view::npos ? n : n.substr(0, lt);
    const auto colon = head.rfind("::");
    return colon == std::string_view::npos ? n : n.substr(colon + 2);
}

TypeId RegisterType(ComponentTypeInfo info);

template <class T>
constexpr bool IsEnableable() {
    if constexpr (requires { T::Enableable; }) return T::Enableable;
    return false;
}
template <class T>
constexpr bool IsCleanup() {
    if constexpr (requires { T::Cleanup; }) return T::Cleanup;
    return false;
}

template <class T>
constexpr bool IsCopyableComponent() {
    if constexpr (requires { T::IsBufferStorage; })
        return std::is_copy_constructible_v<typename T::Element>;
    else
        return std::is_copy_constructible_v<T>;
}

// Records copied through command buffers carry whatever bytes their padding held at the source.
template <class T>
constexpr auto PaddingClearer() -> void (*)(void*) {
#if defined(__has_builtin)
#if __has_builtin(__builtin_clear_padding)
    if constexpr (std::is_trivially_copyable_v<T> && !std::is_empty_v<T>)
        return [](void* obj) { __builtin_clear_padding(static_cast<T*>(obj)); };
#endif
#endif
    return nullptr;
}

template <class T>
ComponentTypeInfo MakeInfo() {
    ComponentTypeInfo info;
    if constexpr (requires { T::IsBufferStorage; }) {
        using E = typename T::Element;
        info.Name = ShortTypeName<E>();
        info.IsBuffer = true;
        info.ClearBuffer = [](void* obj) { static_cast<T*>(obj)->Items.clear(); };
        if constexpr (std::is_trivially_copyable_v<E>) {
            info.ElementSize = static_cast<uint32_t>(sizeof(E));
            info.BufferLength = [](const void* obj) { return static_cast<const T*>(obj)->Items.size(); };
            info.BufferData = [](const void* obj) -> const void* { return static_cast<const T*>(obj)->Items.data(); };
            info.ClearPadding = PaddingClearer<E>();
        }
    } else {
        info.Name = ShortTypeName<T>();
    }
    info.Size = std::is_empty_v<T> ? 0 : static_cast<uint32_t>(sizeof(T));
    info.Align = static_cast<uint32_t>(alignof(T));
    info.Enableable = IsEnableable<T>();
    info.Cleanup = IsCleanup<T>();
    info.TriviallyCopyable = std::is_trivially_copyable_v<T>;
    if constexpr (!requires { T::IsBufferStorage; }) info.ClearPadding = PaddingClearer<T>();
    info.Copyable = IsCopyableComponent<T>();
    info.HasEntityRefs = HasEntityRefs<T>;
    if constexpr (!std::is_empty_v<T>) {
        info.DefaultConstruct = [](void* dst) { new (dst) T(); };
        info.MoveConstruct = [](void* dst, void* src) { new (dst) T(std::move(*static_cast<T*>(src))); };
        if constexpr (IsCopyableComponent<T>())
            info.CopyConstruct = [](void* dst, const void* src) { new (dst) T(*static_cast<const T*>(src)); };
        info.MoveAssign = [](void* dst, void* src) { *static_cast<T*>(dst) = std::move(*static_cast<T*>(src)); };
        info.Destroy = [](void* obj) { static_cast<T*>(obj)->~T(); };
        if constexpr (HasEntityRefs<T>)
            info.Remap = [](void* obj, const EntityRemap& remap) {
                static_cast<T*>(obj)->VisitEntities([&](Entity& e) { e = remap.Map(e); });
            };
    }
    return info;
}

}  // namespace detail

// Runtime id of a component type, fixed for the life of the process. Ids only index tables; no
// order the runtime exposes depends on them.
template <class T>
TypeId TypeIdOf() {
    static_assert(!std::is_const_v<T> && !std::is_reference_v<T>);
    static const TypeId id = detail::RegisterType(detail::MakeInfo<T>());
    return id;
}

const ComponentTypeInfo& TypeInfoOf(TypeId id);
TypeId RegisteredTypeCount();

}  // namespace platform::ecs
