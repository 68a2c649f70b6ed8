// A texture of the renderer: the picture itself and its silhouette (white where the picture is
// opaque), which tints are drawn with. Owned by the texture cache.
#pragma once

#include <string>

struct SDL_Texture;

namespace platform::render {

struct Texture {
    SDL_Texture* Picture = nullptr;
    SDL_Texture* Silhouette = nullptr;
    int Width = 0;
    int Height = 0;
    bool Placeholder = false;  // the magenta stand-in for a picture that did not load
};

}  // namespace platform::render
