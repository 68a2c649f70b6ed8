// A particle system attached to an entity, as the entity renderer sees it: its particles are drawn
// with a material that every renderer instantiated from the same template shares, so a property
// set on it shows on all of them. A managed component (it owns a reference).
#pragma once

#include <memory>

#include "platform/engine/Material.h"

namespace platform::engine {

struct ParticleRenderer {
    std::shared_ptr<Material> SharedMaterial;  // may be null: nothing to draw with
};

}  // namespace platform::engine
