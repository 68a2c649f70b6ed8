// One weighted map-chunk row of the current mission, with its baked template.
#pragma once

#include <cstdint>

#include "app/Game/EMapChunkSide.h"
#include "platform/ecs/Entity.h"

namespace battle {

struct MapResource {
    int32_t Id = 0;
    int32_t MissionId = 0;
    app::EMapChunkSide Side{};
    platform::ecs::Entity Prefab;  // baked template of the chunk
    float Prob = 0;                // weight

    template <class F>
    void VisitEntities(F&& f) { f(Prefab); }
};

}  // namespace battle
