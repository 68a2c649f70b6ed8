/*
 * Builds the entities a battle starts from and records them in a BattleScene, through which Unload
 * later destroys them. Load seeds the shared random source, makes the cache and global entities,
 * fills the global one with common templates, usable resource rows and request queues, and then
 * bakes the map. Template entities made on the way are collected in the scene's list. A common
 * template or resource row that cannot be used is logged and the load goes on.
 */
#include "battle/Global/BattleSceneLoader.h"

#include <string>

#include "app/Debug/Dbg.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Resource/MaterialDetail.h"
#include "app/Resource/XPath.h"
#include "battle/Cache/CacheInitTag.h"
#include "battle/Common/BattleCamera.h"
#include "battle/Common/RenderLook.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/ControllerShakeBuffer.h"
#include "battle/Global/CreateBuffData.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/DamageNumberCreateBuffer.h"
#include "battle/Global/DropItemCreateBuffer.h"
#include "battle/Global/DynamicDropEvents.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "battle/Global/EffectDestroyBuffer.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitTag.h"
#include "battle/Global/GlobalPrefabs.h"
#include "battle/Global/KillCountSave.h"
#include "battle/Global/MonsterCreateBuffer.h"
#include "battle/Global/MonsterDieEvent.h"
#include "battle/Global/PlayCameraShakeBuffer.h"
#include "battle/Global/PlaySoundBuffer.h"
#include "battle/Global/ProgressBarCreateBuffer.h"
#include "battle/Global/RemoveSkillBuffer.h"
#include "battle/Global/ResourceBuffer.h"
#include "battle/Global/SetEntityAlphaBuffer.h"
#include "battle/Global/ShadowCreateBuffer.h"
#include "battle/Global/SpawnFormationBuffer.h"
#include "battle/Global/SummonMonsterCreateBuffer.h"
#include "battle/Map/MapAuthoringBaker.h"
#include "platform/ecs/BuiltinComponents.h"
#include "platform/ecs/Transforms.h"
#include "platform/ecs/World.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineRandom.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"

