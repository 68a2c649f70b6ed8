/*
 * Turns the live scene objects and the sprites that providers hand over into depth-sorted textured
 * quads, then draws the UI canvases on top of them. Draw resets the frame's state and runs the
 * stages in a fixed order: Gather fills item slots and writes a sort key beside each item,
 * SortKeys orders the keys, MakeQuads expands them into vertices, and these go to the Renderer2D
 * as one adopted batch or piece by piece. Gathering objects and making quads can be spread over
 * threads by Parallel_, so slots and vertex ranges are dealt out beforehand and results are merged
 * afterwards in batch order. Equal depths keep the order of that merge, which makes the picture
 * independent of thread timing.
 */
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

// Exact when the rotation is about z alone: a quarter turn has z = w = 0.7071, atan2 gives pi/4,
// doubled pi/2. A tilt about x or y is not accounted for.
float ZAngle(engine::quaternion q) { return 2.0f * std::atan2(q.z, q.w); }

// Higher depths first: the float's order made an unsigned integer's, then reversed. Both zeros
// are one depth.
uint32_t DepthKey(float z) {
    uint32_t bits = 0;
    const float v = z == 0 ? 0.0f : z;
    // Copying the bytes is the defined way to see a float's bits; reading it through a cast
    // pointer would break the aliasing rules.
    std::memcpy(&bits, &v, sizeof bits);
    // Negative floats grow in magnitude as their bits grow, so they are inverted, and the others
    // are lifted above them by the top bit. 1.0 (0x3F800000) becomes 0xBF800000 and is returned as
    // 0x407FFFFF; -1.0 is returned as 0xBF800000. The smaller key, that of 1.0, sorts first.
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return ~bits;
}

// The depth in the upper half of a key, by digits of this many bits, least significant first.
constexpr int kDigitBits = 11;
constexpr uint32_t kDigitMask = (1u << kDigitBits) - 1;
// Rounded up: (32 + 10) / 11 gives 3 digits, the last of which holds just the top 10 bits of the
// depth.
constexpr int kDigits = (32 + kDigitBits - 1) / kDigitBits;

SDL_Color Scaled(Color c, float alpha) { return ToSdlColor({c.r, c.g, c.b, c.a * alpha}); }

}  // namespace

// A snapshot by value of what the projection needs. The camera's z and its rotation are not taken
// over.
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
    Kinds_.reserve(64);
    // Sized rather than reserved, since items and keys are written by slot index. Both stores must
    // keep the same length.
    Items_.resize(8192);
    SlotKeys_.resize(8192);
    Runs_.reserve(1024);
    DirectRuns_.reserve(64);
    Shared_.reserve(8);
    Keys_.reserve(8192);
    SortScratch_.reserve(8192);
    Canvases_.reserve(64);
    ObjectBatches_.reserve(256);
    Objects_.reserve(8192);
    // As much as the renderer's own store, which it swaps for this one.
    Staging_.reserve(1 << 16);
    // Six indices for each four vertices of the staging store: 65536 / 4 * 6 = 98304.
    StagingIndices_.reserve(3 << 15);
}

namespace {
// Few enough that the objects keep every thread busy, enough that a batch outweighs handing it out.
constexpr uint32_t kObjectsPerBatch = 64;
// Keys turned into quads by one batch.
constexpr size_t kKeysPerStretch = 512;
}  // namespace

// Flattens the live objects into a list that batches can address by range, and reserves their
// slots before any batch runs, because ReserveSlots may move the item store. 150 objects make the
// batches 0-64, 64-128 and 128-150, with slots starting at first, first + 128 and first + 256.
void ScenePass::PrepareObjects() {
    Objects_.clear();
    Engine_.ForEachLiveObject([this](engine::SceneObject& o) { Objects_.push_back(&o); });
    const auto slots = static_cast<uint32_t>(Objects_.size());
    ObjectBatches_.clear();
    if (slots == 0) return;
    // Two items an object at most (a bar draws twice).
    const uint32_t first = ReserveSlots(2 * slots);
    for (uint32_t begin = 0; begin < slots; begin += kObjectsPerBatch) {
        ObjectBatch b;
        b.Begin = begin;
        b.End = std::min(slots, begin + kObjectsPerBatch);
        b.FirstSlot = first + 2 * begin;
        ObjectBatches_.push_back(b);
    }
}

// Looks the component's dynamic type up in Kinds_, and falls back to three dynamic_casts for a
// type not met before. Batches on several threads read Kinds_ at once, so a new type goes into the
// batch's own list and is merged by HandOverObjects. Until then it is classified anew at each
// meeting. A full list costs just that repeated work.
uint8_t ScenePass::KindOf(const engine::Component& component, ObjectBatch& b) const {
    const std::type_info* type = &typeid(component);
    for (const ComponentKind& k : Kinds_)
        if (k.Type == type) return k.Bits;
    uint8_t bits = 0;
    if (dynamic_cast<const engine::Renderer*>(&component) != nullptr) bits |= kRenderer;
    if (dynamic_cast<const engine::Animator*>(&component) != nullptr) bits |= kAnimator;
    if (dynamic_cast<const engine::UICanvas*>(&component) != nullptr) bits |= kCanvas;
    if (b.NewKindCount < ObjectBatch::kMaxNewKinds) b.NewKinds[b.NewKindCount++] = {type, bits};
    return bits;
}

