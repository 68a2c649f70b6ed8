/*
 * Drains the queued alpha requests from the back and spreads one computed value over each
 * requested entity's child tree. OnUpdate asks FactoryHelper for the final alpha, from the
 * battle-wide effect alpha, the caster and the request's own source alpha, then SetMaterialAlpha
 * recurses with the lookups made in OnCreate. The two outputs differ in timing: a particle
 * material changes at once, while MaterialAlpha is recorded in the command buffer.
 */
#include "battle/Global/EntitySetAlphaSystem.h"

#include "battle/Common/MaterialAlpha.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/FactoryHelper.h"

namespace battle {

using platform::ecs::Entity;

void EntitySetAlphaSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Children_ = w.LookupBuffer<platform::ecs::Child>();
    Particles_ = w.Lookup<platform::engine::ParticleRenderer>();
}

void EntitySetAlphaSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    const float vfxAlpha = global->VfxAlpha();
    auto queue = global->SetEntityAlphaBuffer;

    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        const SetEntityAlphaBuffer request = queue[i];
        queue.RemoveAt(i);
        const float alpha = FactoryHelper::GetEntityAlpha(vfxAlpha, request.Caster, request.SourceAlpha, world);
        SetMaterialAlpha(request.Entity, alpha, Children_, Particles_, cmd);
    }
}

void EntitySetAlphaSystem::SetMaterialAlpha(
    Entity entity, float alpha, const platform::ecs::BufferLookup<platform::ecs::Child>& children,
    const platform::ecs::ComponentLookup<platform::engine::ParticleRenderer>& particles,
    platform::ecs::CommandBuffer& buffer, int depth) {
    if (const auto* particle = particles.TryGet(entity)) {
        const auto& material = particle->SharedMaterial;
        // A missing material or one without the property is passed over, but the walk still goes
        // on to the children.
        if (material && material->HasFloat(Alpha)) material->SetFloat(Alpha, alpha);
    } else {
        buffer.AddComponent(entity, MaterialAlpha{alpha});
    }
    // Tested after the entity's own write, so depths 0 to 64 are still set and only their children
    // beyond are left out.
    if (depth >= MaxDepth) return;
    const auto list = children.TryGet(entity);
    if (!list.IsCreated()) return;
    for (const platform::ecs::Child& child : list)
        SetMaterialAlpha(child.Value, alpha, children, particles, buffer, depth + 1);
}

}  // namespace battle
