/*
 * OnUpdate steps the roots in parallel and records the destruction of finished ones through a
 * command writer. Step is a state machine on the flags in DamageNumberProperties: with none set
 * the number swells, then IsScaleMax, IsScaleOver and MoveOver each start the next phase. Earlier
 * flags stay set, so the latest phase must be tested first.
 */
#include "battle/Animation/AnimationDamageNumber.h"

#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationDamageNumber::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Roots_ = Query<DamageNumberProperties, platform::ecs::EntityTransform>();
    Glyphs_ = LookupBuffer<platform::ecs::Child>();
}

AnimationDamageNumber::StepResult AnimationDamageNumber::Step(DamageNumberProperties& n,
                                                              platform::ecs::EntityTransform& t, float dt) {
    if (n.MoveOver) return StepResult::Finished;
    if (n.IsScaleOver) {
        // The frame that finds the time used up only sets MoveOver; Finished is returned on the
        // next one.
        if (n.CurMoveTime >= n.MaxMoveTime) n.MoveOver = true;
        else t.Position.y += n.MoveSpeed * dt;
        n.CurMoveTime += dt;
    } else if (n.IsScaleMax) {
        t.Scale -= ShrinkRate * (n.ToScale - n.OriginScale) * dt;
        if (t.Scale < n.OriginScale) {
            t.Scale = n.OriginScale;
            n.IsScaleOver = true;
        }
    } else {
        // With scales 1 and 2 and dt 0.03 a frame adds 0.75: 1, 1.75, then 2.5, which is cut to 2.
        t.Scale += SwellRate * (n.ToScale - n.OriginScale) * dt;
        if (t.Scale > n.ToScale) {
            t.Scale = n.ToScale;
            n.IsScaleMax = true;
        }
    }
    return StepResult::Animating;
}

void AnimationDamageNumber::OnUpdate() {
    auto& world = GetWorld();
    const platform::ecs::Entity global = world.GetSingletonEntity<GlobalInitialized>();
    const std::optional<GlobalAspect> aspect = GlobalAspect::TryGet(world, global);
    if (!aspect || aspect->InPause()) return;
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    const auto& glyphLists = Glyphs_;
    Roots_.ParallelForEach([&](platform::ecs::Entity root, int32_t key, DamageNumberProperties& number,
                               platform::ecs::EntityTransform& transform) {
        if (Step(number, transform, dt) != StepResult::Finished) return;
        const platform::ecs::DynamicBuffer<platform::ecs::Child> glyphs = glyphLists.TryGet(root);
        if (glyphs.IsCreated())
            for (const platform::ecs::Child& glyph : glyphs) writer.AppendToBuffer(key, global, EntityDestroyBuffer{glyph.Value});
        // Many roots append to the one global entity, so the entries go through the writer and not
        // straight into its buffer.
        writer.AppendToBuffer(key, global, EntityDestroyBuffer{root});
        if (glyphs.IsCreated()) writer.RemoveBuffer<platform::ecs::Child>(key, root);
    });
}

}  // namespace battle
