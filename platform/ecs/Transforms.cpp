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
    std::sort(Links_.begin(), Links_.end(), [](const Link& a, const Link& b) { return a.Child.Index < b.Child.Index; });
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
    Roots_ = Query<WorldMatrix>();
    Roots_.WithNone<Parent>();
    Linked_ = Query<WorldMatrix, const Parent>();
    Transforms_ = Lookup<EntityTransform>();
    Posts_ = Lookup<PostMatrix>();
    Worlds_ = Lookup<WorldMatrix>();
    ChildLists_ = LookupBuffer<Child>();
}

namespace {
float4x4 Local(const ComponentLookup<EntityTransform>& transforms, const ComponentLookup<PostMatrix>& posts, Entity e) {
    float4x4 m;
    if (const EntityTransform* t = transforms.TryGet(e)) m = float4x4::TRS(t->Position, t->Rotation, t->Scale);
    if (const PostMatrix* p = posts.TryGet(e)) m = m * p->Value;
    return m;
}
}  // namespace

void WorldMatrixStep::Descend(Entity root, const float4x4& world) {
    Stack_.clear();
    Stack_.push_back({root, world});
    while (!Stack_.empty()) {
        const Pending top = Stack_.back();
        Stack_.pop_back();
        const DynamicBuffer<Child> children = ChildLists_.TryGet(top.E);
        if (!children.IsCreated()) continue;
        // Pushed in reverse so children are visited in list order.
        for (int32_t i = children.Length() - 1; i >= 0; --i) {
            const Entity c = children[i].Value;
            WorldMatrix* wm = Worlds_.TryGet(c);
            if (!wm) continue;
            wm->Value = top.ParentWorld * Local(Transforms_, Posts_, c);
            Stack_.push_back({c, wm->Value});
        }
    }
}

void WorldMatrixStep::OnUpdate() {
    Roots_.ForEach([&](Entity e, WorldMatrix& wm) {
        wm.Value = Local(Transforms_, Posts_, e);
        Descend(e, wm.Value);
    });
    // A child whose parent has no world matrix is placed as a root.
    Linked_.ForEach([&](Entity e, WorldMatrix& wm, const Parent& p) {
        if (Worlds_.TryGet(p.Value)) return;
        wm.Value = Local(Transforms_, Posts_, e);
        Descend(e, wm.Value);
    });
}

}  // namespace platform::ecs
