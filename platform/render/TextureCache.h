// Textures by content path, loaded once from PNG (SDL2_image) and shared by every draw. A path that
// does not load logs one line naming it and gets the magenta placeholder from then on.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/Texture.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace platform::render {

class TextureCache {
public:
    // Paths are read below root (the content folder).
    TextureCache(SDL_Renderer* renderer, std::string root);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    const Texture& Get(std::string_view path);
    // A 1x1 white texture: untextured quads batch with textured ones.
    const Texture& White() const { return White_; }
    // Makes a texture of a surface in any format (the surface stays the caller's).
    Texture FromSurface(SDL_Surface* surface);
    void Release(Texture& texture);
    size_t Count() const { return Textures_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    SDL_Renderer* Renderer_;
    std::string Root_;
    Texture White_;
    Texture Placeholder_;
    std::unordered_map<std::string, Texture, Hash, std::equal_to<>> Textures_;
};

}  // namespace platform::render
