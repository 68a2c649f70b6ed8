// A reference that a view template sets by path: the object (or its component of type T) at a
// relative path of child names under the component's own object, "." for that object itself.
// Templates read from descriptions carry only the path and are resolved on first use in each copy;
// templates built in code may set Value directly, and a deep copy points it at the copy's own object.
#pragma once

#include <string>
#include <type_traits>

#include "app/Utility/ObjectHelper.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/SceneObject.h"

namespace battle {

template <typename T>
struct ViewRef {
    platform::engine::Ref<T> Value;
    std::string Path;

    T* Get() const { return Value.Get(); }
    explicit operator bool() const { return Value.Get() != nullptr; }
    T* operator->() const { return Value.Get(); }

    // Finds the target under root when only the path is known; true when there is one afterwards.
    bool Resolve(platform::engine::SceneObject& root) {
        if (Value.Get() != nullptr || Path.empty()) return Value.Get() != nullptr;
        platform::engine::SceneObject* at = Path == "." ? &root : app::ObjectHelper::Find(&root, Path);
        if (at == nullptr) return false;
        if constexpr (std::is_same_v<T, platform::engine::SceneObject>)
            Value = platform::engine::RefTo(at);
        else
            Value = platform::engine::RefTo(at->GetComponent<T>());
        return Value.Get() != nullptr;
    }
    void Remap(const platform::engine::ReferenceMap& map) { Value = map.Map(Value); }
};

}  // namespace battle
