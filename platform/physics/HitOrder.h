// The fixed order of query hits: by distance (overlaps) or by fraction (casts), then by entity
// index. Every query sorts its list this way, so the order never depends on Box2D's tree.
#pragma once

#include <vector>

#include "platform/physics/QueryHits.h"

namespace platform::physics {

// Distances lie in [0, radius].
void SortByDistance(std::vector<DistanceHit>& hits, float radius);
// Fractions lie in [0, 1].
void SortByFraction(std::vector<CastHit>& hits);

}  // namespace platform::physics
