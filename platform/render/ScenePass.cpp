#include "platform/render/ScenePass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/UICanvas.h"
#include "platform/engine/UIGroup.h"
#include "platform/engine/UIImage.h"
#include "platform/engine/UISlider.h"
#include "platform/engine/UIText.h"

namespace platform::render {

using engine::Color;
using engine::float2;
using engine::float3;

namespace {

constexpr float kPi = 3.14159265358979f;

float ZAngle(engine::quaternion q) { return 2.0f * std::atan2(q.z, q.w); }

// Higher depths first: the float's order made an unsigned integer's, then reversed. Both zeros
// are one depth.
uint32_t DepthKey(float z) {
    uint32_t bits = 0;
    const float v = z == 0 ? 0.0f : z;
    std::memcpy(&bits, &v, sizeof bits);
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return ~bits;
}

// Least significant byte first, stable; bytes that every key shares are skipped.
void RadixSort(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch) {
    scratch.resize(keys.size());
    uint64_t all = keys.empty() ? 0 : keys.front(), any = 0;
    for (const uint64_t k : keys) {
        all &= k;
        any |= k;
    }
    for (int shift = 0; shift < 64; shift += 8) {
        if (((any ^ all) >> shift & 0xff) == 0) continue;  // one value in this byte
        size_t count[257] = {};
        for (const uint64_t k : keys) ++count[(k >> shift & 0xff) + 1];
        for (int i = 0; i < 256; ++i) count[i + 1] += count[i];
        for (const uint64_t k : keys) scratch[count[k >> shift & 0xff]++] = k;
        keys.swap(scratch);
    }
}

SDL_Color Scaled(Color c, float alpha) { return ToSdlColor({c.r, c.g, c.b, c.a * alpha}); }

}  // namespace

float2 View2D::ToPixels(float2 world) const {
    const float ppu = PixelsPerUnit();
    return {static_cast<float>(Width) * 0.5f + (world.x - Center.x) * ppu,
            static_cast<float>(Height) * 0.5f - (world.y - Center.y) * ppu};
}

View2D View2D::Of(const engine::Camera& camera, int width, int height) {
    View2D v;
    const float3 p = camera.GetTransform().Position();
    v.Center = {p.x, p.y};
    v.OrthographicSize = camera.OrthographicSize;
    v.Width = width;
    v.Height = height;
    return v;
}

ScenePass::ScenePass(engine::Engine& engine) : Engine_(engine) {
    Items_.reserve(8192);
    Keys_.reserve(8192);
    SortScratch_.reserve(8192);
    Canvases_.reserve(64);
}

void ScenePass::GatherObject(engine::SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    if (object.GetComponent<engine::UICanvas>() != nullptr && object.GetTransform().Parent() == nullptr)
        Canvases_.push_back(&object);
    const engine::Renderer* renderer = object.GetComponent<engine::Renderer>();
    if (renderer == nullptr || !renderer->Enabled() || renderer->GetMaterial() == nullptr) return;
    const engine::Transform& t = object.GetTransform();
    const float3 scale = t.LossyScale();
    if (scale.x == 0 || scale.y == 0) return;
    const float a = ZAngle(t.Rotation());
    const float c = std::cos(a), s = std::sin(a);
    SpriteInput in;
    in.Material = renderer->GetMaterial().get();
    in.Position = t.Position();
    in.AxisX = {c * scale.x, s * scale.x};
    in.AxisY = {-s * scale.y, c * scale.y};
    if (const engine::Animator* animator = object.GetComponent<engine::Animator>(); animator && animator->Enabled()) {
        in.ClipRow = std::max(animator->ShownState(), 0);
        in.ClipTime = animator->StateTime;
    }
    Resolve(in);
}

void ScenePass::AddSprite(const SpriteInput& sprite) { Resolve(sprite); }

bool ScenePass::InView(const SpriteInput& in) const {
    if (!HaveView_) return false;
    // The half diagonal bounds the quad.
    const float2 c = View_.ToPixels({in.Position.x, in.Position.y});
    const float r = (std::fabs(in.AxisX.x) + std::fabs(in.AxisX.y) + std::fabs(in.AxisY.x) + std::fabs(in.AxisY.y)) *
                    0.5f * View_.PixelsPerUnit();
    return !(c.x + r < 0 || c.y + r < 0 || c.x - r > static_cast<float>(View_.Width) ||
             c.y - r > static_cast<float>(View_.Height));
}

void ScenePass::Resolve(const SpriteInput& in) {
    ++Gathered_;
    // Off the frame: nothing more to work out.
    if (in.Material == nullptr || !InView(in)) return;
    const engine::Material& m = *in.Material;
    if (&m != LastMaterial_) {
        LastMaterial_ = &m;
        LastDefaults_ = ReadDefaults(m);
        LastTexture_ = m.Texture.empty() ? &Renderer_->Textures().White() : &Renderer_->Textures().Get(m.Texture);
    }
    const ShaderInputs s =
        EvaluateShader(LastDefaults_, in.Overrides, in.ClipRow >= 0 ? in.ClipTime : Time_, in.ClipRow, in.ClipSpeed);
    if (s.Tiling.x == 0 || s.Tiling.y == 0 || !(s.Alpha > 0)) return;
    const Texture& tex = *LastTexture_;

    auto push = [&](int32_t cell, float fill) {
        Item it;
        it.Z = std::isnan(in.Position.z) ? 0.0f : in.Position.z;  // NaN would break the ordering
        it.Order = Order_++;
        const float right = -0.5f + fill;
        const float2 local[4] = {{-0.5f, 0.5f}, {right, 0.5f}, {right, -0.5f}, {-0.5f, -0.5f}};
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const float2 w{in.Position.x + in.AxisX.x * local[i].x + in.AxisY.x * local[i].y,
                           in.Position.y + in.AxisX.y * local[i].x + in.AxisY.y * local[i].y};
            it.Corners[i] = View_.ToPixels(w);
            minX = std::min(minX, it.Corners[i].x);
            maxX = std::max(maxX, it.Corners[i].x);
            minY = std::min(minY, it.Corners[i].y);
            maxY = std::max(maxY, it.Corners[i].y);
        }
        if (maxX < 0 || maxY < 0 || minX > static_cast<float>(View_.Width) || minY > static_cast<float>(View_.Height))
            return;
        const int32_t cols = m.Columns > 0 ? m.Columns : 1, rows = m.Rows > 0 ? m.Rows : 1;
        const float col = static_cast<float>(cell % cols), row = static_cast<float>(cell / cols);
        const float2 st[4] = {{0, 0}, {fill, 0}, {fill, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            const float u = st[i].x * s.Tiling.x + s.Offset.x, v = st[i].y * s.Tiling.y + s.Offset.y;
            it.Uvs[i] = {(col + u) / static_cast<float>(cols), (row + v) / static_cast<float>(rows)};
        }
        it.Tex = &tex;
        const float op = std::clamp(s.BlendOpacity, 0.0f, 1.0f), keep = 1 - op;
        const float alpha = s.Tint.a * s.Alpha;
        if (tex.SilhouetteShift > 0) {
            // The silhouette beside the picture, blended over it by the opacity: the tint comes
            // from the same texture and stays in the batch.
            it.Color = ToSdlColor({s.Tint.r, s.Tint.g, s.Tint.b, alpha});
            it.Add = op > 0 ? ToSdlColor({s.BlendColor.r, s.BlendColor.g, s.BlendColor.b, op * alpha}) : SDL_Color{0, 0, 0, 0};
        } else {
            it.Color = ToSdlColor({s.Tint.r * keep, s.Tint.g * keep, s.Tint.b * keep, alpha});
            it.Add = op > 0 ? ToSdlColor({s.BlendColor.r * op, s.BlendColor.g * op, s.BlendColor.b * op, alpha})
                            : SDL_Color{0, 0, 0, 0};
        }
        Items_.push_back(it);
    };
    if (s.Kind == ShaderKind::Bar) {
        push(0, 1);
        if (s.Fill > 0) push(m.Columns * m.Rows > 1 ? 1 : 0, s.Fill);
    } else {
        push(s.Cell, 1);
    }
}

void ScenePass::Draw(Renderer2D& renderer, const engine::Camera* camera, double time) {
    Renderer_ = &renderer;
    Time_ = time;
    Items_.clear();
    Canvases_.clear();
    LastMaterial_ = nullptr;
    Order_ = 0;
    Gathered_ = 0;
    if (camera == nullptr) camera = engine::Camera::MainCamera();
    HaveView_ = camera != nullptr;
    if (HaveView_) View_ = View2D::Of(*camera, renderer.Width(), renderer.Height());
    Engine_.ForEachLiveObject([this](engine::SceneObject& o) { GatherObject(o); });
    for (Provider& p : Providers_) p(*this);

    Keys_.clear();
    for (uint32_t i = 0; i < Items_.size(); ++i) Keys_.push_back(uint64_t{DepthKey(Items_[i].Z)} << 32 | i);
    RadixSort(Keys_, SortScratch_);
    for (const uint64_t key : Keys_) {
        const Item& it = Items_[static_cast<uint32_t>(key)];
        renderer.DrawQuad(*it.Tex, it.Corners, it.Uvs, it.Color);
        if (it.Tex->SilhouetteShift > 0) {
            if (it.Add.a != 0) {
                Texture beside = *it.Tex;
                beside.U0 += beside.SilhouetteShift;
                beside.U1 += beside.SilhouetteShift;
                renderer.DrawQuad(beside, it.Corners, it.Uvs, it.Add);
            }
        } else if (it.Add.r != 0 || it.Add.g != 0 || it.Add.b != 0) {
            renderer.DrawQuad(*it.Tex, it.Corners, it.Uvs, it.Add, BlendKind::Add);
        }
    }
    Drawn_ = Items_.size();

    // World-space canvases first, then the screen-space ones over them.
    for (int pass = 0; pass < 2; ++pass)
        for (engine::SceneObject* canvasObject : Canvases_) {
            const auto* canvas = canvasObject->GetComponent<engine::UICanvas>();
            if (canvas == nullptr || !canvas->Enabled()) continue;
            if ((canvas->WorldCamera.Get() != nullptr) == (pass == 0)) DrawCanvas(*canvasObject);
        }
    Renderer_ = nullptr;
}

void ScenePass::DrawCanvas(engine::SceneObject& canvasObject) {
    const auto* canvas = canvasObject.GetComponent<engine::UICanvas>();
    DrawUiTree(canvasObject.GetTransform(), 1, canvas->WorldCamera.Get());
}

void ScenePass::DrawUiTree(engine::Transform& t, float alpha, const engine::Camera* camera) {
    engine::SceneObject& o = t.Object();
    if (!o.ActiveInHierarchy()) return;
    if (const auto* group = o.GetComponent<engine::UIGroup>(); group && group->Enabled()) alpha *= group->Alpha;
    if (alpha > 0) {
        const auto* rect = o.GetComponent<engine::UIRect>();
        if (rect && rect->Enabled()) {
            const float3 p = t.Position();
            const float3 scale = t.LossyScale();
            float2 centre;
            float unit = 1;
            if (camera != nullptr) {
                const View2D v = View2D::Of(*camera, Renderer_->Width(), Renderer_->Height());
                centre = v.ToPixels({p.x, p.y});
                unit = v.PixelsPerUnit();
            } else {
                centre = {p.x, static_cast<float>(Renderer_->Height()) - p.y};
            }
            const float w = rect->Size.x * scale.x * unit, h = rect->Size.y * scale.y * unit;
            const float angle = ZAngle(t.Rotation());
            if (const auto* image = dynamic_cast<const engine::UIImage*>(rect)) {
                const Texture* tex = &Renderer_->Textures().White();
                float2 uv0{0, 0}, uv1{1, 1};
                if (!image->Sprite.empty()) {
                    // "sheet#k": cell k of a strip of square cells.
                    const size_t hash = image->Sprite.rfind('#');
                    tex = &Renderer_->Textures().Get(std::string_view(image->Sprite).substr(0, hash));
                    if (hash != std::string::npos && tex->Height > 0) {
                        const int cells = std::max(1, tex->Width / tex->Height);
                        int k = std::atoi(image->Sprite.c_str() + hash + 1);
                        k = std::clamp(k, 0, cells - 1);
                        uv0 = {static_cast<float>(k) / static_cast<float>(cells), 0};
                        uv1 = {static_cast<float>(k + 1) / static_cast<float>(cells), 1};
                    }
                }
                const SDL_Color c = Scaled(image->color, alpha);
                const float fill = std::clamp(image->FillAmount, 0.0f, 1.0f);
                const float cs = std::cos(angle), sn = std::sin(angle);
                // Local (x right, y up) to frame pixels.
                auto px = [&](float lx, float ly) {
                    return float2{centre.x + cs * lx - sn * ly, centre.y - (sn * lx + cs * ly)};
                };
                auto uvAt = [&](float lx, float ly) {
                    const float s = w != 0 ? lx / w + 0.5f : 0.5f, tt = h != 0 ? 0.5f - ly / h : 0.5f;
                    return float2{uv0.x + (uv1.x - uv0.x) * s, uv0.y + (uv1.y - uv0.y) * tt};
                };
                if (image->Fill == engine::FillMethod::Radial360) {
                    if (fill > 0) {
                        // Clockwise from the top; the rectangle's corners are points of the outline.
                        float2 pts[80], uvs[80];
                        int n = 0;
                        pts[n] = px(0, 0);
                        uvs[n++] = uvAt(0, 0);
                        const float sweep = fill * 2 * kPi;
                        const float cornerAngle = std::atan2(w, h);  // from the top, clockwise
                        const float corners[4] = {cornerAngle, kPi - cornerAngle, kPi + cornerAngle, 2 * kPi - cornerAngle};
                        constexpr int kSteps = 64;
                        int ci = 0;
                        for (int i = 0; i <= kSteps; ++i) {
                            const float th = sweep * static_cast<float>(i) / kSteps;
                            while (ci < 4 && corners[ci] < th) {
                                const float ca = corners[ci++];
                                const float lx = std::sin(ca), ly = std::cos(ca);
                                const float k = std::min(std::fabs(lx) > 1e-6f ? w * 0.5f / std::fabs(lx) : 1e30f,
                                                         std::fabs(ly) > 1e-6f ? h * 0.5f / std::fabs(ly) : 1e30f);
                                pts[n] = px(lx * k, ly * k);
                                uvs[n++] = uvAt(lx * k, ly * k);
                            }
                            const float lx = std::sin(th), ly = std::cos(th);
                            const float k = std::min(std::fabs(lx) > 1e-6f ? w * 0.5f / std::fabs(lx) : 1e30f,
                                                     std::fabs(ly) > 1e-6f ? h * 0.5f / std::fabs(ly) : 1e30f);
                            pts[n] = px(lx * k, ly * k);
                            uvs[n++] = uvAt(lx * k, ly * k);
                        }
                        Renderer_->DrawFan(*tex, pts, uvs, n, c);
                    }
                } else {
                    const float shown = image->Fill == engine::FillMethod::Horizontal ? fill : 1;
                    if (shown > 0) {
                        const float l = -w * 0.5f, r = l + w * shown, top = h * 0.5f, bottom = -h * 0.5f;
                        const float2 corners[4] = {px(l, top), px(r, top), px(r, bottom), px(l, bottom)};
                        const float2 uvs[4] = {uvAt(l, top), uvAt(r, top), uvAt(r, bottom), uvAt(l, bottom)};
                        Renderer_->DrawQuad(*tex, corners, uvs, c);
                    }
                }
            } else if (const auto* slider = dynamic_cast<const engine::UISlider*>(rect)) {
                const float l = centre.x - w * 0.5f, top = centre.y - h * 0.5f;
                Renderer_->FillRect(l, top, w, h, Scaled({0.12f, 0.12f, 0.16f, 0.9f}, alpha));
                Renderer_->FillRect(l, top, w * slider->NormalizedValue(), h, Scaled({0.95f, 0.78f, 0.25f, 1}, alpha));
            } else if (const auto* text = dynamic_cast<const engine::UIText*>(rect)) {
                const float size = text->FontSize * scale.y * unit;
                const float2 need = Renderer_->Fonts().Measure(text->Text, size);
                Renderer_->DrawText(text->Text, centre.x - need.x * 0.5f, centre.y - need.y * 0.5f, size,
                                    Scaled(text->color, alpha));
            }
        }
    }
    for (size_t i = 0; i < t.ChildCount(); ++i) DrawUiTree(t.Child(i), alpha, camera);
}

}  // namespace platform::render
