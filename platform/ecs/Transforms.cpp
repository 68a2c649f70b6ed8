#include "platform/ecs/Transforms.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// A root with a post matrix, as the step poses it: TRS(t) x post.
inline void PostedRoot(WorldMatrix& wm, const EntityTransform& t, const PostMatrix& p) {
    wm.Value = float4x4::TRS(t.Position, t.Rotation, t.Scale) * p.Value;
}

struct PostedRow {
    WorldMatrix* World;
    const EntityTransform* Transform;
    const PostMatrix* Post;
};

// The columns of a matrix by number, for loops over them.
inline const float* ColumnOf(const float4x4& m, int j) {
    switch (j) {
    case 0: return &m.c0.x;
    case 1: return &m.c1.x;
    case 2: return &m.c2.x;
    default: return &m.c3.x;
    }
}
inline float* ColumnOf(float4x4& m, int j) { return const_cast<float*>(ColumnOf(static_cast<const float4x4&>(m), j)); }

// The four-lane loads below read a transform's position with the rotation's x after it, and its
// rotation as one vector.
static_assert(sizeof(EntityTransform) == 32 && offsetof(EntityTransform, Rotation) == 12 &&
              offsetof(EntityTransform, Scale) == 28);

// Four roots with post matrices at once, one per SIMD lane: every entry goes through the same
// operations in the same order as float4x4::TRS and the matrix product (no fused multiply-add),
// so each matrix is PostedRoot's bit for bit, NaN, infinities and signed zeros included.
inline void PostedRoots4(const PostedRow& first) {
    const PostedRow rows[4] = {first, {first.World + 1, first.Transform + 1, first.Post + 1},
                               {first.World + 2, first.Transform + 2, first.Post + 2},
                               {first.World + 3, first.Transform + 3, first.Post + 3}};
#if defined(__SSE2__)
    __m128 qx = _mm_loadu_ps(&rows[0].Transform->Rotation.x), qy = _mm_loadu_ps(&rows[1].Transform->Rotation.x),
           qz = _mm_loadu_ps(&rows[2].Transform->Rotation.x), qw = _mm_loadu_ps(&rows[3].Transform->Rotation.x);
    _MM_TRANSPOSE4_PS(qx, qy, qz, qw);
    // Position x, y, z, then the rotation's x (unused), of each row.
    __m128 px = _mm_loadu_ps(&rows[0].Transform->Position.x), py = _mm_loadu_ps(&rows[1].Transform->Position.x),
           pz = _mm_loadu_ps(&rows[2].Transform->Position.x), unused = _mm_loadu_ps(&rows[3].Transform->Position.x);
    _MM_TRANSPOSE4_PS(px, py, pz, unused);
    const __m128 s = _mm_setr_ps(rows[0].Transform->Scale, rows[1].Transform->Scale, rows[2].Transform->Scale,
                                 rows[3].Transform->Scale);
    const __m128 one = _mm_set1_ps(1), two = _mm_set1_ps(2), zero = _mm_setzero_ps();
    const __m128 xx = _mm_mul_ps(qx, qx), yy = _mm_mul_ps(qy, qy), zz = _mm_mul_ps(qz, qz);
    const __m128 xy = _mm_mul_ps(qx, qy), xz = _mm_mul_ps(qx, qz), yz = _mm_mul_ps(qy, qz);
    const __m128 wx = _mm_mul_ps(qw, qx), wy = _mm_mul_ps(qw, qy), wz = _mm_mul_ps(qw, qz);
    // a[c][e]: entry e of the TRS matrix's column c, one row per lane.
    const __m128 a[4][4] = {
        {_mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(two, _mm_add_ps(yy, zz))), s),
         _mm_mul_ps(_mm_mul_ps(two, _mm_add_ps(xy, wz)), s), _mm_mul_ps(_mm_mul_ps(two, _mm_sub_ps(xz, wy)), s), zero},
        {_mm_mul_ps(_mm_mul_ps(two, _mm_sub_ps(xy, wz)), s),
         _mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(two, _mm_add_ps(xx, zz))), s),
         _mm_mul_ps(_mm_mul_ps(two, _mm_add_ps(yz, wx)), s), zero},
        {_mm_mul_ps(_mm_mul_ps(two, _mm_add_ps(xz, wy)), s), _mm_mul_ps(_mm_mul_ps(two, _mm_sub_ps(yz, wx)), s),
         _mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(two, _mm_add_ps(xx, yy))), s), zero},
        {px, py, pz, one}};
    for (int j = 0; j < 4; ++j) {
        // Column j of each row's post matrix, its x, y, z and w one row per lane.
        __m128 bx = _mm_loadu_ps(ColumnOf(rows[0].Post->Value, j)), by = _mm_loadu_ps(ColumnOf(rows[1].Post->Value, j)),
               bz = _mm_loadu_ps(ColumnOf(rows[2].Post->Value, j)), bw = _mm_loadu_ps(ColumnOf(rows[3].Post->Value, j));
        _MM_TRANSPOSE4_PS(bx, by, bz, bw);
        __m128 r[4];
        for (int e = 0; e < 4; ++e)
            r[e] = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a[0][e], bx), _mm_mul_ps(a[1][e], by)),
                                         _mm_mul_ps(a[2][e], bz)),
                              _mm_mul_ps(a[3][e], bw));
        _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
        for (int k = 0; k < 4; ++k) _mm_storeu_ps(ColumnOf(rows[k].World->Value, j), r[k]);
    }
#else
    for (int k = 0; k < 4; ++k) PostedRoot(*rows[k].World, *rows[k].Transform, *rows[k].Post);
#endif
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
    if (GetWorld().Jobs().WorkerCount() == 0) {
        // On one thread, four rows at a time, each written once its group of four is full. A table's
        // rows lie side by side in its columns, so a group is a first row and a count; a row that
        // does not follow the group's last one (the next table) closes the group.
        PostedRow first{};
        int held = 0;
        auto flush = [&] {
            for (int k = 0; k < held; ++k) PostedRoot(first.World[k], first.Transform[k], first.Post[k]);
            held = 0;
        };
        PostRoots_.ForEach([&](WorldMatrix& wm, const EntityTransform& t, const PostMatrix& p) {
            if (held > 0 && (&wm != first.World + held || &t != first.Transform + held || &p != first.Post + held)) flush();
            if (held == 0) first = {&wm, &t, &p};
            if (++held < 4) return;
            PostedRoots4(first);
            held = 0;
        });
        flush();
    } else {
        PostRoots_.ParallelForEach(
            [](WorldMatrix& wm, const EntityTransform& t, const PostMatrix& p) { PostedRoot(wm, t, p); });
    }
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
