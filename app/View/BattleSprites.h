// The battle's entity-drawn sprites for the render pass: every entity with a look (RenderLook) and
// a world matrix, drawn with its template's material and the entity's material overrides. It only
// reads the battle. A look whose template has no material logs one line and draws magenta.
//
// The entities are walked table by table (one storage table of the world per set of components),
// in fixed slices of rows, in the pass's parallel run over the battle world's worker pool; each
// slice fills slots of its own, handed to the pass in slice order, so the frame is the same for
// any number of threads.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "battle/Common/MaterialAlpha.h"
#include "battle/Common/MaterialBlendColor.h"
#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Common/MaterialColor.h"
#include "battle/Common/MaterialFillRate.h"
#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Common/MaterialFpsStart.h"
#include "battle/Common/MaterialFrame.h"
#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTile.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Common/RenderLook.h"
#include "platform/ecs/QueryDesc.h"
#include "platform/ecs/Transforms.h"
#include "platform/ecs/World.h"
#include "platform/engine/Material.h"
#include "platform/render/ScenePass.h"

namespace platform::engine {
class TemplateRegistry;
}

namespace app {

class BattleSprites {
public:
    BattleSprites(platform::ecs::World& world, platform::engine::TemplateRegistry& templates);
    void AddTo(platform::render::ScenePass& pass);
    size_t EntitiesSeen() const { return Seen_; }
    // The battle world's worker pool as the pass's parallel loop (for its scene objects).
    platform::render::ScenePass::ParallelFor OverWorkers();

private:
    // A look: the template's material and where its renderer sits under the template's root.
    struct Look {
        std::shared_ptr<const platform::engine::Material> Material;  // null: reported missing
        platform::engine::float3 Offset;
        platform::engine::float2 Scale{1, 1};
        platform::render::ResolvedMaterial Frame;  // this frame's material values
    };
    // One storage table of the query and its columns (null: the table has no such component).
    struct Table {
        platform::ecs::Archetype* Rows = nullptr;
        const platform::ecs::QueryMatch* Match = nullptr;
        const battle::RenderLook* Looks = nullptr;
        const platform::ecs::WorldMatrix* Matrices = nullptr;
        const battle::MaterialAlpha* Alpha = nullptr;
        const battle::MaterialBlendColor* BlendColor = nullptr;
        const battle::MaterialBlendOpacity* BlendOpacity = nullptr;
        const battle::MaterialColor* Color = nullptr;
        const battle::MaterialFillRate* FillRate = nullptr;
        const battle::MaterialFpsFactor* FpsFactor = nullptr;
        const battle::MaterialFpsStart* FpsStart = nullptr;
        const battle::MaterialFrame* Frame = nullptr;
        const battle::MaterialOffset* Offset = nullptr;
        const battle::MaterialTile* Tile = nullptr;
        const battle::MaterialTiling* Tiling = nullptr;
    };
    // A slice of one table's rows and the slots it fills (two a row: a bar draws twice).
    struct Slice {
        uint32_t Table = 0;
        uint32_t Begin = 0, End = 0;
        uint32_t FirstSlot = 0;
        uint32_t Written = 0;
        uint32_t Seen = 0;
        bool Redo = false;  // met a look not known yet
    };
    uint32_t LookIndex(uint32_t hash);
    // False when the slice met a look not known yet (then it is done again on the main thread).
    bool Gather(platform::render::ScenePass& pass, Slice& slice) const;
    void HandOver(platform::render::ScenePass& pass);

    platform::ecs::World& World_;
    platform::engine::TemplateRegistry& Templates_;
    platform::ecs::QueryData* Query_ = nullptr;
    std::vector<Table> Tables_;
    std::vector<Slice> Slices_;
    std::vector<Look> Looks_;
    std::unordered_map<uint32_t, uint32_t> LookByHash_;  // index into Looks_; only grown on the main thread
    platform::engine::Material Missing_;
    platform::render::ScenePass* Pass_ = nullptr;  // while its loop is shared
    uint32_t FirstSlot_ = 0;
    size_t Seen_ = 0;
};

}  // namespace app