namespace battle {

namespace {

using platform::ecs::Entity;

// Passes the scene's own list, so a template made through this shorthand is found again by Unload.
Entity MakeTemplateEntity(platform::ecs::World& world, BattleScene& scene, std::string_view lookPath = {}) {
    return BattleSceneLoader::MakeTemplateEntity(world, scene.Templates, lookPath);
}

// A missing template gives a null entity in GlobalPrefabs instead of ending the load. The bare
// template must be registered as well, since the lookup comes before its path is compared.
Entity CommonTemplate(platform::ecs::World& world, platform::engine::TemplateRegistry& templates,
                      std::string_view path, BattleScene& scene) {
    if (templates.Find(path) == nullptr) {
        app::Dbg::LogError("bake prefab res error, url:{0}", path);
        return Entity::Null();
    }
    // The bare template shows nothing of its own.
    return MakeTemplateEntity(world, scene, path == BattleSceneLoader::EmptyPath ? std::string_view{} : path);
}

// One "Resource" row; false (logged) when its template cannot be used.
bool BakeResourceRow(platform::ecs::World& world, platform::engine::TemplateRegistry& templates,
                     const app::ResourceDeploy& row, BattleScene& scene, ResourceBuffer& out) {
    // The branches below set just the fields that apply to them; the others keep these defaults.
    out = ResourceBuffer{};
    out.ResourceId = row.id;
    out.FrameRate = row.FrameRate;
    out.ZOffset = row.ZOffset;
    out.Alpha = row.GetAlpha();
    out.Scale = row.Scale;

    if (BattleSceneLoader::IsMaterialPath(row.Resource)) {
        // The row's material path is not looked up itself. It is turned into the path of a carrier
        // prefab, whose MaterialDetail gives the frame count and loop flag.
        const std::string path = app::XPath::GetMatPrefabPath(row.Resource);
        const platform::engine::SceneObject* carrier = templates.Find(path);
        if (carrier == nullptr) {
            app::Dbg::LogError("bake material res error, url:" + path);
            return false;
        }
        const auto* detail = carrier->GetComponent<app::MaterialDetail>();
        if (detail == nullptr) {
            app::Dbg::LogError("bake material res error, materialDetail is null:" + path);
            return false;
        }
        out.UseHybrid = false;
        // Both error returns come before this call, so a rejected material row leaves no template
        // entity behind.
        out.Prefab = MakeTemplateEntity(world, scene, path);
        out.MaxFrame = detail->maxFrame;
        out.Loop = detail->isLoop;
        // A material gets unit scale and no rotation, whatever the carrier's own transform holds.
        out.PrefabScale = {1, 1, 1};
        out.PrefabRotation = platform::engine::quaternion::identity();
        return true;
    }

    platform::engine::SceneObject* object = BattleSceneLoader::FindTemplate(templates, row.Resource);
    if (object == nullptr) {
        app::Dbg::LogError("bake prefab res error, url:" + row.Resource);
        return false;
    }
    out.MaxFrame = -1;
    // There is no MaterialDetail on this path, so the loop flag comes from the row.
    out.Loop = row.Loop;
    // An object with an animator returns before a template entity is made for it, unlike the other
    // two successful paths.
    if (object->GetComponentInChildren<platform::engine::Animator>(true) != nullptr) {
        out.UseHybrid = true;  // shown by a scene-object view; Prefab, scale and rotation stay 0
        return true;
    }
    object->SetName("Res_Prefab_" + std::to_string(row.id));
    // The look is hashed from the path the template was found under, not from the row's spelling.
    // If only "Fx/Hit.prefab" is registered, a row saying "Fx/Hit" gets the same RenderLook as one
    // with the extension.
    out.Prefab = MakeTemplateEntity(world, scene, BattleSceneLoader::TemplatePathOf(templates, row.Resource));
    out.PrefabScale = object->GetTransform().LocalScale();
    out.PrefabRotation = object->GetTransform().LocalRotation();
    return true;
}

// The fold over the comma operator adds one buffer per listed type, in the order of the list.
template <class... Ts>
void AddQueues(platform::ecs::World& world, Entity e) {
    (world.AddBuffer<Ts>(e), ...);
}

}  // namespace

Entity BattleSceneLoader::MakeTemplateEntity(platform::ecs::World& world, std::vector<Entity>& made,
                                             std::string_view lookPath) {
    const Entity e = world.CreateEntity();
    world.AddComponent(e, platform::ecs::TemplateTag{});
    world.AddComponent(e, platform::ecs::EntityTransform{});
    world.AddComponent(e, platform::ecs::WorldMatrix{});
    if (!lookPath.empty()) world.AddComponent(e, RenderLook{RenderLook::HashOf(lookPath)});
    made.push_back(e);
    return e;
}

platform::engine::SceneObject* BattleSceneLoader::FindTemplate(platform::engine::TemplateRegistry& templates,
                                                               const std::string& path) {
    // The path as written is tried first, so an exact registration wins over one with the
    // extension added.
    if (platform::engine::SceneObject* found = templates.Find(path)) return found;
    const size_t slash = path.rfind('/');
    // A dot counts only in the last segment: "Fx.v2/Hit" has none there and is tried again with
    // the extension, while "Fx/Hit.v2" is taken to have one and gives null.
    const bool hasExtension = path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    if (hasExtension || path.empty()) return nullptr;
    return templates.Find(path + std::string(platform::engine::TemplateRegistry::kTemplateExtension));
}

// The extended path is returned without a check that it is registered, so call this only after
// FindTemplate has succeeded for the same path.
std::string BattleSceneLoader::TemplatePathOf(platform::engine::TemplateRegistry& templates, const std::string& path) {
    if (templates.Find(path) != nullptr) return path;
    return path + std::string(platform::engine::TemplateRegistry::kTemplateExtension);
}

bool BattleSceneLoader::IsMaterialPath(std::string_view resource) {
    const size_t slash = resource.rfind('/');
    const std::string_view segment = slash == std::string_view::npos ? resource : resource.substr(slash + 1);
    const size_t dot = segment.rfind('.');
    // The last dot decides: "Hit.v2.mat" is a material, while "Fx.mat/Hit" is not, as its last
    // segment holds no dot.
    return dot != std::string_view::npos && segment.substr(dot) == ".mat";
}

BattleScene BattleSceneLoader::Load(platform::ecs::World& world, platform::engine::TemplateRegistry& templates) {
    BattleScene scene;
    // The drop-list shuffle and the other users of the process-wide source start from the same
    // state in every battle, so a battle replays exactly.
    platform::engine::EngineRandom::Seed(platform::engine::EngineRandom::DefaultSeed);

    scene.Cache = world.CreateEntity();
    world.AddComponent(scene.Cache, CacheInitTag{});

    const Entity global = world.CreateEntity();
    scene.Global = global;
    GlobalPrefabs prefabs;
    prefabs.ProgressBar = CommonTemplate(world, templates, ProgressBarPath, scene);
    prefabs.DamageNumber = CommonTemplate(world, templates, DamageNumberPath, scene);
    prefabs.Shadow = CommonTemplate(world, templates, ShadowPath, scene);
    prefabs.Empty = CommonTemplate(world, templates, EmptyPath, scene);
    world.AddComponent(global, prefabs);

    world.AddBuffer<ResourceBuffer>(global);
    for (const auto& row : app::ResourceDeploy::GetTableRows()) {
        // Null rows are passed over, and a false result keeps a partly filled element out of the
        // table. The buffer is fetched anew for each addition, after the row is baked, so no
        // buffer handle is held across the entity creation in BakeResourceRow.
        ResourceBuffer element;
        if (row && BakeResourceRow(world, templates, *row, scene, element))
            world.GetBuffer<ResourceBuffer>(global).Add(element);
    }

    AddQueues<BulletCreateBuffer, EffectCreateBuffer, EffectDestroyBuffer, SummonMonsterCreateBuffer,
              MonsterCreateBuffer, ShadowCreateBuffer, ProgressBarCreateBuffer, DropItemCreateBuffer,
              SpawnFormationBuffer, DamageNumberCreateBuffer, CreateBuffData, CreateSkillBuffer, RemoveSkillBuffer,
              EntityDestroyBuffer, PlaySoundBuffer, PlayCameraShakeBuffer, ControllerShakeBuffer,
              SetEntityAlphaBuffer, KillCountSave, MonsterDieEvent, DynamicExpDropEvents, DynamicGoldDropEvents>(
        world, global);
    // Added after the prefabs, resource table and queues, so whoever finds the tag finds those in
    // place too.
    world.AddComponent(global, GlobalInitTag{});

    // The baker is given the same template list, so entities it appends there are unloaded with
    // the rest.
    scene.Map = MapAuthoringBaker::Bake(world, templates, scene.Templates);
    return scene;
}

BattleScene BattleSceneLoader::Load(platform::ecs::World& world, platform::engine::Engine& engine) {
    BattleScene scene = Load(world, engine.Templates());
    // The camera is not recorded in the scene, so Unload does not remove it.
    BattleCamera::EnsureMainCamera(engine);
    return scene;
}

// Pass the world the scene was loaded into, since the handles belong to it. Entities created later
// in the battle are not listed in the scene.
void BattleSceneLoader::Unload(platform::ecs::World& world, BattleScene& scene) {
    world.DestroyEntity(scene.Cache);
    world.DestroyEntity(scene.Global);
    world.DestroyEntity(scene.Map);
    for (const Entity e : scene.Templates) world.DestroyEntity(e);
    // Clears the handles, which would otherwise still name destroyed entities.
    scene = BattleScene{};
}

}  // namespace battle
