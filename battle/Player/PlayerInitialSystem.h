// Fits out each newly made hero: the start skills, the damage statistics row, the start experience
// orbs and gold box, the ids of the weapon skills and the model view with its matrix. Main thread,
// one hero after another, each through its own command buffer played back at once; the view request
// and the matrix are added at once.
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class PlayerInitialSystem : public platform::ecs::SystemBase {
public:
    static constexpr int32_t ExpOrbItemId = 1007;
    static constexpr int32_t ExpPerOrb = 5;
    static constexpr float OrbRingMin = 3, OrbRingMax = 6;
    static constexpr int32_t GoldBoxItemId = 6;
    static constexpr float GoldBoxRingMin = 4, GoldBoxRingMax = 7;
    static constexpr float DropScatter = 0.5f;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    static void AddView(platform::ecs::World& world, platform::ecs::Entity hero, int32_t characterId);
};

}  // namespace battle
