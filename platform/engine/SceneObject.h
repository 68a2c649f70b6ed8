// A scene object: a named node of the scene with an active flag, a 32-bit layer, a transform with
// ordered children and typed components. Scene objects are made and destroyed through the Engine;
// a destroyed object fails every lookup at once and is torn down at the end of the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Transform.h"

namespace platform::engine {

class Engine;

// Identifies a loaded scene; 0 is no scene (templates, kept-alive objects).
using SceneId = uint32_t;

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& Name() const { return Name_; }
    void SetName(std::string name) { Name_ = std::move(name); }

    bool ActiveSelf() const { return ActiveSelf_; }
    // Active itself and every ancestor active; a destroyed object is never active.
    bool ActiveInHierarchy() const { return ActiveInHierarchy_; }
    // Enable and disable callbacks run at once for every component whose state changes.
    void SetActive(bool active);

    int32_t Layer() const { return Layer_; }
    void SetLayer(int32_t layer) { Layer_ = layer; }

    // Kept-alive objects (and their children) survive single scene loads.
    bool KeptAlive() const { return KeptAlive_; }
    void SetKeptAlive(bool keep);

    // Template objects are data: they get no callbacks and no routines.
    bool IsTemplate() const { return IsTemplate_; }
    bool IsDestroyed() const { return !Life_->Alive; }
    std::shared_ptr<const LifeToken> Life() const { return Life_; }

    Transform& GetTransform() { return Transform_; }
    const Transform& GetTransform() const { return Transform_; }
    Engine& GetEngine() const { return *Engine_; }
    // The scene of the top-level object above this one (0 for templates and kept-alive objects).
    SceneId Scene() const;

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
        if constexpr (std::is_nothrow_constructible_v<T, Args&&...>) {
            // A reused instance keeps the components added to it in its earlier life out of
            // sight; one of the same type is made anew in the same storage.
            if (std::unique_ptr<Component> spare = TakeSpare(typeid(T))) {
                std::shared_ptr<LifeToken> life = std::move(spare->Life_);
                T* t = static_cast<T*>(spare.get());
                if constexpr (sizeof...(Args) == 0 && requires(T& x) { x.Recycle(); }) {
                    t->Recycle();  // made anew, keeping memory of its own
                } else {
                    t->~T();
                    ::new (static_cast<void*>(t)) T(std::forward<Args>(args)...);
                }
                t->Life_ = std::move(life);
                Attach(std::move(spare), &kCopyOps<T>);
                return *t;
            }
        }
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        Attach(std::move(component), &kCopyOps<T>);
        return result;
    }

    // The first live component of type T (or derived from it), or null.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : Components_)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    // f(component) for every live component, in the order added; makes no list.
    template <typename F>
    void ForEachComponent(F&& f) const {
        for (const auto& c : Components_)
            if (!c->IsDestroyed()) f(*c);
    }

    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : Components_)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }

    // This object's and its descendants' components of type T, depth first (object, then children).
    template <typename T>
    void GetComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
        // A template counts as active where its own flags are all set.
        if (!includeInactive && !(IsTemplate_ ? ActiveSelf_ : ActiveInHierarchy_)) return;
        GetComponents(out);
        for (size_t i = 0; i < Transform_.ChildCount(); ++i)
            Transform_.Child(i).Object().GetComponentsInChildren(includeInactive, out);
    }

    template <typename T>
    T* GetComponentInChildren(bool includeInactive) const {
        std::vector<T*> found;
        GetComponentsInChildren(includeInactive, found);
        return found.empty() ? nullptr : found.front();
    }

    // Removes the first live component of type T; its disable and destroy callbacks run at the end
    // of the frame, lookups fail at once. False when there is none.
    template <typename T>
    bool RemoveComponent() {
        T* c = GetComponent<T>();
        if (c == nullptr) return false;
        RemoveComponent(*c);
        return true;
    }
    void RemoveComponent(Component& component);

    // Live components in the order they were added.
    std::vector<Component*> Components() const;

private:
    friend class Engine;
    friend class Transform;
    SceneObject(Engine* engine, std::string name, bool isTemplate);

    // Copyable components are copied with their values; others start from their default state.
    template <typename T>
    static std::unique_ptr<Component> CloneOf(const Component& source) {
        if constexpr (std::is_copy_constructible_v<T>)
            return std::make_unique<T>(static_cast<const T&>(source));
        else if constexpr (std::is_default_constructible_v<T>)
            return std::make_unique<T>();
        else
            return nullptr;
    }
    // A copy put back to its source's values: through the type's own ResetFrom(source) where it
    // has one (it keeps the memory it owns), else copy-constructed in place; the caller keeps the
    // engine's own state of the component. Null where neither can be done without throwing.
    template <typename T>
    static void ResetOf(Component& copy, const Component& source) {
        if constexpr (requires(T& t, const T& s) { t.ResetFrom(s); }) {
            static_cast<T&>(copy).ResetFrom(static_cast<const T&>(source));
        } else {
            T& t = static_cast<T&>(copy);
            t.~T();
            ::new (static_cast<void*>(&t)) T(static_cast<const T&>(source));
        }
    }
    template <typename T>
    static constexpr Component::ResetFn ResetFor() {
        if constexpr (requires(T& t, const T& s) { t.ResetFrom(s); } || std::is_nothrow_copy_constructible_v<T>)
            return &ResetOf<T>;
        else
            return nullptr;
    }
    template <typename T>
    static constexpr Component::CopyOps kCopyOps{&CloneOf<T>, ResetFor<T>()};
    void Attach(std::unique_ptr<Component> component, const Component::CopyOps* ops);
    // A kept component of exactly this type, its token in its next generation, or null.
    std::unique_ptr<Component> TakeSpare(const std::type_info& type);

    Engine* Engine_;
    std::string Name_;
    std::shared_ptr<LifeToken> Life_ = std::make_shared<LifeToken>();
    Transform Transform_{this};
    std::vector<std::unique_ptr<Component>> Components_;
    // Only objects of pooled instances have one (one pointer for every other object), made the
    // first time it is needed and kept through the instance's next lives.
    struct PoolLink {
        // Of an instance made through Engine::InstantiatePooled: the template it goes back to.
        Ref<SceneObject> Source;
        // Of a reused instance: the components its earlier life added, destroyed, kept for AddComponent.
        std::vector<std::unique_ptr<Component>> Spares;
    };
    PoolLink& Pool();
    std::unique_ptr<PoolLink> Pool_;
    int32_t Layer_ = 0;
    SceneId Scene_ = 0;
    bool ActiveSelf_ = true;
    bool ActiveInHierarchy_ = false;
    bool KeptAlive_ = false;
    bool IsTemplate_;
    bool HasRemovedComponents_ = false;
    bool Finished_ = false;   // destroy callbacks delivered; freed at the end of the frame
};

}  // namespace platform::engine
