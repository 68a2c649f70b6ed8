/*
 * Each frame AddTo resolves the known looks' materials, lists the matching tables, cuts them into
 * slices and shares the loop with the pass. Gather then fills one slice's slots on a worker, and
 * HandOver reports the slices in order, first redoing those that met an unknown look. Workers only
 * read Looks_ and LookByHash_; LookIndex, called from HandOver, is what grows them. Tables_ holds
 * raw column pointers, so the world's tables must stay unchanged from AddTo until HandOver is
 * done.
 */
#include "app/View/BattleSprites.h"

#include <algorithm>

#include "platform/ecs/EntityQuery.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/Transform.h"

namespace app {

namespace {

// Rows of one slice: enough that handing a slice out costs little beside its work, few enough that
// a field of entities keeps every thread busy.
constexpr uint32_t kSliceRows = 256;

// The table's column of T as an array indexed by row, or null when the table has no T; Gather
// tests that null to skip an override.
template <class T>
const T* ColumnOf(platform::ecs::Archetype& table) {
    const int32_t c = table.ColumnOf(platform::ecs::TypeIdOf<T>());
    return c < 0 ? nullptr : reinterpret_cast<const T*>(table.ColumnAt(c).Data);
}

platform::engine::Color ColorOf(platform::engine::float4 v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

BattleSprites::BattleSprites(platform::ecs::World& world, platform::engine::TemplateRegistry& templates)
    : World_(world), Templates_(templates) {
    // Only the two required components are named here. The overrides are looked up table by table
    // in AddTo, so entities without them still match.
    Query_ = &world.ResolveQuery(world.Query<const battle::RenderLook, const platform::ecs::WorldMatrix>().Desc());
    Tables_.reserve(64);
    Slices_.reserve(256);
    Missing_.Name = "missing";
    Missing_.SetColor("_Color", {1, 0, 1, 1});
}

// Returns the look's index in Looks_, making the look if needed. A failed search is stored too,
// with a null material, so its error is logged once per hash. Adding a look may move the others:
// keep the index across calls, not a reference.
uint32_t BattleSprites::LookIndex(uint32_t hash) {
    if (auto it = LookByHash_.find(hash); it != LookByHash_.end()) return it->second;
    // A look not seen yet: find its template among the registered paths (once per look).
    Look look;
    // Until a path matches, the hash is all the error line can name.
    std::string name = "look " + std::to_string(hash);
    for (const std::string& path : Templates_.Paths()) {
        if (battle::RenderLook::HashOf(path) != hash) continue;
        name = path;
        const platform::engine::SceneObject* root = Templates_.Find(path);
        const platform::engine::Renderer* renderer =
            root ? root->GetComponentInChildren<platform::engine::Renderer>(true) : nullptr;
        if (renderer == nullptr || renderer->GetMaterial() == nullptr) break;
        look.Material = renderer->GetMaterial();
        // The root's own scale and rotation reach the entity as its post matrix; the levels below
        // it place the renderer (a map tile's ground under its chunk, drawn behind).
        for (const platform::engine::Transform* t = &renderer->GetTransform(); t != &root->GetTransform() && t;
             t = t->Parent()) {
            const platform::engine::float3 p = t->LocalPosition(), k = t->LocalScale();
            // Climbing towards the root, each level scales what was gathered below it and adds its
            // own position: a renderer at x 1 under a parent at x 3 with scale 2 ends at 3 + 2 * 1
            // = 5. z is summed unscaled.
            look.Offset = {p.x + k.x * look.Offset.x, p.y + k.y * look.Offset.y, p.z + look.Offset.z};
            look.Scale = {k.x * look.Scale.x, k.y * look.Scale.y};
        }
        break;
    }
    if (!look.Material) platform::engine::EngineLog::Error("material cannot be loaded, drawn as a placeholder: " + name);
    const auto index = static_cast<uint32_t>(Looks_.size());
    Looks_.push_back(std::move(look));
    LookByHash_.emplace(hash, index);
    return index;
}

// Adapts the pass's function pointer and context to the job pool's batch callable. The returned
// loop captures the world and not this object, so the world is what must outlive it.
platform::render::ScenePass::ParallelFor BattleSprites::OverWorkers() {
    platform::ecs::World* world = &World_;
    return [world](uint32_t count, void (*body)(void*, uint32_t), void* context) {
        auto batch = [&](uint32_t i) { body(context, i); };
        world->Jobs().Run(count, platform::ecs::BatchFunction(batch));
    };
}

void BattleSprites::AddTo(platform::render::ScenePass& pass) {
    Seen_ = 0;
    Tables_.clear();
    Slices_.clear();
    // This frame's values of every look's material (there are a few dozen looks at most).
    for (Look& look : Looks_) look.Frame = pass.Resolve(look.Material ? *look.Material : Missing_);
    World_.RefreshQuery(*Query_);
    uint32_t rows = 0;
    for (const platform::ecs::QueryMatch& m : Query_->Matches) {
        platform::ecs::Archetype& a = World_.ArchetypeAt(m.Archetype);
        if (a.Count() == 0) continue;
        Table t;
        t.Rows = &a;
        t.Match = &m;
        // Columns follows the order of the query's components: the look first, the matrix second.
        t.Looks = reinterpret_cast<const battle::RenderLook*>(a.ColumnAt(m.Columns[0]).Data);
        t.Matrices = reinterpret_cast<const platform::ecs::WorldMatrix*>(a.ColumnAt(m.Columns[1]).Data);
        t.Alpha = ColumnOf<battle::MaterialAlpha>(a);
        t.BlendColor = ColumnOf<battle::MaterialBlendColor>(a);
        t.BlendOpacity = ColumnOf<battle::MaterialBlendOpacity>(a);
        t.Color = ColumnOf<battle::MaterialColor>(a);
        t.FillRate = ColumnOf<battle::MaterialFillRate>(a);
        t.FpsFactor = ColumnOf<battle::MaterialFpsFactor>(a);
        t.FpsStart = ColumnOf<battle::MaterialFpsStart>(a);
        t.Frame = ColumnOf<battle::MaterialFrame>(a);
        t.Offset = ColumnOf<battle::MaterialOffset>(a);
        t.Tile = ColumnOf<battle::MaterialTile>(a);
        t.Tiling = ColumnOf<battle::MaterialTiling>(a);
        const auto table = static_cast<uint32_t>(Tables_.size());
        Tables_.push_back(t);
        // Slots are fixed before any work starts, two per row. A first table of 300 rows gives
        // slices at slots 0 and 512, and the next table begins at slot 600.
        for (uint32_t begin = 0; begin < a.Count(); begin += kSliceRows)
            Slices_.push_back({table, begin, std::min(a.Count(), begin + kSliceRows), rows + 2 * begin, 0, 0, false});
        rows += 2 * a.Count();
    }
    if (Slices_.empty()) return;
    // One reservation covers all slices, so workers can write to their own ranges without locking.
    FirstSlot_ = pass.ReserveSlots(rows);
    Pass_ = &pass;
    pass.ShareLoop(
        static_cast<uint32_t>(Slices_.size()),
        [](void* self, uint32_t i) {
            auto& s = *static_cast<BattleSprites*>(self);
            // The result goes into the slice's own entry, so workers share no flag.
            s.Slices_[i].Redo = !s.Gather(*s.Pass_, s.Slices_[i]);
        },
        [](void* self, platform::render::ScenePass& p) { static_cast<BattleSprites*>(self)->HandOver(p); }, this);
}

void BattleSprites::HandOver(platform::render::ScenePass& pass) {
    for (Slice& s : Slices_) {
        if (s.Redo) {
            // A look not met before: made here on the main thread (it reads templates and may
            // load a texture), then the slice is gathered again.
            const Table& t = Tables_[s.Table];
            platform::ecs::detail::ForEachRow(*t.Rows, *t.Match, s.Begin, s.End, [&](uint32_t r) {
                const uint32_t hash = t.Looks[r].PathHash;
                if (LookByHash_.contains(hash)) return;
                Look& look = Looks_[LookIndex(hash)];
                // This look was not there when AddTo resolved the others, so its Frame must be
                // filled before the slice is gathered again.
                look.Frame = pass.Resolve(look.Material ? *look.Material : Missing_);
            });
            // Starts again at the slice's first slot and overwrites Seen and Written, so nothing
            // is counted twice. Its looks are all known by now, so the result needs no check.
            Gather(pass, s);
        }
        pass.AddRun(FirstSlot_ + s.FirstSlot, s.Written, s.Seen);
        Seen_ += s.Seen;
    }
    Pass_ = nullptr;
}

// Runs on several workers at once, so it is const and writes only to its own slice and slots. An
// unknown look ends the work early and leaves partial counts, which the second run replaces.
bool BattleSprites::Gather(platform::render::ScenePass& pass, Slice& slice) const {
    const Table& t = Tables_[slice.Table];
    const uint32_t out = FirstSlot_ + slice.FirstSlot;
    platform::render::SpriteInput in;
    // The overrides a row can have are its table's: those present are written for every row, the
    // others stay unset.
    platform::render::MaterialOverrides& o = in.Overrides;
    uint32_t lastHash = 0;
    const Look* l = nullptr;
    uint32_t seen = 0, written = 0;
    bool known = true;
    platform::ecs::detail::ForEachRow(*t.Rows, *t.Match, slice.Begin, slice.End, [&](uint32_t r) {
        // Returning leaves only this row's call, not the walk, so the remaining rows are passed
        // over here.
        if (!known) return;
        ++seen;
        const uint32_t hash = t.Looks[r].PathHash;
        // A run of rows with one hash costs a single map lookup. The null test is needed because a
        // first hash of 0 would equal lastHash's starting value.
        if (l == nullptr || hash != lastHash) {
            const auto it = LookByHash_.find(hash);
            if (it == LookByHash_.end()) {
                known = false;
                return;
            }
            l = &Looks_[it->second];
            lastHash = hash;
        }
        const platform::engine::float4x4& m = t.Matrices[r].Value;
        const platform::engine::float2 ax{m.c0.x, m.c0.y}, ay{m.c1.x, m.c1.y};
        in.Material = l->Frame.Material;
        // The offset goes through the matrix's x and y axes, so it turns and scales with the
        // entity: axes (2, 0) and (0, 2) at (10, 10) take offset (1, 0.5) to (12, 11).
        in.Position = {m.c3.x + ax.x * l->Offset.x + ay.x * l->Offset.y,
                       m.c3.y + ax.y * l->Offset.x + ay.y * l->Offset.y, m.c3.z + l->Offset.z};
        in.AxisX = ax * l->Scale.x;
        in.AxisY = ay * l->Scale.y;
        // A sprite off the frame is only counted: its overrides are not read.
        if (!pass.InView(in)) return;
        if (t.Alpha) o.Alpha = t.Alpha[r].Value;
        if (t.BlendColor) o.BlendColor = ColorOf(t.BlendColor[r].Value);
        if (t.BlendOpacity) o.BlendOpacity = t.BlendOpacity[r].Value;
        if (t.Color) o.Color = ColorOf(t.Color[r].Value);
        if (t.FillRate) o.FillRate = t.FillRate[r].Value;
        if (t.FpsFactor) o.FpsFactor = t.FpsFactor[r].Value;
        if (t.FpsStart) o.FpsStart = t.FpsStart[r].Value;
        if (t.Frame) o.Frame = t.Frame[r].Value;
        if (t.Offset) o.Offset = t.Offset[r].Value;
        if (t.Tile) o.Tile = t.Tile[r].Value;
        if (t.Tiling) o.Tiling = t.Tiling[r].Value;
        // Adding Emit's result keeps the slice's slots packed: rows out of view leave no gaps.
        written += static_cast<uint32_t>(pass.Emit(in, l->Frame, out + written));
    });
    slice.Seen = seen;
    slice.Written = written;
    return known;
}

}  // namespace app
