// The place of a scene object: position, rotation and scale relative to its parent, the parent
// link and the ordered children. World values are derived through the parent chain on request.
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/VectorTypes.h"

namespace platform::engine {

class SceneObject;

class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *Object_; }

    float3 LocalPosition() const { return LocalPosition_; }
    quaternion LocalRotation() const { return LocalRotation_; }
    float3 LocalScale() const { return LocalScale_; }
    void SetLocalPosition(float3 p) { LocalPosition_ = p; }
    void SetLocalRotation(quaternion q) { LocalRotation_ = q; }
    void SetLocalScale(float3 s) { LocalScale_ = s; }

    float3 Position() const;
    quaternion Rotation() const;
    // The product of the scales up the chain (exact without rotated, non-uniformly scaled parents).
    float3 LossyScale() const;
    void SetPosition(float3 world);
    void SetRotation(quaternion world);
    float3 TransformPoint(float3 local) const;
    float3 InverseTransformPoint(float3 world) const;

    Transform* Parent() const { return Parent_; }
    Transform& Root();
    const Transform& Root() const { return const_cast<Transform*>(this)->Root(); }
    size_t ChildCount() const { return Children_.size(); }
    Transform& Child(size_t index) const { return *Children_[index]; }
    size_t SiblingIndex() const;
    // Null parent makes a top-level object. With worldPositionStays the world place is kept,
    // otherwise the local values are. Refused (logged) for a cycle or a template/live mix.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    // Every child becomes a top-level object, keeping its world place.
    void DetachChildren();
    bool IsChildOf(const Transform& ancestor) const;
    // A relative path of child names separated by '/', first match at each level; null if none.
    Transform* Find(std::string_view path) const;

private:
    friend class SceneObject;
    friend class Engine;
    explicit Transform(SceneObject* object) : Object_(object) {}
    void RemoveChild(Transform* child);

    SceneObject* Object_;
    Transform* Parent_ = nullptr;
    std::vector<Transform*> Children_;
    float3 LocalPosition_{};
    quaternion LocalRotation_ = quaternion::identity();
    float3 LocalScale_{1, 1, 1};
};

// Rotation helpers shared by transforms and their users.
float3 Rotate(quaternion q, float3 v);
// Inverse of a rotation; the zero quaternion gives identity.
quaternion Inverse(quaternion q);

}  // namespace platform::engine