void ScenePass::HandOverObjects() {
    // In object order, as one walk would hand them over.
    for (ObjectBatch& b : ObjectBatches_) {
        // The batch starts over from its first object and overwrites the slots of the unfinished
        // attempt. With loading allowed it always finishes. Its canvases then go straight into
        // Canvases_ and CanvasCount stays 0, so the loop below does not add them a second time.
        if (b.Redo) GatherBatch(b, true);
        for (int i = 0; i < b.NewKindCount; ++i) {
            const ComponentKind& k = b.NewKinds[i];
            const bool known = std::any_of(Kinds_.begin(), Kinds_.end(),
                                           [&](const ComponentKind& have) { return have.Type == k.Type; });
            // Several batches, or one batch more than once, may have met the same new type in this
            // frame; one entry is kept.
            if (!known) Kinds_.push_back(k);
        }
        for (int i = 0; i < b.CanvasCount; ++i) Canvases_.push_back(b.Canvases[i]);
        // Slots the batch reserved but did not fill are left out of the run, so their stale keys
        // are not sorted or drawn.
        AddRun(b.FirstSlot, b.Written, b.Gathered);
    }
}

// Registers a loop that Gather runs together with the object batches; finish is called on the
// gathering thread once all bodies are done. The context is kept as a bare pointer, so it must
// live until then.
void ScenePass::ShareLoop(uint32_t count, void (*body)(void*, uint32_t), void (*finish)(void*, ScenePass&),
                          void* context) {
    // Batch numbers continue from the loop before, or from the object batches: with 3 object
    // batches, a first loop of 5 takes 3 to 7 and the next one starts at 8.
    const uint32_t firstBatch = Shared_.empty() ? static_cast<uint32_t>(ObjectBatches_.size())
                                                : Shared_.back().FirstBatch + Shared_.back().Count;
    Shared_.push_back({count, firstBatch, Runs_.size(), body, finish, context});
}

// The objects have to be prepared before the providers are called, because ShareLoop numbers its
// batches from the count of object batches. Providers add runs directly or share loops, and all of
// it is put into one order at the end.
void ScenePass::Gather() {
    PrepareObjects();
    Shared_.clear();
    for (Provider& p : Providers_) p(*this);
    // The scene objects' batches and every shared loop's, in one parallel run: the workers wake
    // once for all of them.
    const auto objectBatches = static_cast<uint32_t>(ObjectBatches_.size());
    const uint32_t batches = Shared_.empty() ? objectBatches : Shared_.back().FirstBatch + Shared_.back().Count;
    auto gather = [this, objectBatches](uint32_t i) {
        if (i < objectBatches) {
            ObjectBatch& b = ObjectBatches_[i];
            // A batch that could not finish here is only marked; HandOverObjects repeats it on the
            // calling thread.
            b.Redo = !GatherBatch(b, false);
            return;
        }
        // Few loops are shared: the last one starting at or before i is the batch's.
        size_t l = Shared_.size() - 1;
        while (Shared_[l].FirstBatch > i) --l;
        // The walk ends at the first loop at the latest, since that one starts at objectBatches. A
        // loop of count 0 has the same FirstBatch as its successor, and searching from the end
        // finds the successor, which owns the batch.
        const SharedLoop& loop = Shared_[l];
        loop.Body(loop.Context, i - loop.FirstBatch);
    };
    // All that follows reads what the batches wrote, and gather itself lives on this stack, so
    // Parallel_ must not return before the last batch is done.
    ForEach(batches, gather);
    // The objects first, then each provider's runs in the order handed over.
    DirectRuns_.assign(Runs_.begin(), Runs_.end());
    // The providers' direct runs were added before the objects had been gathered. They are set
    // aside so that the objects' runs come first; this order decides which of two equal depths is
    // drawn on top.
    Runs_.clear();
    HandOverObjects();
    size_t direct = 0;
    for (const SharedLoop& loop : Shared_) {
        // loop.Runs is the number of direct runs that existed when the loop was shared. If a
        // provider adds two runs, shares a loop and adds a third, the result is run 0, run 1, the
        // loop's own, run 2.
        for (; direct < loop.Runs; ++direct) Runs_.push_back(DirectRuns_[direct]);
        loop.Finish(loop.Context, *this);
    }
    for (; direct < DirectRuns_.size(); ++direct) Runs_.push_back(DirectRuns_[direct]);
}

// Gathers the batch's objects into its slots and stops at the first one that needs the main
// thread, returning false. What was written up to there is discarded by the repeat. The resolved
// material is local to the batch, as Last_ would be shared between threads, and serves neighbours
// with the same material.
bool ScenePass::GatherBatch(ObjectBatch& b, bool mayLoad) {
    // Counted here and stored once: batches lie side by side, and their threads would otherwise
    // take turns at the same cache lines.
    uint32_t written = 0, gathered = 0;
    b.CanvasCount = 0;
    b.NewKindCount = 0;
    ResolvedMaterial last;
    bool done = true;
    for (uint32_t i = b.Begin; i < b.End && done; ++i)
        done = GatherObject(*Objects_[i], b, last, mayLoad, written, gathered);
    b.Written = written;
    b.Gathered = gathered;
    return done;
}

