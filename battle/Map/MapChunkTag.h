// Marks a chunk of the tiled map.
#pragma once

namespace battle {

struct MapChunkTag {};

}  // namespace battle
