// The render pass of a frame: the sprites of the scene (every active scene object with an enabled
// renderer, and what providers add, such as the battle's entity-drawn sprites), culled to the
// camera's view, ordered by draw depth (higher z first, so lower z covers it; ties in the order
// gathered), drawn through the camera; then the overlay canvases, world-space ones through their
// camera and screen-space ones over everything.
//
// The pass only reads the scene. Its lists are kept between frames: a steady frame allocates
// nothing here.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Material.h"
#include "platform/engine/VectorTypes.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/SpriteMaterial.h"

namespace platform::engine {
class Camera;
class Engine;
class SceneObject;
class Transform;
}  // namespace platform::engine

namespace platform::render {

// A unit quad (-0.5..0.5 on both axes) placed in the world: its centre (z is the draw depth) and
// the world vectors its local x and y axes map to.
struct SpriteInput {
    const engine::Material* Material = nullptr;
    MaterialOverrides Overrides;
    engine::float3 Position;
    engine::float2 AxisX{1, 0};
    engine::float2 AxisY{0, 1};
    // An animator's clip: its row of the sheet and the seconds since it began.
    int32_t ClipRow = -1;
    float ClipSpeed = 1;
    float ClipTime = 0;
};

// How world units reach the frame: the camera's place and half height.
struct View2D {
    engine::float2 Center;
    float OrthographicSize = 5;
    int Width = 0;
    int Height = 0;
    float PixelsPerUnit() const { return OrthographicSize > 0 ? static_cast<float>(Height) / (2 * OrthographicSize) : 0; }
    // Frame pixels, (0, 0) top left.
    engine::float2 ToPixels(engine::float2 world) const;
    static View2D Of(const engine::Camera& camera, int width, int height);
};

class ScenePass {
public:
    using Provider = std::function<void(ScenePass&)>;

    explicit ScenePass(engine::Engine& engine);

    // Called every frame after the scene objects are gathered; it calls AddSprite.
    void AddProvider(Provider provider) { Providers_.push_back(std::move(provider)); }
    void AddSprite(const SpriteInput& sprite);
    // Whether the sprite's quad can reach the frame (place and axes only): a provider may skip
    // reading the rest of a sprite that cannot.
    bool InView(const SpriteInput& sprite) const;

    // The whole pass into an open frame of the renderer. camera null: the main camera, and without
    // one nothing of the world is drawn (the canvases are). time drives the materials' looping
    // animations; an animator's clip runs on its own time from the start of its state.
    void Draw(Renderer2D& renderer, const engine::Camera* camera, double time);

    size_t SpritesDrawn() const { return Drawn_; }
    size_t SpritesGathered() const { return Gathered_; }

private:
    struct Item {
        float Z;
        uint32_t Order;
        engine::float2 Corners[4];
        engine::float2 Uvs[4];
        const Texture* Tex;
        SDL_Color Color;
        SDL_Color Add;  // the tint drawn through the silhouette; none when it adds nothing
    };
    void GatherObject(engine::SceneObject& object);
    void Resolve(const SpriteInput& sprite);
    void DrawCanvas(engine::SceneObject& canvasObject);
    void DrawUiTree(engine::Transform& t, float alpha, const engine::Camera* camera);

    engine::Engine& Engine_;
    std::vector<Provider> Providers_;
    std::vector<Item> Items_;
    // Sorted instead of the items themselves: the depth (higher first) in the upper half, the
    // index into Items_ (the order gathered) in the lower, so that plain integer order is the
    // drawing order.
    std::vector<uint64_t> Keys_;
    std::vector<uint64_t> SortScratch_;
    std::vector<engine::SceneObject*> Canvases_;
    Renderer2D* Renderer_ = nullptr;
    View2D View_;
    double Time_ = 0;
    uint32_t Order_ = 0;
    size_t Drawn_ = 0;
    size_t Gathered_ = 0;
    bool HaveView_ = false;
    // Consecutive sprites mostly share a material: its values are read once per run of them
    // (within one frame nobody writes materials).
    const engine::Material* LastMaterial_ = nullptr;
    MaterialDefaults LastDefaults_;
    const Texture* LastTexture_ = nullptr;
};

}  // namespace platform::render
