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
    PostRoots_.WithNone<Parent>();
    PlainRoots_ = Query<WorldMatrix, const EntityTransform>();
    PlainRoots_.WithNone<Parent, PostMatrix>();
    BareRoots_ = Query<WorldMatrix>();
    BareRoots_.WithNone<Parent, EntityTransform>();
    PostLeaves_ = Query<WorldMatrix, const Parent, const EntityTransform, const PostMatrix>();
    PostLeaves_.WithNone<Buffer<Child>>();
    PlainLeaves_ = Query<WorldMatrix, const Parent, const EntityTransform>();
    PlainLeaves_.WithNone<Buffer<Child>, PostMatrix>();
    BareLeaves_ = Query<WorldMatrix, const Parent>();
    BareLeaves_.WithNone<Buffer<Child>, EntityTransform>();
    LinkedParents_ = Query<WorldMatrix, const Parent, Buffer<Child>>();
    Transforms_ = Lookup<EntityTransform>();
    Posts_ = Lookup<PostMatrix>();
    Worlds_ = Lookup<WorldMatrix>();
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

const float4x4* WorldMatrixStep::PlaceOf(Entity parent, bool& orphan) const {
    const EntityLocation at = Worlds_.Locate(parent);
    const WorldMatrix* wm = Worlds_.TryGet(at);
    orphan = wm == nullptr;
    if (!wm || at.Has(ParentType_) || at.Has(TemplateType_)) return nullptr;
    return &wm->Value;
}

void WorldMatrixStep::Descend(DynamicBuffer<Child> rootChildren, const float4x4& world) const {
    // Each child's matrix needs only its parent's, so the order of the walk is free: the given
    // children first, then, through one stack per thread (children are posed in parallel, each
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
    // Roots first, by shape, each from its own columns; they split the roots without overlap and
    // each gives the matrix Local() gives.
    PostRoots_.ParallelForEach([](WorldMatrix& wm, const EntityTransform& t, const PostMatrix& p) {
        wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale) * p.Value;
    });
    PlainRoots_.ParallelForEach(
        [](WorldMatrix& wm, const EntityTransform& t) { wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale); });
    BareRoots_.ParallelForEach([&](Entity e, WorldMatrix& wm) { wm.Value = Local(Transforms_, Posts_, Worlds_.Locate(e)); });
    // Then the children of roots, in their own storage order (each reads its root's finished
    // matrix, and its own columns in sequence), each followed by its own tree; a child deeper down
    // is posed by that walk. A child whose parent has no world matrix is placed as a root, and a
    // template's children are left alone. Trees are disjoint (a child has one parent), so each is
    // posed by one thread.
    PostLeaves_.ParallelForEach([&](WorldMatrix& wm, const Parent& p, const EntityTransform& t, const PostMatrix& post) {
        bool orphan = false;
        const float4x4* parent = PlaceOf(p.Value, orphan);
        if (parent) wm.Value = *parent * (float4x4::TRS(t.Position, t.Rotation, t.Scale) * post.Value);
        else if (orphan) wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale) * post.Value;
    });
    PlainLeaves_.ParallelForEach([&](WorldMatrix& wm, const Parent& p, const EntityTransform& t) {
        bool orphan = false;
        const float4x4* parent = PlaceOf(p.Value, orphan);
        if (parent) wm.Value = *parent * float4x4::TRS(t.Position, t.Rotation, t.Scale);
        else if (orphan) wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale);
    });
    BareLeaves_.ParallelForEach([&](Entity e, WorldMatrix& wm, const Parent& p) {
        bool orphan = false;
        const float4x4* parent = PlaceOf(p.Value, orphan);
        if (parent) wm.Value = *parent * Local(Transforms_, Posts_, Worlds_.Locate(e));
        else if (orphan) wm.Value = Local(Transforms_, Posts_, Worlds_.Locate(e));
    });
    LinkedParents_.ParallelForEach([&](Entity e, WorldMatrix& wm, const Parent& p, DynamicBuffer<Child> children) {
        bool orphan = false;
        const float4x4* parent = PlaceOf(p.Value, orphan);
        if (!parent && !orphan) return;
        const float4x4 local = Local(Transforms_, Posts_, Worlds_.Locate(e));
        wm.Value = parent ? *parent * local : local;
        if (!children.IsEmpty()) Descend(children, wm.Value);
    });
}

}  // namespace platform::ecs
