/*
 * Collects textured triangles in shared vertex and index arrays and hands them to SDL in batches,
 * one texture per batch. A frame runs from BeginFrame through the draw calls to EndFrame. Draw
 * calls go through Use, which flushes the waiting batch when the texture changes or the vertices
 * would not fit, so drawing order is kept. AdoptBatch instead takes over ready-made arrays. Text
 * is drawn as quads from cached glyph textures, and the finished picture can be read back or
 * saved.
 */
#include "platform/render/Renderer2D.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace platform::render {

// The software renderer draws straight into the surface, so the new object owns both; a non-null
// surface is what marks the renderer as owned.
std::unique_ptr<Renderer2D> Renderer2D::CreateOffscreen(int width, int height, std::string contentRoot,
                                                        std::string& error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        error = SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<Renderer2D>(
        new Renderer2D(renderer, surface, nullptr, width, height, std::move(contentRoot)));
}

// The caller keeps the renderer, which must outlive this object. Only the target texture made here
// is destroyed with it.
std::unique_ptr<Renderer2D> Renderer2D::CreateOnRenderer(SDL_Renderer* renderer, int width, int height,
                                                         std::string contentRoot, std::string& error) {
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (target == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<Renderer2D>(
        new Renderer2D(renderer, nullptr, target, width, height, std::move(contentRoot)));
}

Renderer2D::Renderer2D(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Texture* target, int width, int height,
                       std::string contentRoot)
    : Renderer_(renderer), Surface_(surface), Target_(target), OwnsRenderer_(surface != nullptr), Width_(width),
      Height_(height), Textures_(std::make_unique<TextureCache>(renderer, std::move(contentRoot))) {
    // Room for 65536 vertices, or 16384 quads, and the 98304 indices they need at six each. The
    // vertex capacity doubles as the batch limit in Use and DrawQuads.
    Vertices_.reserve(1 << 16);
    Indices_.reserve(3 << 15);
}

Renderer2D::~Renderer2D() {
    // The order matters: glyphs go back to the cache, the cache goes before the renderer that made
    // its textures, and the renderer goes before the surface it draws into.
    for (auto& [key, glyph] : Glyphs_) Textures_->Release(glyph.Tex);
    Textures_.reset();
    if (Target_) SDL_DestroyTexture(Target_);
    if (OwnsRenderer_) SDL_DestroyRenderer(Renderer_);
    if (Surface_) SDL_FreeSurface(Surface_);
}

std::string Renderer2D::BackendName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(Renderer_, &info) != 0 || info.name == nullptr) return "unknown";
    return info.name;
}

