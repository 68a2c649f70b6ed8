// Gives freshly built monsters, bullets and effects their transparency, with every entity below
// them in the engine's own parent/child scheme: entity-drawn ones get MaterialAlpha, a particle
// system gets the value on its shared material (so every effect drawing with that material shows
// it). Runs in the simulation phase of the frame the factories built them in. Main thread.
#pragma once

#include <string_view>

#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/ParticleRenderer.h"

namespace battle {

class EntitySetAlphaSystem : public platform::ecs::SystemBase {
public:
    // The shader property that carries the transparency.
    static constexpr std::string_view Alpha = "_Alpha";
    // Hierarchies are shallow; this bounds a walk should parent links ever form a loop.
    static constexpr int MaxDepth = 64;

    static void SetMaterialAlpha(platform::ecs::Entity entity, float alpha,
                                 const platform::ecs::BufferLookup<platform::ecs::Child>& children,
                                 const platform::ecs::ComponentLookup<platform::engine::ParticleRenderer>& particles,
                                 platform::ecs::CommandBuffer& buffer, int depth = 0);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::BufferLookup<platform::ecs::Child> Children_;
    platform::ecs::ComponentLookup<platform::engine::ParticleRenderer> Particles_;
};

}  // namespace battle
