/*
 * Turns the stage's draw list into renderer calls. Install hands the renderer a callback that owns
 * the pass, and each call of it runs Draw, which has the stage refill Items_ and then walks the
 * list in order, so later items cover earlier ones. Rectangles are scaled from stage to renderer
 * pixels there, before DrawSprite or DrawRadial sees them. The items hold views into the stage's
 * objects, so they are used within the same Draw that collected them.
 */
#include "platform/ui/UIRenderPass.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform::ui {

namespace {

// Clamped before the cast, as a float outside 0..255 does not convert to uint8_t in a defined way.
// Rounds to nearest: 0.5 gives 127.5 and so 128.
uint8_t Channel(float v) {
    const float c = std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f);
    return static_cast<uint8_t>(c);
}

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// Segments of a full circle. The point arrays need two more: the centre, and one rim point more
// than there are segments.
constexpr int kFanSegments = 32;
constexpr float kPi = 3.14159265358979f;

// The filled part of a radial bar: a fan from the centre, from the top clockwise.
void DrawRadial(render::Renderer2D& renderer, UIRectF r, float amount, SDL_Color color) {
    if (amount <= 0) return;
    engine::float2 points[kFanSegments + 2];
    engine::float2 uvs[kFanSegments + 2];
    const engine::float2 centre{r.x + r.w / 2, r.y + r.h / 2};
    points[0] = centre;
    // A part of the circle gets its share of segments: amount 0.25 gives 8 steps and 10 points.
    // Amount must not exceed 1, where 32 steps fill all 34 points.
    const int steps = std::max(1, static_cast<int>(std::ceil(amount * kFanSegments)));
    for (int i = 0; i <= steps; ++i) {
        const float angle = 2 * kPi * amount * static_cast<float>(i) / static_cast<float>(steps);
        // Angle 0 is the top, since y grows downward; a quarter turn lands on the right edge. Half
        // width and half height are applied separately, so a rectangle that is not square gets an
        // ellipse.
        points[i + 1] = {centre.x + std::sin(angle) * r.w / 2, centre.y - std::cos(angle) * r.h / 2};
    }
    for (auto& uv : uvs) uv = {0.5f, 0.5f};
    renderer.DrawFan(renderer.Textures().White(), points, uvs, steps + 2, color);
}

}  // namespace

void UIRenderPass::Install(render::Renderer2D& renderer, UIStage& stage, const UIPackages* packages) {
    auto pass = std::make_shared<UIRenderPass>(stage, packages);
    // The lambda's shared_ptr keeps the pass alive as long as the renderer keeps the callback.
    renderer.AddOverlayPass([pass](render::Renderer2D& r) { pass->Draw(r); });
}

void UIRenderPass::DrawSprite(render::Renderer2D& renderer, const UIDrawItem& item, UIRectF r, SDL_Color color) {
    const size_t hash = item.Sprite.find('#');
    const UIAtlas* atlas = nullptr;
    UIRectF cell;
    std::string texturePath;
    if (hash != std::string_view::npos) {
        // Packages come first, and their texture path is built from the package name: texture
        // "a.png" of package "hud" becomes "UI/hud/a.png". An atlas from the request handler uses
        // its Texture as the path unchanged.
        if (auto ref = Packages_ ? Packages_->FindSprite(item.Sprite) : std::nullopt) {
            atlas = ref->Atlas;
            cell = ref->Cell;
            texturePath = "UI/" + ref->Package->Name() + "/" + atlas->Texture;
        } else if ((atlas = Stage_.FindAtlas(item.Sprite.substr(0, hash), Packages_)) != nullptr) {
            const auto c = atlas->Cells.find(item.Sprite.substr(hash + 1));
            // An unknown cell is treated like a missing atlas and ends in the plain tinted
            // rectangle.
            if (c == atlas->Cells.end()) atlas = nullptr;
            else cell = c->second;
            texturePath = atlas ? atlas->Texture : "";
        }
        if (!atlas) {
            renderer.FillRect(r.x, r.y, r.w, r.h, color);  // an atlas not loaded (yet): the tint
            return;
        }
    } else {
        texturePath = std::string(item.Sprite);
    }
    const render::Texture& texture = renderer.Textures().Get(texturePath);
    const float tw = static_cast<float>(std::max(1, texture.Width)), th = static_cast<float>(std::max(1, texture.Height));
    // Cells are in texture pixels, UVs in fractions: a cell at x 64, 32 wide, in a texture 256
    // wide gives u 0.25 and width 0.125.
    const UIRectF uv = atlas ? UIRectF{cell.x / tw, cell.y / th, cell.w / tw, cell.h / th} : UIRectF{0, 0, 1, 1};
    const engine::float2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    const engine::float2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
    renderer.DrawQuad(texture, corners, uvs, color);
}

void UIRenderPass::Draw(render::Renderer2D& renderer) {
    Stage_.BuildDrawList(Items_, Packages_);
    const float2 stage = Stage_.Size();
    const float sx = stage.x > 0 ? static_cast<float>(renderer.Width()) / stage.x : 1;
    const float sy = stage.y > 0 ? static_cast<float>(renderer.Height()) / stage.y : 1;
    for (const UIDrawItem& item : Items_) {
        const UIRectF r{item.Rect.x * sx, item.Rect.y * sy, item.Rect.w * sx, item.Rect.h * sy};
        const SDL_Color color = ToSdl(item.color);
        switch (item.What) {
            case UIDrawItem::Type::Rect:
                if (item.Sprite.empty()) renderer.FillRect(r.x, r.y, r.w, r.h, color);
                else DrawSprite(renderer, item, r, color);
                break;
            case UIDrawItem::Type::Bar:
                if (item.Fill == UIFill::Radial360) DrawRadial(renderer, r, item.Amount, color);
                else if (item.Fill == UIFill::Horizontal && item.Amount > 0)
                    renderer.FillRect(r.x, r.y, r.w * item.Amount, r.h, color);
                else if (item.Fill == UIFill::None) renderer.FillRect(r.x, r.y, r.w, r.h, color);
                break;
            case UIDrawItem::Type::Text: {
                // Text follows the vertical scale alone, so its letters are not stretched when sx
                // and sy differ. It is measured at the scaled size because r is already in
                // renderer pixels.
                const float size = item.FontSize * sy;
                const float2 extent = renderer.Fonts().Measure(item.Text, size);
                float x = r.x;
                // Text wider than its rectangle sticks out equally on both sides: 140 in 100
                // starts 20 to the left.
                if (item.Align == TextAlign::Center) x += (r.w - extent.x) / 2;
                else if (item.Align == TextAlign::Right) x += r.w - extent.x;
                renderer.DrawText(item.Text, x, r.y + (r.h - extent.y) / 2, size, color);
                break;
            }
        }
    }
}

}  // namespace platform::ui