void Renderer2D::BeginFrame(engine::Color clear) {
    Current_ = Stats{};
    if (!Submit_) return;  // the clear is SDL's work too
    if (Target_) SDL_SetRenderTarget(Renderer_, Target_);
    const SDL_Color c = ToSdlColor(clear);
    SDL_SetRenderDrawBlendMode(Renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(Renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(Renderer_);
}

void Renderer2D::Use(const Texture& texture, BlendKind blend, int vertices) {
    SDL_Texture* t = blend == BlendKind::Add ? texture.Silhouette : texture.Picture;
    // Flush draws with the old Batch_, so the new texture is stored only afterwards. With a
    // capacity of 65536, 65534 waiting vertices and 4 more force a flush.
    if (t != Batch_ || Vertices_.size() + static_cast<size_t>(vertices) > Vertices_.capacity()) Flush();
    Batch_ = t;
}

void Renderer2D::DrawQuad(const Texture& texture, const engine::float2 (&corners)[4],
                          const engine::float2 (&uvs)[4], SDL_Color color, BlendKind blend) {
    SDL_Vertex v[4];
    // Texture coordinates pass through MapU and MapV here; DrawVertices and DrawQuads take them as
    // already mapped.
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex{{corners[i].x, corners[i].y}, color, {texture.MapU(uvs[i].x), texture.MapV(uvs[i].y)}};
    DrawVertices(texture, v, blend);
}

void Renderer2D::DrawVertices(const Texture& texture, const SDL_Vertex (&vertices)[4], BlendKind blend) {
    Use(texture, blend, 4);
    if (Batch_ == nullptr) return;
    // Read after Use, because a flush there empties the array and restarts the numbering at 0.
    const int base = static_cast<int>(Vertices_.size());
    Vertices_.insert(Vertices_.end(), vertices, vertices + 4);
    // Two triangles share the diagonal from corner 0 to corner 2: base 8 gives 8, 9, 10 and 8, 10,
    // 11.
    const int quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    Indices_.insert(Indices_.end(), quad, quad + 6);
}

void Renderer2D::DrawQuads(const Texture& texture, const SDL_Vertex* vertices, int quads, BlendKind blend) {
    const int most = static_cast<int>(Vertices_.capacity() / 4);
    // Splits what exceeds one batch: at a capacity of 65536, 40000 quads go as 16384, 16384 and
    // 7232.
    while (quads > 0) {
        const int n = std::min(quads, most);
        Use(texture, blend, 4 * n);  // a new batch when the texture changes or n would not fit
        if (Batch_ == nullptr) return;
        const int base = static_cast<int>(Vertices_.size());
        Vertices_.insert(Vertices_.end(), vertices, vertices + 4 * n);
        const size_t at = Indices_.size();
        Indices_.resize(at + 6 * static_cast<size_t>(n));
        WriteQuadIndices(Indices_.data() + at, base, static_cast<size_t>(n));
        vertices += 4 * n;
        quads -= n;
    }
}

// Swaps the caller's arrays in without copying, so their indices must count from 0. False means
// something is already waiting and nothing was taken. Afterwards the caller holds the renderer's
// former arrays, emptied, and the adopted vertex capacity becomes the batch limit.
bool Renderer2D::AdoptBatch(const Texture& texture, BlendKind blend, VertexStore& vertices, IndexStore& indices) {
    if (!Vertices_.empty() || !Indices_.empty()) return false;
    Batch_ = blend == BlendKind::Add ? texture.Silhouette : texture.Picture;
    if (Batch_ == nullptr) return true;  // drawn from nothing, as DrawQuads would leave it
    Vertices_.swap(vertices);
    Indices_.swap(indices);
    vertices.clear();
    indices.clear();
    return true;
}

void Renderer2D::DrawFan(const Texture& texture, const engine::float2* points, const engine::float2* uvs, int count,
                         SDL_Color color, BlendKind blend) {
    if (count < 3) return;
    Use(texture, blend, count);
    if (Batch_ == nullptr) return;
    const int base = static_cast<int>(Vertices_.size());
    for (int i = 0; i < count; ++i)
        Vertices_.push_back(
            SDL_Vertex{{points[i].x, points[i].y}, color, {texture.MapU(uvs[i].x), texture.MapV(uvs[i].y)}});
    // Every triangle starts at point 0, so 5 points give 0-1-2, 0-2-3 and 0-3-4. This fills a
    // convex outline given in order.
    for (int i = 1; i + 1 < count; ++i) {
        Indices_.push_back(base);
        Indices_.push_back(base + i);
        Indices_.push_back(base + i + 1);
    }
}

void Renderer2D::FillRect(float x, float y, float w, float h, SDL_Color color) {
    const engine::float2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const engine::float2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    DrawQuad(Textures_->White(), corners, uvs, color);
}

void Renderer2D::Flush() {
    // Without Submit_ the batch is still counted, so the statistics do not depend on SDL drawing.
    // Clearing keeps the capacity that Use relies on, and Batch_ stays set for further draws with
    // the same texture.
    if (!Indices_.empty() && Batch_ != nullptr) {
        if (Submit_)
            SDL_RenderGeometry(Renderer_, Batch_, Vertices_.data(), static_cast<int>(Vertices_.size()),
                               Indices_.data(), static_cast<int>(Indices_.size()));
        ++Current_.Batches;
        Current_.Triangles += static_cast<int>(Indices_.size() / 3);
    }
    Vertices_.clear();
    Indices_.clear();
}

const Renderer2D::Glyph& Renderer2D::GlyphOf(int pixelSize, char32_t codePoint) {
    // Size in the high half, code point in the low: 'A' at 16 pixels is 0x0000001000000041.
    // Glyphs_ stays sorted by this key, which the binary search needs.
    const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codePoint;
    auto it = std::lower_bound(Glyphs_.begin(), Glyphs_.end(), key,
                               [](const auto& entry, uint64_t k) { return entry.first < k; });
    if (it != Glyphs_.end() && it->first == key) return it->second;
    Glyph g;
    if (TTF_Font* font = Fonts_.Font(pixelSize)) {
        g.Advance = Fonts_.Advance(font, codePoint);
        // Rendered in white so that the vertex colour can tint it, letting one texture serve every
        // text colour.
        if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(codePoint), SDL_Color{255, 255, 255, 255})) {
            g.Tex = Textures_->FromSurface(s);
            SDL_FreeSurface(s);
        }
    }
    // Inserting at the lower bound keeps the order. A glyph without a picture is stored too, so it
    // is not rendered again.
    return Glyphs_.insert(it, {key, g})->second;
}

