// Entity transforms: the local transform, the optional post matrix, the parent link and the
// children list, and the two engine steps that keep them: the parent/child link step and the
// world-matrix step.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ecs/System.h"
#include "platform/engine/Float4x4.h"
#include "platform/engine/VectorTypes.h"

namespace platform::ecs {

struct EntityTransform {
    platform::engine::float3 Position;
    platform::engine::quaternion Rotation;
    float Scale = 1;  // uniform
};

// Parent's WorldMatrix x TRS(EntityTransform) x PostMatrix, computed every frame.
struct WorldMatrix {
    platform::engine::float4x4 Value;
};

// Multiplied after the transform's own matrix (non-uniform scale, extra rotation).
struct PostMatrix {
    platform::engine::float4x4 Value;
};

struct Parent {
    Entity Value;
    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

// The children of an entity, in entity-index order; kept by ParentLinkStep from the Parent links.
struct Child {
    Entity Value;
    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

// Rebuilds every Child list from the Parent links; a child whose parent is gone loses Parent.
// A list that ends up empty is removed.
class ParentLinkStep : public SystemBase {
public:
    explicit ParentLinkStep(std::string name = "parent/child link update")
        : SystemBase(std::move(name), SystemKind::System, true) {}

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct Link {
        Entity Child;
        Entity Parent;
    };
    EntityQuery<const Parent> Children_;
    EntityQuery<Buffer<Child>> Lists_;
    std::vector<Link> Links_;
    std::vector<Entity> Emptied_;
    std::vector<Entity> NewLists_;
};

// Computes WorldMatrix for every entity with EntityTransform and WorldMatrix, parents before
// children.
class WorldMatrixStep : public SystemBase {
public:
    explicit WorldMatrixStep(std::string name = "world-matrix computation")
        : SystemBase(std::move(name), SystemKind::System, true) {}

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Descend(DynamicBuffer<Child> rootChildren, const platform::engine::float4x4& world) const;

    // Roots by shape, so the common ones (no children: bullets, creatures, effects) read their
    // columns directly instead of finding each entity: with a post matrix, without one, and the
    // rest (roots with children, roots without a transform) through the general walk.
    EntityQuery<WorldMatrix, const EntityTransform, const PostMatrix> PostRoots_;
    EntityQuery<WorldMatrix, const EntityTransform> PlainRoots_;
    EntityQuery<WorldMatrix, Buffer<Child>> ParentRoots_;
    EntityQuery<WorldMatrix> BareRoots_;
    EntityQuery<WorldMatrix, const Parent> Linked_;
    ComponentLookup<EntityTransform> Transforms_;
    ComponentLookup<PostMatrix> Posts_;
    ComponentLookup<WorldMatrix> Worlds_;
    BufferLookup<Child> ChildLists_;
    struct Pending {
        DynamicBuffer<Child> Children;
        platform::engine::float4x4 ParentWorld;
    };
};

}  // namespace platform::ecs
