// A texture of the renderer: the picture itself and its silhouette (white where the picture is
// opaque), which tints are drawn with. Owned by the texture cache.
//
// Pictures loaded by path share a few large atlas pages, so that sprites of different sheets are
// drawn in one batch: Picture and Silhouette are then the page's, and U0..V1 the picture's place on
// it. The drawing calls take uvs over the picture alone (0..1) and map them onto its place, so a
// caller never sees the page.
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
    bool Shared = false;       // on an atlas page: the page outlives it
    float U0 = 0, V0 = 0, U1 = 1, V1 = 1;
    // On a page the silhouette also lies beside the picture, this far to its right in u, so that
    // a tint is drawn from the same texture as the picture (and in the same batch); 0: not there.
    float SilhouetteShift = 0;

    // A uv over the picture alone, on the texture it is drawn from.
    float MapU(float u) const { return U0 + (U1 - U0) * u; }
    float MapV(float v) const { return V0 + (V1 - V0) * v; }
};

}  // namespace platform::render