// False means that the object cannot be finished on this thread: its texture is not loaded yet, or
// the batch's canvas list is full. An object with nothing to draw is not a failure and returns
// true.
bool ScenePass::GatherObject(engine::SceneObject& object, ObjectBatch& b, ResolvedMaterial& last, bool mayLoad,
                             uint32_t& written, uint32_t& gathered) {
    if (!object.ActiveInHierarchy()) return true;
    // The first of each kind, as a search per kind would find them, in one walk.
    const engine::Component* renderer = nullptr;
    const engine::Component* animator = nullptr;
    bool canvas = false;
    object.ForEachComponent([&](const engine::Component& c) {
        const uint8_t bits = KindOf(c, b);
        if ((bits & kRenderer) != 0 && renderer == nullptr) renderer = &c;
        if ((bits & kAnimator) != 0 && animator == nullptr) animator = &c;
        canvas = canvas || (bits & kCanvas) != 0;
    });
    // Only canvases on root objects are listed. One further down is not a starting point of its
    // own; its rectangles are drawn when DrawUiTree walks down from a root that has a canvas.
    if (object.GetTransform().Parent() == nullptr && canvas) {
        if (mayLoad) {
            Canvases_.push_back(&object);
        } else {
            if (b.CanvasCount == ObjectBatch::kMaxCanvases) return false;
            b.Canvases[b.CanvasCount++] = &object;
        }
    }
    // The kRenderer bit came from a successful dynamic_cast to this type, so the cheaper cast is
    // valid; a null pointer stays null.
    const auto* shown = static_cast<const engine::Renderer*>(renderer);
    if (shown == nullptr || !shown->Enabled() || shown->GetMaterial() == nullptr) return true;
    const engine::Transform& t = object.GetTransform();
    const float3 scale = t.LossyScale();
    // A quad flattened on either axis has no area.
    if (scale.x == 0 || scale.y == 0) return true;
    const engine::quaternion q = t.Rotation();
    float c = 1, s = 0;  // unturned, as most are: the angle is exactly 0
    if (!(q.z == 0 && q.w > 0)) {
        const float a = ZAngle(q);
        c = std::cos(a);
        s = std::sin(a);
    }
    SpriteInput in;
    in.Material = shown->GetMaterial().get();
    in.Position = t.Position();
    // The world vectors of one local unit along x and y, turned and scaled. A quarter turn with
    // scale (2, 1) gives AxisX = (0, 2) and AxisY = (-1, 0).
    in.AxisX = {c * scale.x, s * scale.x};
    in.AxisY = {-s * scale.y, c * scale.y};
    if (const auto* clip = static_cast<const engine::Animator*>(animator); clip && clip->Enabled()) {
        // Kept at 0 or above, because Emit takes a row of 0 or more as the sign to use ClipTime
        // instead of the frame's time.
        in.ClipRow = std::max(clip->ShownState(), 0);
        in.ClipTime = clip->StateTime;
    }
    // Counted before the view test, so the total includes objects that lie outside the frame.
    ++gathered;
    // Off the frame: nothing more to work out.
    if (!InView(in)) return true;
    const engine::Material& m = *in.Material;
    if (&m != last.Material) {
        // Loading a texture is for the main thread; anywhere else only what is loaded is used.
        const Texture* tex = nullptr;
        if (m.Texture.empty()) tex = &Renderer_->Textures().White();
        else if (mayLoad) tex = &Renderer_->Textures().Get(m.Texture);
        else tex = Renderer_->Textures().Find(m.Texture);
        // Only Find can give null. The cached material is left untouched, so it never pairs a new
        // material with an old texture.
        if (tex == nullptr) return false;
        last.Material = &m;
        last.Defaults = ReadDefaults(m);
        last.Tex = tex;
    }
    // Emit writes 0 to 2 items from the given slot on. Advancing by what it wrote packs the
    // batch's items without gaps, so one run describes them.
    written += static_cast<uint32_t>(Emit(in, last, b.FirstSlot + written));
    return true;
}

// Used for sprites added one at a time; it may load a texture, so it belongs on the main thread.
ResolvedMaterial ScenePass::Resolve(const engine::Material& m) {
    ResolvedMaterial r;
    r.Material = &m;
    r.Defaults = ReadDefaults(m);
    // Materials of their own mostly copy one sheet: the path is compared instead of looked up.
    if (LastTextured_ == nullptr || m.Texture != LastTextured_->Texture) {
        LastTextured_ = &m;
        LastTexture_ = m.Texture.empty() ? &Renderer_->Textures().White() : &Renderer_->Textures().Get(m.Texture);
    }
    r.Tex = LastTexture_;
    return r;
}

// Hands out count consecutive slots. Growing moves both stores, so no pointer into them survives a
// call, and no other thread may be using them meanwhile.
uint32_t ScenePass::ReserveSlots(uint32_t count) {
    const uint32_t first = Used_;
    Used_ += count;
    // With room to spare, so that a frame a little fuller than the ones before allocates nothing.
    if (Items_.size() < Used_) {
        // The larger of one and a half times the need and twice the old size: at 8192 slots, a
        // need of 9000 gives max(13500, 16384) = 16384.
        Items_.resize(std::max<size_t>(Used_ + Used_ / 2, Items_.size() * 2));
        SlotKeys_.resize(Items_.size());
    }
    return first;
}

