/*
 * Turns surfaces and image files into drawable textures, pairing each picture with a whitened copy
 * of itself. Get looks a path up and, on the first request, loads the file and hands it to Pack,
 * which asks Place for room on the newest page and uploads the pixels there, or falls back to
 * FromSurface when no room can be had. Pages last as long as the cache, while unshared textures
 * are destroyed through Release. The renderer must outlive the cache.
 */
#include "platform/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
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

// The silhouette keeps the alpha and whitens the colour; tints add colour through it.
void Whiten(SDL_Surface* rgba) {
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // RGBA32 lays the bytes out as R, G, B, A on any machine, so the fourth byte, the alpha,
        // stays as it was. Rows are stepped by pitch, which may be more than w * 4.
        auto* row = static_cast<Uint8*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
    }
    SDL_UnlockSurface(rgba);
}

SDL_Texture* PageTexture(SDL_Renderer* renderer, SDL_BlendMode blend) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       TextureCache::kPageWidth, TextureCache::kPageHeight);
    if (t == nullptr) return nullptr;
    SDL_SetTextureBlendMode(t, blend);
    // A new texture's pixels are undefined: the padding between pictures must be clear.
    std::vector<Uint8> clear(static_cast<size_t>(TextureCache::kPageWidth) * TextureCache::kPageHeight * 4, 0);
    SDL_UpdateTexture(t, nullptr, clear.data(), TextureCache::kPageWidth * 4);
    return t;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::string root) : Renderer_(renderer), Root_(std::move(root)) {
    // Sampled inside its border only, so that it stays white whatever the filtering.
    SDL_Surface* white = SolidSurface(4, 4, 255, 255, 255);
    // The inset of 1 leaves the middle 2 by 2 pixels: this first picture lies at x = 2, so its u
    // runs from 3/2048 to 5/2048.
    White_ = Pack(white, 1);
    SDL_FreeSurface(white);
    SDL_Surface* magenta = SolidSurface(8, 8, 255, 0, 255);
    Placeholder_ = Pack(magenta);
    Placeholder_.Placeholder = true;
    SDL_FreeSurface(magenta);
}

TextureCache::~TextureCache() {
    // Entries of failed paths hold copies of Placeholder_'s pointers; releasing them as well would
    // destroy one texture several times if the placeholder has no page.
    for (auto& [path, texture] : Textures_)
        if (!texture.Placeholder) Release(texture);
    Release(White_);
    Release(Placeholder_);
    for (Page& page : Pages_) {
        if (page.Picture) SDL_DestroyTexture(page.Picture);
        if (page.Silhouette) SDL_DestroyTexture(page.Silhouette);
    }
}

// A null surface or a failed conversion gives an empty Texture. Otherwise either pointer may still
// be null if SDL could not create that texture.
Texture TextureCache::FromSurface(SDL_Surface* surface) {
    Texture t;
    if (surface == nullptr) return t;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return t;
    t.Width = rgba->w;
    t.Height = rgba->h;
    // The picture must be uploaded before Whiten, which overwrites the same pixels in place.
    t.Picture = SDL_CreateTextureFromSurface(Renderer_, rgba);
    Whiten(rgba);
    t.Silhouette = SDL_CreateTextureFromSurface(Renderer_, rgba);
    SDL_FreeSurface(rgba);
    if (t.Picture) SDL_SetTextureBlendMode(t.Picture, SDL_BLENDMODE_BLEND);
    if (t.Silhouette) SDL_SetTextureBlendMode(t.Silhouette, SDL_BLENDMODE_ADD);
    return t;
}

