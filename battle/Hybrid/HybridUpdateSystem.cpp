/*
 * Moves each view's scene object to its entity's current transform, then hands servant
 * transparency to the view controllers. The view pass combines three inputs: EntityTransform gives
 * the uniform size, the optional PostMatrix a size per axis and an offset, and WorldMatrix the
 * turn and place. A view whose object is gone, or whose size or place is not finite, is skipped
 * without stopping the others. The servant pass runs afterwards and depends on the global effect
 * transparency.
 */
#include "battle/Hybrid/HybridUpdateSystem.h"

#include <cmath>

#include "app/Debug/Dbg.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "platform/engine/SceneObject.h"

namespace battle {

namespace {

using platform::engine::float3;
using platform::engine::float4;
using platform::engine::float4x4;
using platform::engine::quaternion;

float3 Xyz(float4 v) { return {v.x, v.y, v.z}; }

bool Finite(float3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The rotation of a matrix whose columns may be scaled: each column is normalised first, then the
// standard conversion of a rotation matrix.
quaternion RotationOf(const float4x4& m) {
    const float3 x = platform::engine::NormalizeOrZero(Xyz(m.c0));
    const float3 y = platform::engine::NormalizeOrZero(Xyz(m.c1));
    const float3 z = platform::engine::NormalizeOrZero(Xyz(m.c2));
    // The trace picks the branch that divides by a comfortably large s. A quarter turn about z has
    // x = (0,1,0), y = (-1,0,0), z = (0,0,1): the trace is 1, s = 2.83, so q.z = 2 / 2.83 = 0.71
    // and q.w = 0.71. A half turn about x has trace -1 and would divide by zero here; the next
    // branch gives s = 4 and q = (1,0,0,0).
    const float trace = x.x + y.y + z.z;
    quaternion q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    } else if (x.x > y.y && x.x > z.z) {
        const float s = std::sqrt(1.0f + x.x - y.y - z.z) * 2.0f;
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (y.y > z.z) {
        const float s = std::sqrt(1.0f + y.y - x.x - z.z) * 2.0f;
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        const float s = std::sqrt(1.0f + z.z - x.x - y.y) * 2.0f;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    // The caller checks size and place but not the rotation columns, so a broken rotation is
    // caught here and becomes no rotation.
    if (!(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)))
        return quaternion::identity();
    return q;
}

}  // namespace

void HybridUpdateSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Views_ = Query<HybridTransform, const platform::ecs::EntityTransform, const platform::ecs::WorldMatrix>();
    Servants_ = Query<const HybridEntityController, const ServantAlpha>();
    Post_ = Lookup<platform::ecs::PostMatrix>();
}

void HybridUpdateSystem::OnUpdate() {
    // The views' objects lie scattered over the heap: each one's transform is asked for eight views ahead.
    auto far = [](const HybridTransform& view, const platform::ecs::EntityTransform&, const platform::ecs::WorldMatrix&) {
        view.Value.Prefetch(3);
    };
    // The nearer look-ahead stage has nothing to do.
    auto near = [](const HybridTransform&, const platform::ecs::EntityTransform&, const platform::ecs::WorldMatrix&) {};
    Views_.ForEachAhead<8, 1>(far, near, [&](platform::ecs::Entity e, HybridTransform& view,
                                             const platform::ecs::EntityTransform& t,
                                             const platform::ecs::WorldMatrix& world) {
        platform::engine::SceneObject* object = view.Value.Get();
        if (object == nullptr) return;
        // These defaults leave the entity's own size and place unchanged when it has no
        // PostMatrix.
        float3 s{1, 1, 1};
        float3 offset{};
        if (const auto* post = Post_.TryGet(e)) {
            // Lengths are never negative, so a mirrored matrix loses its sign here; mirroring
            // comes from FlipLeft below. With k = 2, s.x = 1.5 and FlipLeft set, scale.x becomes
            // -3.
            s = {platform::engine::Length(Xyz(post->Value.c0)), platform::engine::Length(Xyz(post->Value.c1)),
                 platform::engine::Length(Xyz(post->Value.c2))};
            offset = Xyz(post->Value.c3);
        }
        const float k = t.Scale;
        float3 scale{k * s.x, k * s.y, k * s.z};
        if (view.FlipLeft) scale.x = -scale.x;
        const float3 position = Xyz(world.Value.c3) + offset;
        // Tested before any setter runs, so a bad pose cannot be applied in part.
        if (!Finite(scale) || !Finite(position)) {
            // A broken transform is the battle's fault; the view keeps its last good place.
            if (!view.ReportedBadPose)
                app::Dbg::LogError("entity {0}: transform is not finite, its view \"{1}\" keeps its last place",
                                   e.Index, object->Name());
            // Not cleared in this system, so a view that recovers and breaks again stays silent.
            view.ReportedBadPose = true;
            return;
        }
        auto& tr = object->GetTransform();
        tr.SetLocalScale(scale);
        tr.SetRotation(RotationOf(world.Value));
        tr.SetPosition(position);
    });

    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    // Below full effect opacity the servants' own alpha is not passed on, and their controllers
    // keep what they had. The views have already been moved by then.
    if (!global || global->VfxAlpha() < 1) return;
    Servants_.ForEach([](const HybridEntityController& c, const ServantAlpha& alpha) {
        if (HybridController* controller = c.Value.Get()) controller->SetAlpha(alpha.Value);
    });
}

}  // namespace battle
