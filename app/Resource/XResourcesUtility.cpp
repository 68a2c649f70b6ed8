// The engine-specific rows are those of our engine: ".scene", ".prefab", ".mat", ".spriteatlas".
#include "app/Resource/XResourcesUtility.h"

#include <array>
#include <string>
#include <utility>

#include "app/Utility/AsciiCase.h"

namespace app {
namespace {

// Sorts content paths into resource types by their file extension and gives each type a printable
// name. The lookup cuts the last path component, lower-cases its extension and searches a constant
// table from the top, so nothing is allocated up front or changed at run time.
struct ExtensionRow {
    std::string_view Extension;
    ResourceType Type;
};

// Extensions must be written in lower case and with their dot, because the lookup compares them
// exactly with a lower-cased text. Each appears once, so the order of rows does not affect the
// result.
constexpr std::array kExtensions = {
    ExtensionRow{".tab", ResourceType::text},        ExtensionRow{".lua", ResourceType::text},
    ExtensionRow{".cfg", ResourceType::text},        ExtensionRow{".js", ResourceType::script},
    ExtensionRow{".dll", ResourceType::script},      ExtensionRow{".scene", ResourceType::scene},
    ExtensionRow{".prefab", ResourceType::prefab},   ExtensionRow{".fbx", ResourceType::model},
    ExtensionRow{".obj", ResourceType::model},       ExtensionRow{".mp3", ResourceType::audio},
    ExtensionRow{".wav", ResourceType::audio},       ExtensionRow{".ogg", ResourceType::audio},
    ExtensionRow{".aif", ResourceType::audio},       ExtensionRow{".and", ResourceType::audio},
    ExtensionRow{".mat", ResourceType::material},    ExtensionRow{".spriteatlas", ResourceType::spriteatlas},
    ExtensionRow{".ttf", ResourceType::font},        ExtensionRow{".otf", ResourceType::font},
    ExtensionRow{".mp4", ResourceType::video},       ExtensionRow{".png", ResourceType::texture},
    ExtensionRow{".jpg", ResourceType::texture},     ExtensionRow{".jpeg", ResourceType::texture},
    ExtensionRow{".gif", ResourceType::texture},     ExtensionRow{".bmp", ResourceType::texture},
    ExtensionRow{".tga", ResourceType::texture},     ExtensionRow{".tif", ResourceType::texture},
    ExtensionRow{".tiff", ResourceType::texture},    ExtensionRow{".psd", ResourceType::texture},
    ExtensionRow{".exr", ResourceType::texture},     ExtensionRow{".iff", ResourceType::texture},
    ExtensionRow{".pict", ResourceType::texture},    ExtensionRow{".tsv", ResourceType::texture},
    ExtensionRow{".sbsar", ResourceType::asset},     ExtensionRow{".spm", ResourceType::asset},
    ExtensionRow{".bytes", ResourceType::bytes},
};

}  // namespace

std::string_view EnumName(ResourceType type) {
    // Indexed by the enum's numeric value, so the names must stay in the order of the enumerators,
    // and a new type needs a name, the array size and the bound below changed together.
    static constexpr std::array<std::string_view, 16> kNames = {
        "unknow", "text",        "script", "folder", "scene", "prefab",  "model", "audio",
        "material", "shader", "spriteatlas", "font",   "video",  "texture", "asset", "bytes"};
    const auto index = static_cast<int32_t>(type);
    // Values outside 0 to 15 give an empty view instead of reading past the array.
    return index >= 0 && index < 16 ? kNames[static_cast<size_t>(index)] : std::string_view();
}

// "UI/Icons/Star.PNG" is cut to "Star.PNG", then ".png", and gives texture. A name without a dot
// counts as a folder, as do "" and "UI/"; a folder called "Pack.v2" gives unknow, since the disk
// is never consulted.
ResourceType XResourcesUtility::GetResourceTypeByPath(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The last dot decides, so "a.b.lua" is text.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return ResourceType::folder;
    const std::string extension = AsciiLower(name.substr(dot));
    for (const ExtensionRow& row : kExtensions) {
        if (row.Extension == extension) return row.Type;
    }
    return ResourceType::unknow;
}

}  // namespace app