// Gathered items are counted even when none was written. A run that starts where the last one ends
// extends it: {0, 10} followed by first 10 and count 5 becomes {0, 15}. The order of the keys is
// the same either way.
void ScenePass::AddRun(uint32_t first, uint32_t count, size_t gathered) {
    Gathered_ += gathered;
    if (count == 0) return;
    if (!Runs_.empty() && Runs_.back().First + Runs_.back().Count == first) Runs_.back().Count += count;
    else Runs_.push_back({first, count});
}

// Changes Used_, Runs_ and the cached material without locking, so it must not be called from
// batches running in parallel.
void ScenePass::AddSprite(const SpriteInput& in) {
    // Off the frame: nothing more to work out.
    if (in.Material == nullptr || !InView(in)) {
        ++Gathered_;
        return;
    }
    if (in.Material != Last_.Material) Last_ = Resolve(*in.Material);
    const uint32_t first = ReserveSlots(2);
    const int n = Emit(in, Last_, first);
    // Two slots are reserved as the most Emit can fill, and the unused ones are given back.
    // Sprites added in a row thus lie side by side and AddRun joins them.
    Used_ = first + static_cast<uint32_t>(n);
    AddRun(first, static_cast<uint32_t>(n), 1);
}

// Evaluates the material's shader and writes up to two items and their keys from slot on; returns
// how many. Room for two must be reserved already. It runs on several threads at once, so it
// writes to nothing but its own slots.
int ScenePass::Emit(const SpriteInput& in, const ResolvedMaterial& rm, uint32_t slot) {
    SpriteItem* out = &Items_[slot];
    const MaterialDefaults& m = rm.Defaults;
    const ShaderInputs s =
        EvaluateShader(m, in.Overrides, in.ClipRow >= 0 ? in.ClipTime : Time_, in.ClipRow, in.ClipSpeed);
    // Written as a negation so that a NaN alpha is dropped too.
    if (s.Tiling.x == 0 || s.Tiling.y == 0 || !(s.Alpha > 0)) return 0;
    const Texture& tex = *rm.Tex;
    const float op = std::clamp(s.BlendOpacity, 0.0f, 1.0f), keep = 1 - op;
    const float alpha = s.Tint.a * s.Alpha;
    SDL_Color color, add;
    if (tex.SilhouetteShift > 0) {
        // The silhouette beside the picture, blended over it by the opacity: the tint comes from
        // the same texture and stays in the batch.
        color = ToSdlColor({s.Tint.r, s.Tint.g, s.Tint.b, alpha});
        // The opacity goes into the alpha here: 0.25 at alpha 0.8 makes a tint of alpha 0.2. Add.a
        // therefore tells whether there is a tint, whereas in the other case it is Add's red,
        // green and blue.
        add = op > 0 ? ToSdlColor({s.BlendColor.r, s.BlendColor.g, s.BlendColor.b, op * alpha}) : SDL_Color{0, 0, 0, 0};
    } else {
        // The mix is split into two quads whose sum is the blend: the picture darkened by keep,
        // then the blend colour added on. A white tint with red at opacity 0.25 gives 0.75 grey
        // and (0.25, 0, 0).
        color = ToSdlColor({s.Tint.r * keep, s.Tint.g * keep, s.Tint.b * keep, alpha});
        add = op > 0 ? ToSdlColor({s.BlendColor.r * op, s.BlendColor.g * op, s.BlendColor.b * op, alpha})
                     : SDL_Color{0, 0, 0, 0};
    }
    const float z = std::isnan(in.Position.z) ? 0.0f : in.Position.z;  // NaN would break the ordering
    const uint64_t depth = uint64_t{DepthKey(z)} << 32;
    const int32_t cols = m.Columns, rows = m.Rows;
    // Copied: the items written below could otherwise be the view, for all the compiler knows.
    const float ppu = View_.PixelsPerUnit(), halfW = static_cast<float>(View_.Width) * 0.5f,
                halfH = static_cast<float>(View_.Height) * 0.5f, width = static_cast<float>(View_.Width),
                height = static_cast<float>(View_.Height);
    const float2 centre = View_.Center;
    int written = 0;
    auto push = [&](int32_t cell, float fill) {
        SpriteItem& it = out[written];
        // The left edge stays and the right one moves: a fill of 0.25 spans -0.5 to -0.25, the
        // left quarter.
        const float right = -0.5f + fill;
        const float2 local[4] = {{-0.5f, 0.5f}, {right, 0.5f}, {right, -0.5f}, {-0.5f, -0.5f}};
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const float2 w{in.Position.x + in.AxisX.x * local[i].x + in.AxisY.x * local[i].y,
                           in.Position.y + in.AxisX.y * local[i].x + in.AxisY.y * local[i].y};
            // As View2D::ToPixels.
            const float2 p{halfW + (w.x - centre.x) * ppu, halfH - (w.y - centre.y) * ppu};
            it.V[i].position = {p.x, p.y};
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // The corners are already in the slot, but written is not raised, so the next push
        // overwrites them. A quad that just touches the border is kept.
        if (maxX < 0 || maxY < 0 || minX > width || minY > height) return;
        // The corners' uvs take two values on each axis: the left and right edge of the cell
        // part shown, its top and bottom.
        const float col = static_cast<float>(cell % cols), row = static_cast<float>(cell / cols);
        const float fcols = static_cast<float>(cols), frows = static_cast<float>(rows);
        // The right edge of the cell moves with the fill, so a bar is cut off rather than
        // squeezed.
        const float cu[2] = {(col + (0.0f * s.Tiling.x + s.Offset.x)) / fcols,
                             (col + (fill * s.Tiling.x + s.Offset.x)) / fcols};
        const float cv[2] = {(row + (0.0f * s.Tiling.y + s.Offset.y)) / frows,
                             (row + (1.0f * s.Tiling.y + s.Offset.y)) / frows};
        const float u[2] = {tex.MapU(cu[0]), tex.MapU(cu[1])}, v[2] = {tex.MapV(cv[0]), tex.MapV(cv[1])};
        // Where the silhouette lies: the picture's place moved by the shift.
        const float su0 = tex.U0 + tex.SilhouetteShift, su1 = tex.U1 + tex.SilhouetteShift;
        // Only u needs a second set, since the silhouette lies beside the picture at the same
        // height; the tint quad reuses the picture's v.
        const float au[2] = {su0 + (su1 - su0) * cu[0], su0 + (su1 - su0) * cu[1]};
        // Which corner takes the right and the bottom value, in the order top left, top right,
        // bottom right, bottom left.
        constexpr int kRight[4] = {0, 1, 1, 0}, kBottom[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            it.V[i].tex_coord = {u[kRight[i]], v[kBottom[i]]};
            it.V[i].color = color;
            it.AddU[i] = au[kRight[i]];
        }
        it.Z = z;
        it.Tex = &tex;
        it.Add = add;
        // Depth above, slot below: z = 1.0 in slot 7 gives 0x407FFFFF00000007. The lower half
        // leads back to the item once the keys are sorted.
        SlotKeys_[slot + static_cast<uint32_t>(written)] = depth | (slot + static_cast<uint32_t>(written));
        ++written;
    };
    if (s.Kind == ShaderKind::Bar) {
        // The whole background cell first, then the filled part. Both have the same depth, and the
        // stable sort keeps the second on top. A sheet with a single cell serves for both.
        push(0, 1);
        if (s.Fill > 0) push(cols * rows > 1 ? 1 : 0, s.Fill);
    } else {
        push(s.Cell, 1);
    }
    return written;
}

