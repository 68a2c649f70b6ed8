// The rules world with monster and hero rows, resource rows with templates of their own and the
// shared colliders, for the creature constructors.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/Cache/SharedColliders.h"
#include "tests/battle/rules/FactoryWorld.h"
#include "tests/battle/rules/RulesWorld.h"

namespace battle::test {

// Sets up the rows, resources and colliders a creature or bullet constructor reads, and runs its
// recorded commands. Fill the row vectors first, then call Publish, which builds the cache tables
// from them, then Build. Build shares the one command buffer across calls and plays it back each
// time.
struct CreatureWorld : RulesWorld {
    std::vector<MonsterConfig> MonsterRows;
    std::vector<PlayerConfig> PlayerRows;
    platform::ecs::CommandBuffer Ecb{W};
    SharedColliders Colliders = BuildSharedColliders();

    CreatureWorld() { W.AddComponent(Empty, platform::ecs::EntityTransform{}); }

    // The reference points into MonsterRows, so the next AddMonster may leave it dangling. Change
    // the row through it before that, and before Publish.
    MonsterConfig& AddMonster(int32_t id, app::ECollisionType collision, int32_t resId = 0) {
        MonsterConfig row;
        row.Id = id;
        row.Scale = 1;
        row.Mass = 7;
        row.HpFactor = 1;
        row.AtkFactor = 1;
        row.CollisionType = collision;
        row.ResId = resId;
        MonsterRows.push_back(row);
        return MonsterRows.back();
    }

    // A drawable resource row with its own template, marked 100 + id.
    void AddResource(int32_t id, float scale, float alpha, bool useHybrid = false) {
        ResourceBuffer row;
        row.ResourceId = id;
        row.UseHybrid = useHybrid;
        if (!useHybrid)
            row.Prefab = W.CreateEntity(platform::ecs::TemplateTag{}, platform::ecs::EntityTransform{},
                                        TemplateMark{100 + id});
        row.Scale = scale;
        row.Alpha = alpha;
        row.Loop = true;
        row.PrefabScale = {1, 1, 1};
        row.PrefabRotation = {0, 0, 0, 1};
        W.GetBuffer<ResourceBuffer>(Global).Add(row);
    }

    void Publish() {
        PublishRows();
        CacheProperties& p = W.GetComponent<CacheProperties>(Cache);
        p.MonsterConfig = std::make_shared<const CacheMonsterConfig>(CacheMonsterConfig{MonsterRows});
        p.PlayerConfig = std::make_shared<const CachePlayerConfig>(CachePlayerConfig{PlayerRows});
        const SharedColliders& c = Colliders;
        p.PlayerCollider = c.PlayerCollider;
        p.Sphere_Character = c.Sphere_Character;
        p.Sphere_Monster = c.Sphere_Monster;
        p.Sphere_Creature = c.Sphere_Creature;
        p.Sphere_None = c.Sphere_None;
        p.Static_Creature = c.Static_Creature;
        p.Static_Character = c.Static_Character;
        p.BulletCollider = c.BulletCollider;
    }

    // Tells which template an entity was made from: resource 70 gives 170, and an entity without a
    // mark gives -1.
    int32_t MarkOf(Entity e) {
        const auto* m = W.TryGetComponent<TemplateMark>(e);
        return m ? m->Value : -1;
    }

    // Records one constructor call, plays the buffer back and returns the real entity (null when
    // the call gave null).
    template <class F>
    Entity Build(F&& make) {
        const Entity e = make();
        if (e.IsNull()) {
            // Played back even for null, so nothing recorded is left over for the next Build.
            Ecb.Playback();
            return e;
        }
        // The entity from make is a placeholder until playback. Storing it in a component of a
        // probe lets playback swap in the real entity, which is then read back from the probe.
        const Entity probe = Ecb.CreateEntity();
        Ecb.AddComponent(probe, DeferredProbe{e, 0});
        Ecb.Playback();
        Entity real;
        Entity probeReal;
        W.Query<const DeferredProbe>().ForEach([&](Entity p, const DeferredProbe& d) {
            real = d.Value;
            probeReal = p;
        });
        // Done after the query has finished, as destroying entities changes what it walks over. A
        // probe left alive would also turn up in the next Build.
        W.DestroyEntity(probeReal);
        return real;
    }
};

}  // namespace battle::test
