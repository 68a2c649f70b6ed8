// What an entity drawn by the entity renderer looks like: the scene-object template whose renderer
// and material it is drawn with, named by a hash of the template's content path. Template entities
// carry it and their instances copy it; entities with a scene-object view have none.
#pragma once

#include <cstdint>
#include <string_view>

namespace battle {

struct RenderLook {
    uint32_t PathHash = 0;

    // FNV-1a over the path's bytes; never 0 for a non-empty path in practice, and 0 means none.
    static constexpr uint32_t HashOf(std::string_view path) {
        uint32_t h = 2166136261u;
        for (char c : path) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return path.empty() ? 0 : h;
    }
};

}  // namespace battle