template <class F>
void ScenePass::ForEach(uint32_t count, F& body) {
    if (Parallel_ && count > 1) {
        // The body travels as an untyped pointer, and a lambda without captures turns it back into
        // its type, so Parallel_ needs no template.
        Parallel_(count, [](void* f, uint32_t i) { (*static_cast<F*>(f))(i); }, &body);
    } else {
        for (uint32_t i = 0; i < count; ++i) body(i);
    }
}

// The slow path for stretches with too many texture changes. It has to draw the same quads in the
// same order as MakeQuads, so the two must be changed together.
void ScenePass::DrawItem(Renderer2D& renderer, const SpriteItem& it) {
    renderer.DrawVertices(*it.Tex, it.V);
    if (it.Tex->SilhouetteShift > 0) {
        if (it.Add.a != 0) {
            SDL_Vertex tint[4];
            for (int i = 0; i < 4; ++i) tint[i] = {it.V[i].position, it.Add, {it.AddU[i], it.V[i].tex_coord.y}};
            renderer.DrawVertices(*it.Tex, tint);
        }
    } else if (it.Add.r != 0 || it.Add.g != 0 || it.Add.b != 0) {
        SDL_Vertex tint[4];
        for (int i = 0; i < 4; ++i) tint[i] = {it.V[i].position, it.Add, it.V[i].tex_coord};
        renderer.DrawVertices(*it.Tex, tint, BlendKind::Add);
    }
}

