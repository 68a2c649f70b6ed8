// Scene-object utilities for the views, the start-up, the sound service and the scripts: cloning,
// creating, finding, activating and layering scene objects. Main thread. Given no object, each
// operation answers none, false or nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UIGroup.h"
#include "platform/engine/VectorTypes.h"

namespace app {

class ObjectHelper {
public:
    using SceneObject = platform::engine::SceneObject;
    using Transform = platform::engine::Transform;

    // Anything with a place in the scene: a scene object, a transform, a component, or none.
    struct Target {
        Transform* Value = nullptr;
        Target(std::nullptr_t) {}
        Target(SceneObject* o) : Value(o != nullptr && !o->IsDestroyed() ? &o->GetTransform() : nullptr) {}
        Target(Transform* t) : Value(t != nullptr && !t->Object().IsDestroyed() ? t : nullptr) {}
        Target(platform::engine::Component* c)
            : Value(c != nullptr && !c->IsDestroyed() ? &c->GetTransform() : nullptr) {}
    };

    static SceneObject* InstantiateGo(const SceneObject* source);
    static SceneObject* InstantiateGo(const SceneObject* source, Transform* parent);
    static SceneObject* InstantiateGo(const SceneObject* source, Transform* parent, bool worldPositionStays);
    static SceneObject* InstantiateGo(const SceneObject* source, platform::engine::float3 position,
                                      platform::engine::quaternion rotation);

    static SceneObject& CreateGameObject(platform::engine::Engine& engine);
    template <class... Components>
    static SceneObject& CreateGameObject(platform::engine::Engine& engine, std::string name) {
        SceneObject& o = engine.CreateObject(std::move(name));
        (o.AddComponent<Components>(), ...);
        return o;
    }

    static void DontDestroyOnSceneChanged(SceneObject* object);
    static platform::engine::Animator* GetAnimator(SceneObject* object);
    // False without an animation controller; a failed set is logged as a warning and still true.
    static bool TryAniSetBool(SceneObject* object, std::string_view name, bool value);

    static Transform* GetTransform(Target target) { return target.Value; }
    // The object at the relative path of child names under the target, or none.
    static SceneObject* Find(Target target, std::string_view path);
    // Depth first below the target (the target itself is not compared); the first hit wins.
    static SceneObject* Lookup(Target target, std::string_view name);
    // For each direct child in order: the child when its name matches, then the Lookup hit below it.
    static std::vector<SceneObject*> LookupAll(Target target, std::string_view name);
    // Destroys every direct child whose name does not contain keepName (all when it is empty), then
    // detaches the rest, which become top-level objects.
    static void DestroyAllChild(SceneObject* object, std::string_view keepName);
    // The object and its active descendants get the layer; nothing when the object has it already.
    static void SetLayer(Transform* transform, int32_t layer);
    static void SetActiveSafe(SceneObject* object, bool active);
    // Shows (opacity 1, hit tests and input on; activates the object) or hides (opacity 0, both
    // off; the object stays active); true when the shown state changed.
    static bool SetActiveByCanvasGroup(platform::engine::UIGroup* group, bool active);
    static bool GetActiveState(const platform::engine::UIGroup* group);

    template <class T>
    static T* AddComponentIfNotExists(SceneObject* object) {
        if (object == nullptr || object->IsDestroyed()) return nullptr;
        if (T* existing = object->GetComponent<T>()) return existing;
        return &object->AddComponent<T>();
    }
};

}  // namespace app
