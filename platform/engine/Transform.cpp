/*
 * Converts points, rotations and scales between an object's local space and the world by walking
 * the parent links. World values are computed on each call, so a change to an ancestor shows at
 * once; the world setters store only local values. Re-parenting checks the request, hands the link
 * to the engine, then uses those setters to restore the world place when asked.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/EngineLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {

float3 Rotate(quaternion q, float3 v) {
    // v' = v + 2w(u x v) + 2u x (u x v), u = (x, y, z)
    const float3 u{q.x, q.y, q.z};
    auto cross = [](float3 a, float3 b) {
        return float3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    // Both remaining terms reuse t = 2(u x v). The formula needs a unit q: with q = (0, 0, 0.707,
    // 0.707) and v = (1, 0, 0), t is (0, 1.414, 0) and the result (0, 1, 0), a quarter turn about
    // z.
    const float3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

quaternion Inverse(quaternion q) {
    // Dividing the conjugate by the squared length also inverts a quaternion that is not
    // normalised.
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n == 0.0f) return quaternion::identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

namespace {

float3 Divide(float3 a, float3 b) {
    // A zero scale has flattened that axis, so the coordinate becomes 0 instead of infinity or
    // NaN.
    auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

}  // namespace

float3 Transform::TransformPoint(float3 local) const {
    float3 p = local;
    // Each level scales, rotates, then translates, from the inside out: x = 1 under scale 2 and
    // position 5, unrotated, gives 7.
    for (const Transform* t = this; t != nullptr; t = t->Parent_)
        p = t->LocalPosition_ + Rotate(t->LocalRotation_, p * t->LocalScale_);
    return p;
}

float3 Transform::Position() const {
    return Parent_ != nullptr ? Parent_->TransformPoint(LocalPosition_) : LocalPosition_;
}

float3 Transform::InverseTransformPoint(float3 world) const {
    // The recursion undoes the outermost ancestor first; each level then reverses TransformPoint's
    // steps, so 7 becomes (7 - 5) / 2 = 1.
    const float3 inParent = Parent_ != nullptr ? Parent_->InverseTransformPoint(world) : world;
    return Divide(Rotate(Inverse(LocalRotation_), inParent - LocalPosition_), LocalScale_);
}

quaternion Transform::Rotation() const {
    quaternion q = LocalRotation_;
    // The parent goes on the left because the product applies its right operand first.
    for (const Transform* t = Parent_; t != nullptr; t = t->Parent_) q = t->LocalRotation_ * q;
    return q;
}

float3 Transform::LossyScale() const {
    float3 s = LocalScale_;
    for (const Transform* t = Parent_; t != nullptr; t = t->Parent_) s = s * t->LocalScale_;
    return s;
}

void Transform::SetPosition(float3 world) {
    LocalPosition_ = Parent_ != nullptr ? Parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(quaternion world) {
    LocalRotation_ = Parent_ != nullptr ? Inverse(Parent_->Rotation()) * world : world;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->Parent_ != nullptr) t = t->Parent_;
    return *t;
}

size_t Transform::SiblingIndex() const {
    if (Parent_ == nullptr) return 0;
    const auto& c = Parent_->Children_;
    return static_cast<size_t>(std::find(c.begin(), c.end(), this) - c.begin());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as its own child; SetParent relies on that
    // to refuse an object as its own parent.
    for (const Transform* t = this; t != nullptr; t = t->Parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::RemoveChild(Transform* child) {
    auto it = std::find(Children_.begin(), Children_.end(), child);
    if (it != Children_.end()) Children_.erase(it);
    child->Parent_ = nullptr;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject& self = *Object_;
    if (parent == Parent_) return true;
    if (self.IsDestroyed() || (parent != nullptr && parent->Object().IsDestroyed())) {
        EngineLog::Error("SetParent of '" + self.Name() + "': a destroyed object cannot be linked");
        return false;
    }
    if (parent != nullptr && parent->IsChildOf(*this)) {
        EngineLog::Error("SetParent of '" + self.Name() + "': '" + parent->Object().Name() +
                         "' is below it; the link would make a cycle");
        return false;
    }
    if (parent != nullptr && parent->Object().IsTemplate() != self.IsTemplate()) {
        EngineLog::Error("SetParent of '" + self.Name() + "': templates and scene objects cannot be linked");
        return false;
    }
    // Read before linking, because these values depend on the current parent chain.
    const float3 worldPos = Position();
    const quaternion worldRot = Rotation();
    const float3 worldScale = LossyScale();
    self.GetEngine().Link(self, parent != nullptr ? &parent->Object() : nullptr);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // World scale 6 under a parent scale of 2 stores 3; a zero parent scale stores 0.
        LocalScale_ = Parent_ != nullptr ? Divide(worldScale, Parent_->LossyScale()) : worldScale;
    }
    return true;
}

void Transform::DetachChildren() {
    while (!Children_.empty()) {
        Transform* child = Children_.back();
        // SetParent refuses a destroyed child, which would stay in the list and keep the loop
        // running forever, so it is unlinked directly.
        if (!child->SetParent(nullptr, true)) RemoveChild(child);
    }
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty segments are skipped, so "/a//b" finds the same object as "a/b".
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* c : at->Children_)
            if (!c->Object().IsDestroyed() && c->Object().Name() == name) {
                next = c;
                break;
            }
        if (next == nullptr) return nullptr;
        at = next;
    }
    // A path without any name, empty or only slashes, gives null and not this transform.
    return at == this ? nullptr : const_cast<Transform*>(at);
}

}  // namespace platform::engine
