#include "platform/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <vector>

#include "platform/engine/EngineLog.h"

namespace platform::render {

namespace {

SDL_Surface* SolidSurface(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    return s;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::string root) : Renderer_(renderer), Root_(std::move(root)) {
    SDL_Surface* white = SolidSurface(1, 1, 255, 255, 255);
    White_ = FromSurface(white);
    SDL_FreeSurface(white);
    SDL_Surface* magenta = SolidSurface(8, 8, 255, 0, 255);
    Placeholder_ = FromSurface(magenta);
    Placeholder_.Placeholder = true;
    SDL_FreeSurface(magenta);
}

TextureCache::~TextureCache() {
    for (auto& [path, texture] : Textures_)
        if (!texture.Placeholder) Release(texture);
    Release(White_);
    Release(Placeholder_);
}

Texture TextureCache::FromSurface(SDL_Surface* surface) {
    Texture t;
    if (surface == nullptr) return t;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return t;
    t.Width = rgba->w;
    t.Height = rgba->h;
    t.Picture = SDL_CreateTextureFromSurface(Renderer_, rgba);
    // The silhouette keeps the alpha and whitens the colour; tints add colour through it.
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        auto* row = static_cast<Uint8*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
    }
    SDL_UnlockSurface(rgba);
    t.Silhouette = SDL_CreateTextureFromSurface(Renderer_, rgba);
    SDL_FreeSurface(rgba);
    if (t.Picture) SDL_SetTextureBlendMode(t.Picture, SDL_BLENDMODE_BLEND);
    if (t.Silhouette) SDL_SetTextureBlendMode(t.Silhouette, SDL_BLENDMODE_ADD);
    return t;
}

void TextureCache::Release(Texture& texture) {
    if (texture.Picture) SDL_DestroyTexture(texture.Picture);
    if (texture.Silhouette) SDL_DestroyTexture(texture.Silhouette);
    texture = Texture{};
}

const Texture& TextureCache::Get(std::string_view path) {
    if (auto it = Textures_.find(path); it != Textures_.end()) return it->second;
    const std::string file = Root_.empty() ? std::string(path) : Root_ + "/" + std::string(path);
    Texture loaded;
    // A path that climbs out of the content folder is refused like a missing file.
    const bool escapes = path.find("..") != std::string_view::npos || (!path.empty() && path.front() == '/');
    if (!escapes) {
        if (SDL_Surface* surface = IMG_Load(file.c_str())) {
            loaded = FromSurface(surface);
            SDL_FreeSurface(surface);
        }
    }
    if (loaded.Picture == nullptr) {
        engine::EngineLog::Error("texture cannot be loaded, drawn as a placeholder: " + std::string(path));
        loaded = Placeholder_;
    }
    return Textures_.emplace(std::string(path), loaded).first->second;
}

}  // namespace platform::render
