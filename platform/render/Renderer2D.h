// The 2D renderer over SDL2's renderer API. Everything is drawn as textured triangles, gathered
// into one SDL_RenderGeometry call per run of the same texture, into a frame of a fixed logical
// size: a software renderer over a memory surface (headless, no SDL video), or a target texture of
// a window's renderer (software or OpenGL) that the window shows letterboxed.
//
// Positions are frame pixels, (0, 0) top left. Other layers draw after the battle through overlay
// passes: each runs at the end of every frame, in the order added, before the frame is captured
// or shown.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/NumericCast.h"
#include "platform/engine/VectorTypes.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureCache.h"

namespace platform::render {

enum class BlendKind : uint8_t { Alpha, Add };

// Leaves the elements a resize adds as they are (they are written right after): a vertex store of
// a frame is sized anew every frame, and clearing it first would cost as much as filling it.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using VertexStore = std::vector<SDL_Vertex, UninitializedAllocator<SDL_Vertex>>;
using IndexStore = std::vector<int, UninitializedAllocator<int>>;

// The six indices (two triangles) of each of quads quads whose four corners lie one after another
// from vertex first on, written from index on; where the next quad's would go.
inline int* WriteQuadIndices(int* index, int first, size_t quads) {
    for (size_t q = 0; q < quads; ++q, first += 4, index += 6) {
        index[0] = first;
        index[1] = first + 1;
        index[2] = first + 2;
        index[3] = first;
        index[4] = first + 2;
        index[5] = first + 3;
    }
    return index;
}

class Renderer2D {
public:
    // A software renderer drawing into a memory surface; needs no SDL video. Null (error set) when
    // SDL cannot make it.
    static std::unique_ptr<Renderer2D> CreateOffscreen(int width, int height, std::string contentRoot,
                                                       std::string& error);
    // Over a renderer the caller owns (a window's), drawing into a target texture of the size.
    static std::unique_ptr<Renderer2D> CreateOnRenderer(SDL_Renderer* renderer, int width, int height,
                                                        std::string contentRoot, std::string& error);
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;
    ~Renderer2D();

    int Width() const { return Width_; }
    int Height() const { return Height_; }
    SDL_Renderer* Sdl() const { return Renderer_; }
    // The frame as a texture of the window's renderer; null for the memory surface.
    SDL_Texture* Target() const { return Target_; }
    // SDL's name of the back end ("software", "opengl", ...).
    std::string BackendName() const;

    TextureCache& Textures() { return *Textures_; }
    FontLibrary& Fonts() { return Fonts_; }

    // --- a frame ---
    void BeginFrame(engine::Color clear);
    // Corners in order top left, top right, bottom right, bottom left (any shape), with their uvs
    // over the texture's own picture (0..1), wherever the picture lies on its atlas page.
    void DrawQuad(const Texture& texture, const engine::float2 (&corners)[4], const engine::float2 (&uvs)[4],
                  SDL_Color color, BlendKind blend = BlendKind::Alpha);
    // A quad made already: corners as above, uvs on the texture the picture is drawn from (its page).
    void DrawVertices(const Texture& texture, const SDL_Vertex (&vertices)[4], BlendKind blend = BlendKind::Alpha);
    // quads quads made already (four vertices each, as DrawVertices takes them), one after another.
    void DrawQuads(const Texture& texture, const SDL_Vertex* vertices, int quads, BlendKind blend = BlendKind::Alpha);
    // Takes a batch made by the caller, of one texture: vertices and the indices that draw them
    // (three a triangle; vertices no index names are never drawn). The stores are swapped with the
    // renderer's own, which the caller gets back empty to fill next time, so nothing is copied.
    // Only while nothing is queued; false, and nothing taken, otherwise.
    bool AdoptBatch(const Texture& texture, BlendKind blend, VertexStore& vertices, IndexStore& indices);
    // A convex fan around corners[0].
    void DrawFan(const Texture& texture, const engine::float2* points, const engine::float2* uvs, int count,
                 SDL_Color color, BlendKind blend = BlendKind::Alpha);
    void FillRect(float x, float y, float w, float h, SDL_Color color);
    // One line per '\n', the first line's top left at (x, y); pixel font size.
    void DrawText(std::string_view text, float x, float y, float fontSize, SDL_Color color);
    // Runs the overlay passes and draws what is still queued. The frame is complete afterwards.
    void EndFrame();
    // Draws what is queued (a pass that talks to SDL itself calls this first).
    void Flush();

    void AddOverlayPass(std::function<void(Renderer2D&)> pass);

    // --- reading the frame back ---
    // R, G, B, A bytes, row by row from the top; false when SDL cannot read.
    bool ReadPixels(std::vector<uint8_t>& rgba);
    bool SavePng(const std::string& path);

    // Off: batches are built and counted but not handed to SDL, nor is the frame cleared (to time the
    // renderer's own part).
    void SetSubmit(bool submit) { Submit_ = submit; }

    struct Stats {
        int Batches = 0;    // SDL_RenderGeometry calls of the last frame
        int Triangles = 0;
    };
    const Stats& LastFrame() const { return Last_; }

private:
    Renderer2D(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Texture* target, int width, int height,
               std::string contentRoot);
    void Use(const Texture& texture, BlendKind blend, int vertices);
    struct Glyph {
        Texture Tex;
        int Advance = 0;
    };
    const Glyph& GlyphOf(int pixelSize, char32_t codePoint);

    SDL_Renderer* Renderer_;
    SDL_Surface* Surface_;  // owned, memory surface back end only
    SDL_Texture* Target_;   // owned, window back end only
    bool OwnsRenderer_;
    int Width_;
    int Height_;
    std::unique_ptr<TextureCache> Textures_;
    FontLibrary Fonts_;
    std::vector<std::pair<uint64_t, Glyph>> Glyphs_;  // sorted by (size, code point)
    VertexStore Vertices_;
    IndexStore Indices_;
    SDL_Texture* Batch_ = nullptr;
    std::vector<std::function<void(Renderer2D&)>> Overlays_;
    bool Submit_ = true;
    Stats Current_;
    Stats Last_;
};

inline SDL_Color ToSdlColor(engine::Color c) {
    auto byte = [](float v) {
        const float s = v * 255.0f + 0.5f;
        return static_cast<Uint8>(std::clamp(engine::SaturatingCast<int32_t>(s), 0, 255));
    };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

}  // namespace platform::render
