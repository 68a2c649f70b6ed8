// A small world for the constructors: a global entity with its records, its resource table, the
// shared generator and the queues, and a few templates of its own; the aspect is built over it.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Utility/RandomSeed.h"
#include "battle/Common/MaterialFrame.h"
#include "battle/Global/GlobalAspect.h"
#include "platform/ecs/BuiltinComponents.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/Transforms.h"
#include "platform/ecs/World.h"

namespace battle::test {

// Marks the template an entity was made from.
struct TemplateMark {
    int32_t Value = 0;
};

// Carries a deferred entity through playback, which remaps it to the real one.
struct DeferredProbe {
    platform::ecs::Entity Value;
    int32_t Id = 0;
    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

struct FactoryWorld {
    platform::ecs::World World;
    platform::ecs::Entity Global;
    platform::ecs::CommandBuffer Ecb{World};

    FactoryWorld() {
        Global = World.CreateEntity(GlobalData{}, app::RandomSeed{12345u, 0}, GlobalPrefabs{});
        World.AddBuffer<ResourceBuffer>(Global);
        World.AddBuffer<SetEntityAlphaBuffer>(Global);
        World.AddBuffer<EntityDestroyBuffer>(Global);
        World.AddBuffer<EffectCreateBuffer>(Global);
        GlobalPrefabs& p = World.GetComponent<GlobalPrefabs>(Global);
        p.Empty = MakeTemplate(1);
        p.DamageNumber = MakeTemplate(2);
        p.Shadow = MakeTemplate(3);
        p.ProgressBar = MakeTemplate(4);
        World.GetComponent<GlobalData>(Global).VFXAlpha = 0.5f;
    }

    platform::ecs::Entity MakeTemplate(int32_t mark) {
        return World.CreateEntity(platform::ecs::TemplateTag{}, platform::ecs::EntityTransform{}, TemplateMark{mark});
    }

    // A resource row with its own template (marked 100 + id) unless it is UseHybrid.
    ResourceBuffer& AddResource(int32_t id, bool useHybrid, float scale = 1, float alpha = 1, bool loop = true) {
        ResourceBuffer row;
        row.ResourceId = id;
        row.UseHybrid = useHybrid;
        if (!useHybrid) row.Prefab = MakeTemplate(100 + id);
        row.Scale = scale;
        row.Alpha = alpha;
        row.Loop = loop;
        row.MaxFrame = -1;
        row.PrefabScale = {1, 1, 1};
        row.PrefabRotation = {0, 0, 0, 1};
        World.GetBuffer<ResourceBuffer>(Global).Add(row);
        auto rows = World.GetBuffer<ResourceBuffer>(Global);
        return rows[rows.Length() - 1];
    }

    GlobalData& Data() { return World.GetComponent<GlobalData>(Global); }

    GlobalAspect Aspect() {
        GlobalAspect g;
        g.Entity = Global;
        g.Random = World.TryGetComponent<app::RandomSeed>(Global);
        g.ResourceList = World.GetBuffer<ResourceBuffer>(Global);
        g.SetEntityAlphaBuffer = World.GetBuffer<SetEntityAlphaBuffer>(Global);
        g.EntityDestroyBuffer = World.GetBuffer<EntityDestroyBuffer>(Global);
        g.EffectCreateBuffer = World.GetBuffer<EffectCreateBuffer>(Global);
        g.GlobalPrefabs = World.TryGetComponent<GlobalPrefabs>(Global);
        g.GlobalData = World.TryGetComponent<GlobalData>(Global);
        return g;
    }

    // Follows a deferred entity of Ecb; Play() resolves it.
    int32_t Track(platform::ecs::Entity deferred) {
        const platform::ecs::Entity probe = Ecb.CreateEntity();
        Ecb.AddComponent(probe, DeferredProbe{deferred, NextProbe_});
        return NextProbe_++;
    }
    // Plays Ecb back; returns the real entities of the tracked ones, in Track order.
    std::vector<platform::ecs::Entity> Play() {
        Ecb.Playback();
        std::vector<platform::ecs::Entity> real(static_cast<size_t>(NextProbe_));
        std::vector<platform::ecs::Entity> probes;
        World.Query<const DeferredProbe>().ForEach([&](platform::ecs::Entity p, const DeferredProbe& d) {
            real[static_cast<size_t>(d.Id)] = d.Value;
            probes.push_back(p);
        });
        for (platform::ecs::Entity p : probes) World.DestroyEntity(p);
        NextProbe_ = 0;
        return real;
    }
    // Records one constructor call, plays back and returns the real entity.
    template <class F>
    platform::ecs::Entity Build(F&& make) {
        const platform::ecs::Entity e = make();
        if (e.IsNull()) {
            Ecb.Playback();
            return e;
        }
        Track(e);
        return Play()[0];
    }

    int32_t MarkOf(platform::ecs::Entity e) {
        const auto* m = World.TryGetComponent<TemplateMark>(e);
        return m ? m->Value : -1;
    }

private:
    int32_t NextProbe_ = 0;
};

}  // namespace battle::test
