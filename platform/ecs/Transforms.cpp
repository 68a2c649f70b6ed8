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
    NewLists_.clear();
    Children_.ForEach([&](Entity child, const Parent& p) {
        if (w.Exists(p.Value) && p.Value != child) Links_.push_back({child, p.Value});
        else Commands().RemoveComponent<Parent>(child);
    });
    Lists_.ForEach([](DynamicBuffer<Child> list) { list.Clear(); });
    // Gathered in storage order, which is mostly index order already.
    const auto byChild = [](const Link& a, const Link& b) { return a.Child.Index < b.Child.Index; };
    if (!std::is_sorted(Links_.begin(), Links_.end(), byChild)) std::sort(Links_.begin(), Links_.end(), byChild);
    for (const Link& l : Links_) {
        DynamicBuffer<Child> list = w.GetBuffer<Child>(l.Parent);
        if (list.IsCreated()) {
            list.Add({l.Child});
        } else {
            // A parent's first child: the list is made at playback, children still in index order.
            if (std::find(NewLists_.begin(), NewLists_.end(), l.Parent) == NewLists_.end()) {
                NewLists_.push_back(l.Parent);
                Commands().AddBuffer<Child>(l.Parent);
            }
            Commands().AppendToBuffer<Child>(l.Parent, {l.Child});
        }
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
    ParentRoots_ = Query<WorldMatrix, Buffer<Child>>();
    ParentRoots_.WithNone<Parent>();
    BareRoots_ = Query<WorldMatrix>();
    BareRoots_.WithNone<Parent, EntityTransform, Buffer<Child>>();
    Linked_ = Query<WorldMatrix, const Parent>();
    Transforms_ = Lookup<EntityTransform>();
    Posts_ = Lookup<PostMatrix>();
    Worlds_ = Lookup<WorldMatrix>();
    ChildLists_ = LookupBuffer<Child>();
}

namespace {
float4x4 Local(const ComponentLookup<EntityTransform>& transforms, const ComponentLookup<PostMatrix>& posts,
               const EntityLocation& at) {
    float4x4 m;
    if (const EntityTransform* t = transforms.TryGet(at)) m = float4x4::TRS(t->Position, t->Rotation, t->Scale);
    if (const PostMatrix* p = posts.TryGet(at)) m = m * p->Value;
    return m;
}
DynamicBuffer<Child> ChildrenAt(const EntityLocation& at) {
    return DynamicBuffer<Child>(static_cast<BufferStorage<Child>*>(at.Get(BufferTypeIdOf<Child>())));
}
}  // namespace

void WorldMatrixStep::Descend(DynamicBuffer<Child> rootChildren, const float4x4& world) const {
    // One stack per thread: roots are posed in parallel, each walking only its own tree.
    thread_local std::vector<Pending> stack;
    stack.clear();
    auto push = [&](DynamicBuffer<Child> children, const float4x4& parentWorld) {
        // Pushed in reverse so children are visited in list order.
        for (int32_t i = children.Length() - 1; i >= 0; --i) {
            const Entity c = children[i].Value;
            const EntityLocation at = Worlds_.Locate(c);
            WorldMatrix* wm = Worlds_.TryGet(at);
            if (!wm) continue;
            wm->Value = parentWorld * Local(Transforms_, Posts_, at);
            const DynamicBuffer<Child> grandchildren = ChildrenAt(at);
            if (grandchildren.IsCreated() && !grandchildren.IsEmpty()) stack.push_back({grandchildren, wm->Value});
        }
    };
    push(rootChildren, world);
    while (!stack.empty()) {
        const Pending top = stack.back();
        stack.pop_back();
        push(top.Children, top.ParentWorld);
    }
}

void WorldMatrixStep::OnUpdate() {
    // The four root queries split the roots without overlap; each gives the matrix Local() gives.
    PostRoots_.ParallelForEach([](WorldMatrix& wm, const EntityTransform& t, const PostMatrix& p) {
        wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale) * p.Value;
    });
    PlainRoots_.ParallelForEach(
        [](WorldMatrix& wm, const EntityTransform& t) { wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale); });
    BareRoots_.ParallelForEach([&](Entity e, WorldMatrix& wm) { wm.Value = Local(Transforms_, Posts_, Worlds_.Locate(e)); });
    // Trees are disjoint (a child has one parent), so each root's tree is posed by one thread.
    ParentRoots_.ParallelForEach([&](Entity e, WorldMatrix& wm, DynamicBuffer<Child> children) {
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
