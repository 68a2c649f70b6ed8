#include "platform/ecs/Transforms.h"

#include <algorithm>

namespace platform::ecs {

using platform::engine::float4x4;

void ParentLinkStep::OnCreate() {
    Children_ = Query<const Parent>();
    Lists_ = Query<Buffer<Child>>();
    Lists_.IncludeDisabled();
}

void ParentLinkStep::OnUpdate() {
    World& w = GetWorld();
    Links_.clear();
    NewLinks_.clear();
    NewLists_.clear();
    const TypeId listType = BufferTypeIdOf<Child>();
    // Each parent is found once: whether it exists and, when it has one, its list (valid through
    // this update: every structural change waits for playback).
    Children_.ForEach([&](Entity child, const Parent& p) {
        const EntityLocation at = w.Locate(p.Value);
        if (!at.Exists() || p.Value == child) {
            Commands().RemoveComponent<Parent>(child);
            return;
        }
        auto* list = static_cast<BufferStorage<Child>*>(at.Get(listType));
        if (list) Links_.push_back({child, list});
        else NewLinks_.push_back({child, p.Value});
    });
    Lists_.ForEach([](DynamicBuffer<Child> list) { list.Clear(); });
    // Children are gathered in storage order; a list is put in index order on its own (most hold
    // one or two), which gives what one sort of every link by child index would.
    for (const ListedLink& l : Links_) DynamicBuffer<Child>(l.List).Add({l.Listed});
    const auto byIndex = [](const Child& a, const Child& b) { return a.Value.Index < b.Value.Index; };
    for (const ListedLink& l : Links_) {
        DynamicBuffer<Child> list(l.List);
        if (list.Length() > 1 && !std::is_sorted(list.begin(), list.end(), byIndex))
            std::sort(list.begin(), list.end(), byIndex);
    }
    // A parent's first child: the list is made at playback, children in index order, the lists
    // made in the order of their first child's index.
    const auto byChild = [](const Link& a, const Link& b) { return a.Child.Index < b.Child.Index; };
    if (!std::is_sorted(NewLinks_.begin(), NewLinks_.end(), byChild)) std::sort(NewLinks_.begin(), NewLinks_.end(), byChild);
    for (const Link& l : NewLinks_) {
        if (std::find(NewLists_.begin(), NewLists_.end(), l.Parent) == NewLists_.end()) {
            NewLists_.push_back(l.Parent);
            Commands().AddBuffer<Child>(l.Parent);
        }
        Commands().AppendToBuffer<Child>(l.Parent, {l.Child});
    }
    Emptied_.clear();
    Lists_.ForEach([&](Entity e, DynamicBuffer<Child> list) {
        if (list.IsEmpty()) Emptied_.push_back(e);
    });
    for (Entity e : Emptied_) Commands().RemoveBuffer<Child>(e);
}

void WorldMatrixStep::OnCreate() {
    PostRoots_ = Query<WorldMatrix, const EntityTransform, const PostMatrix>();
    PostRoots_.WithNone<Parent, Buffer<Child>>();
    PlainRoots_ = Query<WorldMatrix, const EntityTransform>();
    PlainRoots_.WithNone<Parent, PostMatrix, Buffer<Child>>();
    PostParentRoots_ = Query<WorldMatrix, const EntityTransform, const PostMatrix, Buffer<Child>>();
    PostParentRoots_.WithNone<Parent>();
    PlainParentRoots_ = Query<WorldMatrix, const EntityTransform, Buffer<Child>>();
    PlainParentRoots_.WithNone<Parent, PostMatrix>();
    BareParentRoots_ = Query<WorldMatrix, Buffer<Child>>();
    BareParentRoots_.WithNone<Parent, EntityTransform>();
    BareRoots_ = Query<WorldMatrix>();
    BareRoots_.WithNone<Parent, EntityTransform, Buffer<Child>>();
    Linked_ = Query<WorldMatrix, const Parent>();
    Transforms_ = Lookup<EntityTransform>();
    Posts_ = Lookup<PostMatrix>();
    Worlds_ = Lookup<WorldMatrix>();
    ChildLists_ = LookupBuffer<Child>();
}

namespace {
inline float4x4 Local(const ComponentLookup<EntityTransform>& transforms, const ComponentLookup<PostMatrix>& posts,
                      const EntityLocation& at) {
    float4x4 m;
    if (const EntityTransform* t = transforms.TryGet(at)) m = float4x4::TRS(t->Position, t->Rotation, t->Scale);
    if (const PostMatrix* p = posts.TryGet(at)) m = m * p->Value;
    return m;
}
inline DynamicBuffer<Child> ChildrenAt(const EntityLocation& at) {
    return DynamicBuffer<Child>(static_cast<BufferStorage<Child>*>(at.Get(BufferTypeIdOf<Child>())));
}
}  // namespace

void WorldMatrixStep::Descend(DynamicBuffer<Child> rootChildren, const float4x4& world) const {
    // Each child's matrix needs only its parent's, so the order of the walk is free: the root's
    // children first, then, through one stack per thread (roots are posed in parallel, each
    // walking only its own tree), the lists of those that have children themselves.
    std::vector<Pending>* stack = nullptr;
    auto pose = [&](DynamicBuffer<Child> children, const float4x4& parentWorld) {
        for (const Child& child : children) {
            const EntityLocation at = Worlds_.Locate(child.Value);
            WorldMatrix* wm = Worlds_.TryGet(at);
            if (!wm) continue;
            wm->Value = parentWorld * Local(Transforms_, Posts_, at);
            const DynamicBuffer<Child> grandchildren = ChildrenAt(at);
            if (!grandchildren.IsCreated() || grandchildren.IsEmpty()) continue;
            if (!stack) {
                thread_local std::vector<Pending> perThread;
                stack = &perThread;
                stack->clear();
            }
            stack->push_back({grandchildren, wm->Value});
        }
    };
    pose(rootChildren, world);
    while (stack && !stack->empty()) {
        const Pending top = stack->back();
        stack->pop_back();
        pose(top.Children, top.ParentWorld);
    }
}

void WorldMatrixStep::OnUpdate() {
    // The root queries split the roots without overlap; each gives the matrix Local() gives.
    PostRoots_.ParallelForEach([](WorldMatrix& wm, const EntityTransform& t, const PostMatrix& p) {
        wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale) * p.Value;
    });
    PlainRoots_.ParallelForEach(
        [](WorldMatrix& wm, const EntityTransform& t) { wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale); });
    BareRoots_.ParallelForEach([&](Entity e, WorldMatrix& wm) { wm.Value = Local(Transforms_, Posts_, Worlds_.Locate(e)); });
    // Trees are disjoint (a child has one parent), so each root's tree is posed by one thread.
    PostParentRoots_.ParallelForEach(
        [&](WorldMatrix& wm, const EntityTransform& t, const PostMatrix& p, DynamicBuffer<Child> children) {
            wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale) * p.Value;
            if (!children.IsEmpty()) Descend(children, wm.Value);
        });
    PlainParentRoots_.ParallelForEach([&](WorldMatrix& wm, const EntityTransform& t, DynamicBuffer<Child> children) {
        wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale);
        if (!children.IsEmpty()) Descend(children, wm.Value);
    });
    BareParentRoots_.ParallelForEach([&](Entity e, WorldMatrix& wm, DynamicBuffer<Child> children) {
        wm.Value = Local(Transforms_, Posts_, Worlds_.Locate(e));
        if (!children.IsEmpty()) Descend(children, wm.Value);
    });
    // A child whose parent has no world matrix is placed as a root.
    Linked_.ForEach([&](Entity e, WorldMatrix& wm, const Parent& p) {
        if (Worlds_.TryGet(p.Value)) return;
        const EntityLocation at = Worlds_.Locate(e);
        wm.Value = Local(Transforms_, Posts_, at);
        const DynamicBuffer<Child> children = ChildrenAt(at);
        if (children.IsCreated() && !children.IsEmpty()) Descend(children, wm.Value);
    });
}

}  // namespace platform::ecs
