// The render pass of a frame: the sprites of the scene (every active scene object with an enabled
// renderer, and what providers add, such as the battle's entity-drawn sprites), culled to the
// camera's view, ordered by draw depth (higher z first, so lower z covers it; ties in the order
// gathered), drawn through the camera; then the overlay canvases, world-space ones through their
// camera and screen-space ones over everything.
//
// The pass only reads the scene. Its lists are kept between frames: a steady frame allocates
// nothing here. A provider may gather in parallel: it reserves slots and shares a loop that fills
// them from any thread (Emit is safe there) in the same parallel run as the scene objects, then
// hands them back in its own fixed order, so the frame does not depend on how many threads
// filled it.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <vector>

#include "platform/engine/Material.h"
#include "platform/engine/VectorTypes.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/SpriteMaterial.h"

namespace platform::engine {
class Camera;
class Component;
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

// A quad ready to draw: its corners in frame pixels, with their colour and uvs on the texture it
// is drawn from, its depth, and the tint drawn over it (through the silhouette beside the picture
// where there is one, at AddU; added onto it otherwise).
struct SpriteItem {
    float Z;
    SDL_Vertex V[4];
    float AddU[4];
    const Texture* Tex;
    SDL_Color Add;
};

// What the shaders read of a material, and its texture: looked up once a frame.
struct ResolvedMaterial {
    const engine::Material* Material = nullptr;
    MaterialDefaults Defaults;
    const Texture* Tex = nullptr;
};

// How world units reach the frame: the camera's place and half height.
struct View2D {
    engine::float2 Center;
    float OrthographicSize = 5;
    int Width = 0;
    int Height = 0;
    float PixelsPerUnit() const { return OrthographicSize > 0 ? static_cast<float>(Height) / (2 * OrthographicSize) : 0; }
    // Frame pixels, (0, 0) top left.
    engine::float2 ToPixels(engine::float2 world) const {
        const float ppu = PixelsPerUnit();
        return {static_cast<float>(Width) * 0.5f + (world.x - Center.x) * ppu,
                static_cast<float>(Height) * 0.5f - (world.y - Center.y) * ppu};
    }
    static View2D Of(const engine::Camera& camera, int width, int height);
};

class ScenePass {
public:
    using Provider = std::function<void(ScenePass&)>;
    // Runs body(context, i) for every i in [0, count), on any threads, and returns when all are
    // done (a worker pool's parallel loop).
    using ParallelFor = std::function<void(uint32_t count, void (*body)(void*, uint32_t), void* context)>;

    explicit ScenePass(engine::Engine& engine);

    // Without one, the scene objects are gathered on the calling thread; with one, in fixed
    // batches over its threads, with the same result.
    void SetParallelFor(ParallelFor run) { Parallel_ = std::move(run); }

    // Called every frame, on the calling thread, before anything is gathered; it calls AddSprite,
    // or gathers in parallel through ReserveSlots, ShareLoop, Emit and AddRun. Whatever it hands
    // over is drawn after the scene objects at equal depths, in the order the providers run.
    void AddProvider(Provider provider) { Providers_.push_back(std::move(provider)); }
    void AddSprite(const SpriteInput& sprite);
    // Whether the sprite's quad can reach the frame (place and axes only): a provider may skip
    // reading the rest of a sprite that cannot. Safe from any thread.
    bool InView(const SpriteInput& sprite) const {
        if (!HaveView_) return false;
        // The half diagonal bounds the quad.
        const engine::float2 c = View_.ToPixels({sprite.Position.x, sprite.Position.y});
        const float r = (std::fabs(sprite.AxisX.x) + std::fabs(sprite.AxisX.y) + std::fabs(sprite.AxisY.x) +
                         std::fabs(sprite.AxisY.y)) *
                        0.5f * View_.PixelsPerUnit();
        return !(c.x + r < 0 || c.y + r < 0 || c.x - r > static_cast<float>(View_.Width) ||
                 c.y - r > static_cast<float>(View_.Height));
    }

    // --- gathering in parallel ---
    // The material's values and texture for this frame (main thread: a texture may be loaded).
    ResolvedMaterial Resolve(const engine::Material& material);
    // Room for count items after everything gathered so far; the index of the first. Slots stay
    // put until the frame is drawn.
    uint32_t ReserveSlots(uint32_t count);
    const SpriteItem& Slot(uint32_t index) const { return Items_[index]; }
    // The items of one sprite (none, one, or two for a bar) in the slots from slot on, of which
    // two are free; how many were written. Safe from any thread.
    int Emit(const SpriteInput& sprite, const ResolvedMaterial& material, uint32_t slot);
    // Slots [first, first + count) hold items, drawn after everything handed over before them at
    // equal depths; gathered: sprites looked at, drawn or not.
    void AddRun(uint32_t first, uint32_t count, size_t gathered);
    // From a provider: body(context, i) for every i in [0, count) runs on any thread in the pass's
    // one parallel loop (with the scene objects and the other providers' loops); after it, on the
    // calling thread and in the order shared, finish(context, pass) hands the slots over. Nothing
    // handed over directly by a later provider comes before them.
    void ShareLoop(uint32_t count, void (*body)(void*, uint32_t), void (*finish)(void*, ScenePass&), void* context);