void Renderer2D::DrawText(std::string_view text, float x, float y, float fontSize, SDL_Color color) {
    // The same rounding and advances as in FontLibrary::Measure, so drawn text keeps to the
    // measured pen positions.
    const int px = FontLibrary::PixelSize(fontSize);
    TTF_Font* font = Fonts_.Font(px);
    if (font == nullptr) return;
    const float lineSkip = static_cast<float>(TTF_FontLineSkip(font));
    float penX = x, penY = y;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = FontLibrary::NextCodePoint(text, i);
        if (cp == U'\n') {
            penX = x;
            penY += lineSkip;
            continue;
        }
        const Glyph& g = GlyphOf(px, cp);
        if (g.Tex.Picture) {
            const float w = static_cast<float>(g.Tex.Width), h = static_cast<float>(g.Tex.Height);
            const engine::float2 corners[4] = {{penX, penY}, {penX + w, penY}, {penX + w, penY + h}, {penX, penY + h}};
            const engine::float2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            DrawQuad(g.Tex, corners, uvs, color);
        }
        // Moves on even when there was no picture to draw, so blanks keep their width.
        penX += static_cast<float>(g.Advance);
    }
}

void Renderer2D::EndFrame() {
    // Overlays run before the last flush, so they land on top of the frame and count in its
    // statistics. Last_ is copied after that flush, or the final batch would be missing from it.
    for (auto& pass : Overlays_) pass(*this);
    Flush();
    Batch_ = nullptr;
    Last_ = Current_;
}

void Renderer2D::AddOverlayPass(std::function<void(Renderer2D&)> pass) { Overlays_.push_back(std::move(pass)); }

bool Renderer2D::ReadPixels(std::vector<uint8_t>& rgba) {
    // Triangles still waiting would otherwise be absent from the picture. Rows are packed without
    // padding: 1920 by 1080 takes 8294400 bytes.
    Flush();
    rgba.resize(static_cast<size_t>(Width_) * static_cast<size_t>(Height_) * 4);
    if (Target_) SDL_SetRenderTarget(Renderer_, Target_);
    return SDL_RenderReadPixels(Renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), Width_ * 4) == 0;
}

bool Renderer2D::SavePng(const std::string& path) {
    std::vector<uint8_t> rgba;
    if (!ReadPixels(rgba)) return false;
    // The surface borrows the bytes of rgba instead of copying them, so the vector must outlive
    // it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), Width_, Height_, 32, Width_ * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace platform::render
