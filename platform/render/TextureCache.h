// Textures by content path, loaded once from PNG (SDL2_image) and shared by every draw. A path that
// does not load logs one line naming it and gets the magenta placeholder from then on.
//
// Loaded pictures are packed into atlas pages as they come (rows of pictures, left to right), so
// that consecutive sprites of different sheets share one texture and batch together; each picture's
// silhouette lies beside it on the same page, so that tinted sprites batch too. The white texture
// and the placeholder live on the first page. A picture too large for a page keeps a texture of its
// own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/Texture.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace platform::render {

class TextureCache {
public:
    static constexpr int kPageWidth = 2048;
    static constexpr int kPageHeight = 2048;
    // Empty pixels around every picture on a page, so that neighbours never bleed in.
    static constexpr int kPagePadding = 2;

    // Paths are read below root (the content folder).
    TextureCache(SDL_Renderer* renderer, std::string root);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    const Texture& Get(std::string_view path);
    // The texture of a path loaded already, or null; loads nothing, so it is safe from any thread
    // while nobody calls Get.
    const Texture* Find(std::string_view path) const;
    // A white texture: untextured quads batch with textured ones.
    const Texture& White() const { return White_; }
    // Makes a texture of its own of a surface in any format (the surface stays the caller's).
    Texture FromSurface(SDL_Surface* surface);
    // Destroys a texture made by FromSurface; a texture on a page is only forgotten.
    void Release(Texture& texture);
    size_t Count() const { return Textures_.size(); }
    size_t PageCount() const { return Pages_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Page {
        SDL_Texture* Picture = nullptr;
        SDL_Texture* Silhouette = nullptr;
        int RowX = 0, RowY = 0, RowHeight = 0;  // the row being filled
    };
    // Onto a page (its own texture when it fits none); inset: the uv rectangle is shrunk by that
    // many pixels on each side.
    Texture Pack(SDL_Surface* surface, int inset = 0);
    bool Place(int w, int h, Page*& page, int& x, int& y);

    SDL_Renderer* Renderer_;
    std::string Root_;
    std::vector<Page> Pages_;
    Texture White_;
    Texture Placeholder_;
    std::unordered_map<std::string, Texture, Hash, std::equal_to<>> Textures_;
};

}  // namespace platform::render
