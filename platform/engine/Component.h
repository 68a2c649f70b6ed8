// A component: behaviour or data attached to one scene object, with its own enabled flag. The engine
// calls the overridable callbacks below in the order of the frame list (FrameList.h); a callback
// that throws is logged with its object's name and the frame goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/engine/ObjectRef.h"
#include "platform/engine/Routine.h"

namespace platform::engine {

class Engine;
class SceneObject;
class Transform;
class ReferenceMap;

class Component {
public:
    virtual ~Component();
    Component& operator=(const Component&) = delete;

    SceneObject& Object() const { return *Object_; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;

    bool Enabled() const { return Enabled_; }
    // Enabling or disabling calls OnEnable / OnDisable at once when the object is active.
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return Destroyed_; }
    std::shared_ptr<const LifeToken> Life() const { return Life_; }

    // Routines owned by this component: started at once (up to their first wait; from inside another
    // routine, right after that routine's step), resumed once per frame after the update callbacks,
    // held while the object is inactive, ended when stopped or when this component goes.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

protected:
    Component() noexcept = default;
    // A copy (template instantiation) takes the values and the enabled flag, never the runtime state.
    Component(const Component& other) noexcept : Enabled_(other.Enabled_) {}

    // Once, the first time the object is active in the hierarchy (on instantiation or scene load).
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Before the first update, at the start of the frame after the component became active.
    virtual void Start() {}
    // The empty defaults note that they ran: a component whose class does not override one of the
    // three per-frame callbacks leaves the engine's walk for it after its first call.
    virtual void Update() { Idle_ |= kIdleUpdate; }
    // Once per fixed step (0.02 s), before the battle's fixed-step group.
    virtual void FixedUpdate() { Idle_ |= kIdleFixedUpdate; }
    virtual void LateUpdate() { Idle_ |= kIdleLateUpdate; }
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    // At the end of the frame in which the component or its object was destroyed.
    virtual void OnDestroy() {}
    // After a deep copy: point references to objects of the copied tree at their copies.
    virtual void RemapReferences(const ReferenceMap& map) { (void)map; }

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* Object_ = nullptr;
    // Given when the component is attached (a component is never seen unattached), so that a
    // component made again in the storage of a reused one can keep the token it had.
    std::shared_ptr<LifeToken> Life_;
    using CloneFn = std::unique_ptr<Component> (*)(const Component&);
    // Puts a copy back to what copying the source gives; null where the type cannot.
    using ResetFn = void (*)(Component& copy, const Component& source);
    // One table per component type, so each component pays one pointer for both.
    struct CopyOps {
        CloneFn Clone = nullptr;
        ResetFn Reset = nullptr;
    };
    const CopyOps* Ops_ = nullptr;
    CloneFn CloneFunction() const { return Ops_ != nullptr ? Ops_->Clone : nullptr; }
    ResetFn ResetFunction() const { return Ops_ != nullptr ? Ops_->Reset : nullptr; }
    bool Enabled_ = true;
    bool Created_ = false;      // OnCreate delivered
    bool EnabledNow_ = false;   // OnEnable delivered and not yet matched by OnDisable
    bool Started_ = false;
    bool StartQueued_ = false;
    bool Registered_ = false;   // in the engine's callback list (never for template objects)
    bool Destroyed_ = false;
    bool DestroyDelivered_ = false;
    static constexpr uint8_t kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4;
    uint8_t Idle_ = 0;  // the per-frame callbacks whose empty default ran
};

// A reference to an engine object (scene object or component); null for null.
template <typename T>
Ref<T> RefTo(T* target) {
    return target != nullptr ? Ref<T>(target, target->Life()) : Ref<T>();
}

// Maps objects and components of a copied tree to their copies; anything outside the tree maps to
// itself.
class ReferenceMap {
public:
    virtual ~ReferenceMap() = default;
    virtual SceneObject* MapObject(SceneObject* source) const = 0;
    virtual Component* MapComponent(Component* source) const = 0;

    // Works for references to scene objects and to components of any type.
    template <typename T>
    Ref<T> Map(const Ref<T>& source) const {
        T* s = source.Get();
        if (s == nullptr) return source;
        T* mapped = nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            mapped = static_cast<T*>(MapComponent(s));
        else
            mapped = MapObject(s);
        return RefTo(mapped);
    }
};

}  // namespace platform::engine