// Expands one stretch of sorted keys into vertices and notes the pieces of one texture among them.
// An item makes at most two quads, so each key has room for 8 vertices: stretch 1 starts at vertex
// 4096 whatever stretch 0 used. That lets stretches be made in parallel; within one, quads are
// packed without gaps.
void ScenePass::MakeQuads(uint32_t index) {
    Stretch& st = Stretches_[index];
    st.PieceCount = 0;
    st.ItemByItem = false;
    const size_t begin = size_t{index} * kKeysPerStretch, end = std::min(Keys_.size(), begin + kKeysPerStretch);
    SDL_Vertex* out = Staging_.data() + begin * 8;
    uint32_t quads = 0;
    // One quad more, in the piece of its texture as drawn (a tint added on is drawn from the
    // silhouette texture, as the renderer batches it).
    auto add = [&](const Texture& tex, BlendKind blend) {
        // Pieces are told apart by the SDL texture and not by the Texture object, so different
        // pictures on one atlas page stay together.
        SDL_Texture* drawn = blend == BlendKind::Add ? tex.Silhouette : tex.Picture;
        Stretch::Piece* last = st.PieceCount > 0 ? &st.Pieces[st.PieceCount - 1] : nullptr;
        const bool same = last != nullptr &&
                          (last->Blend == BlendKind::Add ? last->Tex->Silhouette : last->Tex->Picture) == drawn;
        if (same) {
            ++last->Quads;
        } else if (st.PieceCount < Stretch::kMaxPieces) {
            st.Pieces[st.PieceCount++] = {&tex, blend, quads, 1};
        } else {
            // No room for another piece: the loop below stops, and the whole stretch is drawn from
            // its items instead.
            st.ItemByItem = true;
        }
        ++quads;
    };
    constexpr size_t kAhead = 8;  // depth order jumps about the slots: items a few keys on are fetched early
    for (size_t k = begin; k < end && !st.ItemByItem; ++k) {
        if (k + kAhead < end) {
            const char* ahead = reinterpret_cast<const char*>(&Items_[static_cast<uint32_t>(Keys_[k + kAhead])]);
            __builtin_prefetch(ahead);
            // An item with its four vertices is larger than a common cache line, so its last byte
            // is asked for as well.
            __builtin_prefetch(ahead + sizeof(SpriteItem) - 1);
        }
        const SpriteItem& it = Items_[static_cast<uint32_t>(Keys_[k])];
        SDL_Vertex* v = out + size_t{quads} * 4;
        for (int i = 0; i < 4; ++i) v[i] = it.V[i];
        add(*it.Tex, BlendKind::Alpha);
        if (it.Tex->SilhouetteShift > 0) {
            if (it.Add.a != 0) {
                v += 4;
                for (int i = 0; i < 4; ++i) v[i] = {it.V[i].position, it.Add, {it.AddU[i], it.V[i].tex_coord.y}};
                add(*it.Tex, BlendKind::Alpha);
            }
        } else if (it.Add.r != 0 || it.Add.g != 0 || it.Add.b != 0) {
            v += 4;
            for (int i = 0; i < 4; ++i) v[i] = {it.V[i].position, it.Add, it.V[i].tex_coord};
            add(*it.Tex, BlendKind::Add);
        }
    }
}

// Tries to give the renderer the whole frame as a single batch without copying, which works only
// if every piece draws from one SDL texture. The first walk checks that, the second writes the
// indices. On false nothing has been taken, and Draw hands the pieces over one by one.
bool ScenePass::HandOverInPlace(Renderer2D& renderer, uint32_t stretches) {
    const Stretch::Piece* first = nullptr;
    const SDL_Texture* drawn = nullptr;
    size_t quads = 0, end = 0;
    for (uint32_t i = 0; i < stretches; ++i) {
        const Stretch& st = Stretches_[i];
        if (st.ItemByItem) return false;
        for (int p = 0; p < st.PieceCount; ++p) {
            const Stretch::Piece& piece = st.Pieces[p];
            const SDL_Texture* t = piece.Blend == BlendKind::Add ? piece.Tex->Silhouette : piece.Tex->Picture;
            if (first == nullptr) {
                first = &piece;
                drawn = t;
            } else if (t != drawn) {
                return false;
            }
            quads += piece.Quads;
            // Overwritten by each piece, so the last one counts: 100 quads in stretch 1 end at
            // 4096 + 400 = 4496.
            end = size_t{i} * kKeysPerStretch * 8 + (size_t{piece.First} + piece.Quads) * 4;
        }
    }
    if (first == nullptr) return true;  // nothing to draw
    // The indices of the quads where each stretch made them, in the order drawn.
    StagingIndices_.resize(quads * 6);
    int* index = StagingIndices_.data();
    for (uint32_t i = 0; i < stretches; ++i) {
        const Stretch& st = Stretches_[i];
        for (int p = 0; p < st.PieceCount; ++p) {
            const Stretch::Piece& piece = st.Pieces[p];
            // Vertices between the last quad of one stretch and the start of the next are named by
            // no index, so the gaps are skipped.
            const auto v = static_cast<int>(size_t{i} * kKeysPerStretch * 8 + size_t{piece.First} * 4);
            index = WriteQuadIndices(index, v, piece.Quads);
        }
    }
    Staging_.resize(end);  // what lies beyond the last quad is not the batch's
    // If this is refused, the quads are still in Staging_, as the shrinking above cut off none of
    // them. If it succeeds, Staging_ is another store and pointers into the old one must not be
    // used.
    return renderer.AdoptBatch(*first->Tex, first->Blend, Staging_, StagingIndices_);
}

