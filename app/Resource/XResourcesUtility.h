// Classifying a content path by its extension.
#pragma once

#include <cstdint>
#include <string_view>

namespace app {

enum class ResourceType : int32_t {
    unknow = 0,
    text = 1,
    script = 2,
    folder = 3,
    scene = 4,
    prefab = 5,
    model = 6,
    audio = 7,
    material = 8,
    shader = 9,
    spriteatlas = 10,
    font = 11,
    video = 12,
    texture = 13,
    asset = 14,
    bytes = 15,
    first = 1,
    last = 13,
};

std::string_view EnumName(ResourceType type);

class XResourcesUtility {
public:
    // The type of the path's extension (from the last "." of the file name, case ignored);
    // `folder` when the file name has no ".".
    static ResourceType GetResourceTypeByPath(std::string_view path);
};

}  // namespace app
