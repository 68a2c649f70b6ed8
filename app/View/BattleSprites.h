// The battle's entity-drawn sprites for the render pass: every entity with a look (RenderLook) and
// a world matrix, drawn with its template's material and the entity's material overrides. It only
// reads the battle. A look whose template has no material logs one line and draws magenta.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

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

private:
    // A look: the template's material and where its renderer sits under the template's root.
    struct Look {
        std::shared_ptr<const platform::engine::Material> Material;  // null: reported missing
        platform::engine::float3 Offset;
        platform::engine::float2 Scale{1, 1};
    };
    const Look& LookOf(uint32_t hash);

    platform::ecs::World& World_;
    platform::engine::TemplateRegistry& Templates_;
    platform::ecs::EntityQuery<const battle::RenderLook, const platform::ecs::WorldMatrix> Query_;
    platform::ecs::ComponentLookup<battle::MaterialAlpha> Alpha_;
    platform::ecs::ComponentLookup<battle::MaterialBlendColor> BlendColor_;
    platform::ecs::ComponentLookup<battle::MaterialBlendOpacity> BlendOpacity_;
    platform::ecs::ComponentLookup<battle::MaterialColor> Color_;
    platform::ecs::ComponentLookup<battle::MaterialFillRate> FillRate_;
    platform::ecs::ComponentLookup<battle::MaterialFpsFactor> FpsFactor_;
    platform::ecs::ComponentLookup<battle::MaterialFpsStart> FpsStart_;
    platform::ecs::ComponentLookup<battle::MaterialFrame> Frame_;
    platform::ecs::ComponentLookup<battle::MaterialOffset> Offset_;
    platform::ecs::ComponentLookup<battle::MaterialTile> Tile_;
    platform::ecs::ComponentLookup<battle::MaterialTiling> Tiling_;
    std::unordered_map<uint32_t, Look> Looks_;  // its nodes stay put: LastLook_ points into it
    uint32_t LastHash_ = 0;
    const Look* LastLook_ = nullptr;
    platform::engine::Material Missing_;
    size_t Seen_ = 0;
};

}  // namespace app