// Collects the keys of all runs and sorts them by depth with a radix sort, one pass per digit that
// varies.
void ScenePass::SortKeys() {
    uint32_t keys = 0;
    for (const Run& run : Runs_) keys += run.Count;
    if (Keys_.capacity() < keys) {
        Keys_.reserve(keys + keys / 2);
        SortScratch_.reserve(keys + keys / 2);
    }
    Keys_.resize(keys);
    SortScratch_.resize(keys);
    if (keys == 0) return;
    // The runs' keys in the order handed over, and in the same walk how many keys have each value
    // of each digit: by the depth alone, least significant digit first, stable, so equal depths
    // keep this order without sorting the slots. Digits that every key shares are skipped.
    uint32_t count[kDigits][kDigitMask + 2] = {};
    uint64_t all = ~uint64_t{0}, any = 0;
    uint64_t* out = Keys_.data();
    for (const Run& run : Runs_) {
        const uint64_t* in = SlotKeys_.data() + run.First;
        for (uint32_t i = 0; i < run.Count; ++i) {
            const uint64_t k = in[i];
            *out++ = k;
            // A bit that differs between keys is set in any and clear in all, so any ^ all marks
            // the bits worth sorting by. If all depths are equal, every pass is skipped.
            all &= k;
            any |= k;
            const auto depth = static_cast<uint32_t>(k >> 32);
            // Counted one place up, so that the running sums below turn the counts into start
            // positions. One walk serves all passes, since moving keys about does not change how
            // often a digit occurs.
            for (int d = 0; d < kDigits; ++d) ++count[d][(depth >> (d * kDigitBits) & kDigitMask) + 1];
        }
    }
    for (int d = 0; d < kDigits; ++d) {
        const int shift = 32 + d * kDigitBits;
        if (((any ^ all) >> shift & kDigitMask) == 0) continue;  // one value in this digit
        uint32_t* at = count[d];
        // Counts of 3, 0 and 2 are stored as 0, 3, 0, 2 and become 0, 3, 3, 5: digit 0 starts at
        // 0, digit 1 at 3, digit 2 at 3.
        for (uint32_t i = 0; i <= kDigitMask; ++i) at[i + 1] += at[i];
        for (const uint64_t k : Keys_) SortScratch_[at[k >> shift & kDigitMask]++] = k;
        // After each pass the result is in Keys_ again, however many passes were skipped.
        Keys_.swap(SortScratch_);
    }
}

// Draws one frame of the scene. Without a camera given, the main camera is used, if there is one.
// Renderer_ is set for the length of this call only, so the methods that use it work only from
// within it.
void ScenePass::Draw(Renderer2D& renderer, const engine::Camera* camera, double time) {
    Renderer_ = &renderer;
    Time_ = time;
    Used_ = 0;
    Runs_.clear();
    Canvases_.clear();
    // The material caches compare addresses, and a material freed since the last frame could have
    // left its address to another, so they start empty.
    Last_ = ResolvedMaterial{};
    LastTextured_ = nullptr;
    Gathered_ = 0;
    if (camera == nullptr) camera = engine::Camera::MainCamera();
    HaveView_ = camera != nullptr;
    if (HaveView_) View_ = View2D::Of(*camera, renderer.Width(), renderer.Height());
    Gather();
    SortKeys();

    // Quads in depth order, stretch by stretch, then handed to the renderer in that order.
    const auto stretches = static_cast<uint32_t>((Keys_.size() + kKeysPerStretch - 1) / kKeysPerStretch);
    // Grows but does not shrink, so entries past stretches may hold an earlier frame's pieces;
    // loops must stop at stretches.
    if (Stretches_.size() < stretches) Stretches_.resize(stretches + stretches / 2);
    // With room to spare: this store and the renderer's trade places every frame.
    if (Staging_.capacity() < Keys_.size() * 8) Staging_.reserve(Keys_.size() * 12);
    // Full size before the batches start, as they write into it at once and it must not move under
    // them.
    Staging_.resize(Keys_.size() * 8);
    auto makeQuads = [this](uint32_t i) { MakeQuads(i); };
    ForEach(stretches, makeQuads);
    const bool inPlace = HandOverInPlace(renderer, stretches);
    // Skipped after an adoption, when Staging_ no longer holds this frame's quads.
    for (uint32_t i = 0; i < stretches && !inPlace; ++i) {
        const Stretch& st = Stretches_[i];
        const size_t begin = size_t{i} * kKeysPerStretch, end = std::min(Keys_.size(), begin + kKeysPerStretch);
        if (st.ItemByItem) {
            for (size_t k = begin; k < end; ++k) DrawItem(renderer, Items_[static_cast<uint32_t>(Keys_[k])]);
            continue;
        }
        const SDL_Vertex* quads = Staging_.data() + begin * 8;
        for (int p = 0; p < st.PieceCount; ++p) {
            const Stretch::Piece& piece = st.Pieces[p];
            renderer.DrawQuads(*piece.Tex, quads + size_t{piece.First} * 4, static_cast<int>(piece.Quads), piece.Blend);
        }
    }
    // Counts items, not quads: one with a tint counts once.
    Drawn_ = Keys_.size();

    // World-space canvases first, then the screen-space ones over them.
    for (int pass = 0; pass < 2; ++pass)
        for (engine::SceneObject* canvasObject : Canvases_) {
            const auto* canvas = canvasObject->GetComponent<engine::UICanvas>();
            if (canvas == nullptr || !canvas->Enabled()) continue;
            // Pass 0 takes canvases with a world camera, pass 1 those without. Within a pass they
            // keep the order in which they were gathered.
            if ((canvas->WorldCamera.Get() != nullptr) == (pass == 0)) DrawCanvas(*canvasObject);
        }
    Renderer_ = nullptr;
}

