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
    struct ListedLink {
        Entity Listed;
        BufferStorage<platform::ecs::Child>* List;
    };
    EntityQuery<const Parent> Children_;
    EntityQuery<Buffer<Child>> Lists_;
    std::vector<ListedLink> Links_;  // to parents that have a list
    std::vector<Link> NewLinks_;     // to parents that get one at playback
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
    // The finished matrix of a child's parent when that parent is a root (not a template); null
    // otherwise, with `orphan` set when the parent has no world matrix at all.
    const platform::engine::float4x4* PlaceOf(Entity parent, bool& orphan) const;

    // Roots by shape, so that each reads its own columns directly instead of finding itself: with
    // a post matrix, without one, and without a transform (the general walk); then the children
    // of roots the same way, and those with children of their own, which walk their trees.
    EntityQuery<WorldMatrix, const EntityTransform, const PostMatrix> PostRoots_;
    EntityQuery<WorldMatrix, const EntityTransform> PlainRoots_;
    EntityQuery<WorldMatrix> BareRoots_;
    EntityQuery<WorldMatrix, const Parent, const EntityTransform, const PostMatrix> PostLeaves_;
    EntityQuery<WorldMatrix, const Parent, const EntityTransform> PlainLeaves_;
    EntityQuery<WorldMatrix, const Parent> BareLeaves_;
    EntityQuery<WorldMatrix, const Parent, Buffer<Child>> LinkedParents_;
    ComponentLookup<EntityTransform> Transforms_;
    ComponentLookup<PostMatrix> Posts_;
    ComponentLookup<WorldMatrix> Worlds_;
    TypeId ParentType_ = TypeIdOf<Parent>();
    TypeId TemplateType_ = TypeIdOf<TemplateTag>();
    struct Pending {
        DynamicBuffer<Child> Children;
        platform::engine::float4x4 ParentWorld;
    };
};

}  // namespace platform::ecs
