#include "app/View/BattleSprites.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/Transform.h"

namespace app {

BattleSprites::BattleSprites(platform::ecs::World& world, platform::engine::TemplateRegistry& templates)
    : World_(world),
      Templates_(templates),
      Query_(world.Query<const battle::RenderLook, const platform::ecs::WorldMatrix>()),
      Alpha_(world.Lookup<battle::MaterialAlpha>()),
      BlendColor_(world.Lookup<battle::MaterialBlendColor>()),
      BlendOpacity_(world.Lookup<battle::MaterialBlendOpacity>()),
      Color_(world.Lookup<battle::MaterialColor>()),
      FillRate_(world.Lookup<battle::MaterialFillRate>()),
      FpsFactor_(world.Lookup<battle::MaterialFpsFactor>()),
      FpsStart_(world.Lookup<battle::MaterialFpsStart>()),
      Frame_(world.Lookup<battle::MaterialFrame>()),
      Offset_(world.Lookup<battle::MaterialOffset>()),
      Tile_(world.Lookup<battle::MaterialTile>()),
      Tiling_(world.Lookup<battle::MaterialTiling>()) {
    Missing_.Name = "missing";
    Missing_.SetColor("_Color", {1, 0, 1, 1});
}

const BattleSprites::Look& BattleSprites::LookOf(uint32_t hash) {
    // Entities come chunk by chunk, so neighbours mostly share their look.
    if (LastLook_ != nullptr && LastHash_ == hash) return *LastLook_;
    if (auto it = Looks_.find(hash); it != Looks_.end()) {
        LastHash_ = hash;
        LastLook_ = &it->second;
        return it->second;
    }
    // A look not seen yet: find its template among the registered paths (once per look).
    Look look;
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
            look.Offset = {p.x + k.x * look.Offset.x, p.y + k.y * look.Offset.y, p.z + look.Offset.z};
            look.Scale = {k.x * look.Scale.x, k.y * look.Scale.y};
        }
        break;
    }
    if (!look.Material) platform::engine::EngineLog::Error("material cannot be loaded, drawn as a placeholder: " + name);
    return Looks_.emplace(hash, look).first->second;
}

void BattleSprites::AddTo(platform::render::ScenePass& pass) {
    Seen_ = 0;
    platform::render::SpriteInput in;
    Query_.ForEach([&](platform::ecs::Entity e, const battle::RenderLook& look, const platform::ecs::WorldMatrix& wm) {
        ++Seen_;
        const Look& l = LookOf(look.PathHash);
        in.Material = l.Material ? l.Material.get() : &Missing_;
        const platform::engine::float2 ax{wm.Value.c0.x, wm.Value.c0.y}, ay{wm.Value.c1.x, wm.Value.c1.y};
        in.Position = {wm.Value.c3.x + ax.x * l.Offset.x + ay.x * l.Offset.y,
                       wm.Value.c3.y + ax.y * l.Offset.x + ay.y * l.Offset.y, wm.Value.c3.z + l.Offset.z};
        in.AxisX = ax * l.Scale.x;
        in.AxisY = ay * l.Scale.y;
        platform::render::MaterialOverrides& o = in.Overrides;
        o = {};
        // A sprite off the frame is only counted: its overrides are not looked up.
        if (pass.InView(in)) {
            const platform::ecs::EntityLocation at = Alpha_.Locate(e);
            if (const auto* p = Alpha_.TryGet(at)) o.Alpha = p->Value;
            if (const auto* p = BlendColor_.TryGet(at)) o.BlendColor = platform::engine::Color{p->Value.x, p->Value.y, p->Value.z, p->Value.w};
            if (const auto* p = BlendOpacity_.TryGet(at)) o.BlendOpacity = p->Value;
            if (const auto* p = Color_.TryGet(at)) o.Color = platform::engine::Color{p->Value.x, p->Value.y, p->Value.z, p->Value.w};
            if (const auto* p = FillRate_.TryGet(at)) o.FillRate = p->Value;
            if (const auto* p = FpsFactor_.TryGet(at)) o.FpsFactor = p->Value;
            if (const auto* p = FpsStart_.TryGet(at)) o.FpsStart = p->Value;
            if (const auto* p = Frame_.TryGet(at)) o.Frame = p->Value;
            if (const auto* p = Offset_.TryGet(at)) o.Offset = p->Value;
            if (const auto* p = Tile_.TryGet(at)) o.Tile = p->Value;
            if (const auto* p = Tiling_.TryGet(at)) o.Tiling = p->Value;
        }
        pass.AddSprite(in);
    });
}

}  // namespace app