void ScenePass::DrawCanvas(engine::SceneObject& canvasObject) {
    const auto* canvas = canvasObject.GetComponent<engine::UICanvas>();
    // The camera, or null for screen space, applies to the whole tree; Draw has already checked
    // that the canvas exists.
    DrawUiTree(canvasObject.GetTransform(), 1, canvas->WorldCamera.Get());
}

// Draws an object before its children, so children lie on top. An inactive object ends the walk
// for everything below it. The alpha is passed by value, so a group affects its own subtree and
// not its siblings: 0.5 inside 0.5 gives 0.25.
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
                // Screen-space positions are pixels from the bottom left, while the frame counts
                // from the top: in a frame 720 high, y = 100 becomes 620.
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
                        // A sheet of 256 by 64 has 4 cells, and "#2" shows u from 0.5 to 0.75. A
                        // number past the end is clamped to the last cell, and text that is not a
                        // number gives cell 0.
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
                    // The turn is worked out with y up, then y is subtracted because frame pixels
                    // grow downward.
                    return float2{centre.x + cs * lx - sn * ly, centre.y - (sn * lx + cs * ly)};
                };
                auto uvAt = [&](float lx, float ly) {
                    // The top left corner (-w/2, h/2) maps to (0, 0) of the cell. A side of length
                    // zero takes the middle instead of dividing by zero.
                    const float s = w != 0 ? lx / w + 0.5f : 0.5f, tt = h != 0 ? 0.5f - ly / h : 0.5f;
                    return float2{uv0.x + (uv1.x - uv0.x) * s, uv0.y + (uv1.y - uv0.y) * tt};
                };
                if (image->Fill == engine::FillMethod::Radial360) {
                    if (fill > 0) {
                        // Clockwise from the top; the rectangle's corners are points of the outline.
                        float2 pts[80], uvs[80];
                        // The centre, 65 points along the sweep and at most 4 corners make 70
                        // points, which the arrays hold. Raising kSteps means enlarging them.
                        int n = 0;
                        pts[n] = px(0, 0);
                        uvs[n++] = uvAt(0, 0);
                        const float sweep = fill * 2 * kPi;
                        const float cornerAngle = std::atan2(w, h);  // from the top, clockwise
                        // Top right, bottom right, bottom left, top left; for a square 45, 135,
                        // 225 and 315 degrees.
                        const float corners[4] = {cornerAngle, kPi - cornerAngle, kPi + cornerAngle, 2 * kPi - cornerAngle};
                        constexpr int kSteps = 64;
                        int ci = 0;
                        for (int i = 0; i <= kSteps; ++i) {
                            const float th = sweep * static_cast<float>(i) / kSteps;
                            // Corners passed since the last step are put in before it, or the
                            // outline would cut across them. It is a loop because a thin rectangle
                            // can have two corners within one step.
                            while (ci < 4 && corners[ci] < th) {
                                const float ca = corners[ci++];
                                const float lx = std::sin(ca), ly = std::cos(ca);
                                // The distance to the outline in this direction: the nearer of the
                                // vertical and the horizontal side. For a square of 100 at 45
                                // degrees both give 50 / 0.7071 = 70.7. A direction almost
                                // parallel to a side gets a huge distance there, so the other side
                                // decides.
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
                        // The left edge is fixed and the uvs follow the cut: a width of 200 at
                        // fill 0.25 runs from -100 to -50, where uvAt gives the quarter point of
                        // the cell.
                        const float l = -w * 0.5f, r = l + w * shown, top = h * 0.5f, bottom = -h * 0.5f;
                        const float2 corners[4] = {px(l, top), px(r, top), px(r, bottom), px(l, bottom)};
                        const float2 uvs[4] = {uvAt(l, top), uvAt(r, top), uvAt(r, bottom), uvAt(l, bottom)};
                        Renderer_->DrawQuad(*tex, corners, uvs, c);
                    }
                }
            } else if (const auto* slider = dynamic_cast<const engine::UISlider*>(rect)) {
                // Sliders are drawn upright; the object's rotation is not applied. The bar goes
                // over its background, growing from the left.
                const float l = centre.x - w * 0.5f, top = centre.y - h * 0.5f;
                Renderer_->FillRect(l, top, w, h, Scaled({0.12f, 0.12f, 0.16f, 0.9f}, alpha));
                Renderer_->FillRect(l, top, w * slider->NormalizedValue(), h, Scaled({0.95f, 0.78f, 0.25f, 1}, alpha));
            } else if (const auto* text = dynamic_cast<const engine::UIText*>(rect)) {
                // The font size follows the vertical scale alone, and the text is centred on its
                // measured size without being turned.
                const float size = text->FontSize * scale.y * unit;
                const float2 need = Renderer_->Fonts().Measure(text->Text, size);
                Renderer_->DrawText(text->Text, centre.x - need.x * 0.5f, centre.y - need.y * 0.5f, size,
                                    Scaled(text->color, alpha));
            }
        }
    }
    // Reached also when the object has no enabled rectangle, so plain grouping objects pass the
    // walk on to their children.
    for (size_t i = 0; i < t.ChildCount(); ++i) DrawUiTree(t.Child(i), alpha, camera);
}

}  // namespace platform::render