    // The whole pass into an open frame of the renderer. camera null: the main camera, and without
    // one nothing of the world is drawn (the canvases are). time drives the materials' looping
    // animations; an animator's clip runs on its own time from the start of its state.
    void Draw(Renderer2D& renderer, const engine::Camera* camera, double time);

    size_t SpritesDrawn() const { return Drawn_; }
    size_t SpritesGathered() const { return Gathered_; }

private:
    struct Run {
        uint32_t First;
        uint32_t Count;
    };
    // A stretch of the depth order turned into quads (at Staging_, two a key at most), in pieces
    // of one texture each; a stretch of more pieces is drawn item by item instead.
    struct Stretch {
        static constexpr int kMaxPieces = 8;
        struct Piece {
            const Texture* Tex;
            BlendKind Blend;
            uint32_t First, Quads;
        };
        int PieceCount = 0;
        bool ItemByItem = false;
        Piece Pieces[kMaxPieces];
    };
    // Runs body(i) for i in [0, count) through the parallel loop, or here without one.
    template <class F>
    void ForEach(uint32_t count, F& body);
    void DrawItem(Renderer2D& renderer, const SpriteItem& item);
    void MakeQuads(uint32_t stretch);
    // The quads made, handed to the renderer where they lie when they all draw from one texture
    // and nothing is queued before them; false when they must be copied.
    bool HandOverInPlace(Renderer2D& renderer, uint32_t stretches);
    // A provider's loop in the pass's parallel run: its batches follow the ones before it; Runs
    // is how many runs were handed over directly before it was shared.
    struct SharedLoop {
        uint32_t Count;
        uint32_t FirstBatch;
        size_t Runs;
        void (*Body)(void*, uint32_t);
        void (*Finish)(void*, ScenePass&);
        void* Context;
    };
    void Gather();
    void SortKeys();
    // What the pass looks for among an object's components, by the component's type: found by
    // casting the first time a type is met, then by the type alone (casts cost more than the rest
    // of an object's gathering).
    enum KindBits : uint8_t { kRenderer = 1, kAnimator = 2, kCanvas = 4 };
    struct ComponentKind {
        const std::type_info* Type = nullptr;
        uint8_t Bits = 0;
    };
    // Read by the batches; only the calling thread adds to it, between parallel runs.
    std::vector<ComponentKind> Kinds_;
    // A batch of object slots and what it gathered: items from FirstSlot on, and the canvases met
    // (a batch that meets more, or a texture not loaded yet, is done again on the main thread).
    struct ObjectBatch {
        static constexpr int kMaxCanvases = 4;
        static constexpr int kMaxNewKinds = 4;
        uint32_t Begin = 0, End = 0;
        uint32_t FirstSlot = 0;
        uint32_t Written = 0;
        uint32_t Gathered = 0;
        int CanvasCount = 0;
        bool Redo = false;
        engine::SceneObject* Canvases[kMaxCanvases] = {};
        int NewKindCount = 0;
        ComponentKind NewKinds[kMaxNewKinds];  // met first here, to be known from the next frame on
    };
    uint8_t KindOf(const engine::Component& component, ObjectBatch& batch) const;
    void PrepareObjects();
    void HandOverObjects();
    // False when the batch must be done again with loading allowed.
    bool GatherBatch(ObjectBatch& batch, bool mayLoad);
    bool GatherObject(engine::SceneObject& object, ObjectBatch& batch, ResolvedMaterial& last, bool mayLoad,
                      uint32_t& written, uint32_t& gathered);
    void DrawCanvas(engine::SceneObject& canvasObject);
    void DrawUiTree(engine::Transform& t, float alpha, const engine::Camera* camera);

    engine::Engine& Engine_;
    std::vector<Provider> Providers_;
    ParallelFor Parallel_;
    std::vector<engine::SceneObject*> Objects_;  // the live ones of this frame, in creation order
    std::vector<ObjectBatch> ObjectBatches_;
    // Slots of the frame; only those in Runs_ hold items. Grown, never shrunk.
    std::vector<SpriteItem> Items_;
    uint32_t Used_ = 0;
    std::vector<Run> Runs_;
    std::vector<Run> DirectRuns_;  // handed over by providers directly, while the loops are pending
    std::vector<SharedLoop> Shared_;
    // Sorted instead of the items themselves: the depth (higher first) in the upper half, the
    // slot in the lower. Written beside each item as it is made (one per slot), then gathered in
    // the drawing order of equal depths, so that a stable sort of the upper half is the order.
    std::vector<uint64_t> SlotKeys_;
    std::vector<uint64_t> Keys_;
    std::vector<uint64_t> SortScratch_;
    std::vector<Stretch> Stretches_;
    VertexStore Staging_;
    IndexStore StagingIndices_;
    std::vector<engine::SceneObject*> Canvases_;
    Renderer2D* Renderer_ = nullptr;
    View2D View_;
    double Time_ = 0;
    size_t Drawn_ = 0;
    size_t Gathered_ = 0;
    bool HaveView_ = false;
    // Consecutive sprites mostly share a material: its values are read once per run of them
    // (within one frame nobody writes materials).
    ResolvedMaterial Last_;
    const engine::Material* LastTextured_ = nullptr;
    const Texture* LastTexture_ = nullptr;
};

}  // namespace platform::render