// Reserves a w by h area plus padding on all four sides, and gives its inner corner in x and y.
// The page pointer points into Pages_, so it holds only until the next page is added.
bool TextureCache::Place(int w, int h, Page*& page, int& x, int& y) {
    const int pw = w + 2 * kPagePadding, ph = h + 2 * kPagePadding;
    if (pw > kPageWidth || ph > kPageHeight) return false;
    auto fits = [&](Page& p) {
        // With RowX at 1900 and a padded width of 208, 2108 passes 2048, so a new row starts below
        // the tallest picture of the old one.
        if (p.RowX + pw > kPageWidth) {  // next row
            p.RowY += p.RowHeight;
            p.RowX = 0;
            p.RowHeight = 0;
        }
        return p.RowY + ph <= kPageHeight;
    };
    // Only the newest page is tried; space left on earlier pages is not used again.
    if (Pages_.empty() || !fits(Pages_.back())) {
        Page fresh;
        fresh.Picture = PageTexture(Renderer_, SDL_BLENDMODE_BLEND);
        fresh.Silhouette = PageTexture(Renderer_, SDL_BLENDMODE_ADD);
        if (fresh.Picture == nullptr || fresh.Silhouette == nullptr) {
            if (fresh.Picture) SDL_DestroyTexture(fresh.Picture);
            if (fresh.Silhouette) SDL_DestroyTexture(fresh.Silhouette);
            return false;
        }
        Pages_.push_back(fresh);
    }
    page = &Pages_.back();
    x = page->RowX + kPagePadding;
    y = page->RowY + kPagePadding;
    page->RowX += pw;
    page->RowHeight = std::max(page->RowHeight, ph);
    return true;
}

Texture TextureCache::Pack(SDL_Surface* surface, int inset) {
    if (surface == nullptr) return {};
    Page* page = nullptr;
    int x = 0, y = 0;
    // For a picture 100 wide the shift is 104: placed at x = 2, its silhouette starts at 106, and
    // the pair takes 208 pixels of the row with the outer padding. The widest picture that fits is
    // therefore 1020.
    const int shift = surface->w + 2 * kPagePadding;  // picture, padding, silhouette
    // Reached when the pair is too large for a page and also when a new page could not be created.
    if (!Place(shift + surface->w, surface->h, page, x, y)) return FromSurface(surface);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return {};
    Texture t;
    t.Width = rgba->w;
    t.Height = rgba->h;
    t.Shared = true;
    t.Picture = page->Picture;
    t.Silhouette = page->Silhouette;
    const float pw = kPageWidth, ph = kPageHeight;
    t.U0 = static_cast<float>(x + inset) / pw;
    t.V0 = static_cast<float>(y + inset) / ph;
    t.U1 = static_cast<float>(x + rgba->w - inset) / pw;
    t.V1 = static_cast<float>(y + rgba->h - inset) / ph;
    t.SilhouetteShift = static_cast<float>(shift) / pw;
    const SDL_Rect at{x, y, rgba->w, rgba->h}, beside{x + shift, y, rgba->w, rgba->h};
    SDL_LockSurface(rgba);
    SDL_UpdateTexture(page->Picture, &at, rgba->pixels, rgba->pitch);
    SDL_UnlockSurface(rgba);
    // The coloured pixels are on the page by now; from here the surface holds the silhouette,
    // which goes to both textures.
    Whiten(rgba);
    SDL_LockSurface(rgba);
    SDL_UpdateTexture(page->Silhouette, &at, rgba->pixels, rgba->pitch);
    SDL_UpdateTexture(page->Picture, &beside, rgba->pixels, rgba->pitch);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return t;
}

// Resetting the record clears its pointers, so releasing the same record again does nothing.
void TextureCache::Release(Texture& texture) {
    if (!texture.Shared) {
        if (texture.Picture) SDL_DestroyTexture(texture.Picture);
        if (texture.Silhouette) SDL_DestroyTexture(texture.Silhouette);
    }
    texture = Texture{};
}

const Texture* TextureCache::Find(std::string_view path) const {
    auto it = Textures_.find(path);
    return it != Textures_.end() ? &it->second : nullptr;
}

// The reference stays good as more paths load, since an unordered_map does not move its elements
// when it grows.
const Texture& TextureCache::Get(std::string_view path) {
    if (auto it = Textures_.find(path); it != Textures_.end()) return it->second;
    const std::string file = Root_.empty() ? std::string(path) : Root_ + "/" + std::string(path);
    Texture loaded;
    // A path that climbs out of the content folder is refused like a missing file.
    const bool escapes = path.find("..") != std::string_view::npos || (!path.empty() && path.front() == '/');
    if (!escapes) {
        if (SDL_Surface* surface = IMG_Load(file.c_str())) {
            loaded = Pack(surface);
            SDL_FreeSurface(surface);
        }
    }
    // The placeholder is stored under the path like a loaded picture, so the file is not tried
    // again and the error is logged once.
    if (loaded.Picture == nullptr) {
        engine::EngineLog::Error("texture cannot be loaded, drawn as a placeholder: " + std::string(path));
        loaded = Placeholder_;
    }
    return Textures_.emplace(std::string(path), loaded).first->second;
}

}  // namespace platform::render
