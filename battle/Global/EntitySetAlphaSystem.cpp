#include "battle/Global/EntitySetAlphaSystem.h"

#include "battle/Common/MaterialAlpha.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

namespace {

using platform::ecs::Entity;
using platform::ecs::World;

// The top creature of a summon chain: the entity itself when it is no creature or has no
// creature above it.
Entity SummonRoot(Entity entity, World& world) {
    Entity current = entity;
    for (int guard = 0; guard < EntitySetAlphaSystem::MaxDepth; ++guard) {
        const auto* creature = world.TryGetComponent<CreatureProperties>(current);
        if (!creature || !world.HasComponent<CreatureProperties>(creature->SummonParent)) break;
        current = creature->SummonParent;
    }
    return current;
}

// Only the hero's side is faded by the user's effect-transparency setting; an alpha outside
// (0, 1) means opaque.
float ViewAlpha(float vfxAlpha, Entity caster, float sourceAlpha, World& world) {
    if (!(sourceAlpha > 0 && sourceAlpha < 1)) sourceAlpha = 1;
    const auto* root = world.TryGetComponent<CreatureProperties>(SummonRoot(caster, world));
    if (!root) return sourceAlpha;
    return root->Type == app::ECreatureType::Character ? sourceAlpha * vfxAlpha : sourceAlpha;
}

}  // namespace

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
        const float alpha = ViewAlpha(vfxAlpha, request.Caster, request.SourceAlpha, world);
        SetMaterialAlpha(request.Entity, alpha, Children_, Particles_, cmd);
    }
}

void EntitySetAlphaSystem::SetMaterialAlpha(
    Entity entity, float alpha, const platform::ecs::BufferLookup<platform::ecs::Child>& children,
    const platform::ecs::ComponentLookup<platform::engine::ParticleRenderer>& particles,
    platform::ecs::CommandBuffer& buffer, int depth) {
    if (const auto* particle = particles.TryGet(entity)) {
        const auto& material = particle->SharedMaterial;
        if (material && material->HasFloat(Alpha)) material->SetFloat(Alpha, alpha);
    } else {
        buffer.AddComponent(entity, MaterialAlpha{alpha});
    }
    if (depth >= MaxDepth) return;
    const auto list = children.TryGet(entity);
    if (!list.IsCreated()) return;
    for (const platform::ecs::Child& child : list)
        SetMaterialAlpha(child.Value, alpha, children, particles, buffer, depth + 1);
}

}  // namespace battle
