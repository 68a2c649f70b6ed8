// A booted battle whose effect and damage-number factories are stand-ins that build every queued
// request with the entity constructors in the factories' own slots (initialization phase), so a
// request queued between frames is built in the next frame, as the real factories do it. Adds
// resource rows for flip-books, and counts of the presentation entities.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "battle/Animation/DamageNumberProperties.h"
#include "battle/Common/MaterialFrame.h"
#include "battle/Common/MaterialTile.h"
#include "battle/Effect/EffectProperties.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/ecs/System.h"
#include "tests/battle/BootedBattle.h"

namespace battle::test {

class EffectFactoryStandIn : public platform::ecs::SystemBase {
public:
    explicit EffectFactoryStandIn(std::string name) : SystemBase(std::move(name)) {}

protected:
    void OnCreate() override {
        RequireForUpdate<GlobalInitialized>();
        Transforms_ = Lookup<platform::ecs::EntityTransform>();
    }
    void OnUpdate() override {
        auto g = GlobalAspect::TryGet(GetWorld(), GetWorld().GetSingletonEntity<GlobalInitialized>());
        for (const EffectCreateBuffer& r : g->EffectCreateBuffer) FactoryHelper::CreateEffects(*g, r, Commands(), Transforms_);
        g->EffectCreateBuffer.Clear();
    }

private:
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
};

class DamageNumberFactoryStandIn : public platform::ecs::SystemBase {
public:
    explicit DamageNumberFactoryStandIn(std::string name) : SystemBase(std::move(name)) {}

protected:
    void OnCreate() override { RequireForUpdate<GlobalInitialized>(); }
    void OnUpdate() override {
        auto g = GlobalAspect::TryGet(GetWorld(), GetWorld().GetSingletonEntity<GlobalInitialized>());
        for (const DamageNumberCreateBuffer& r : g->DamageNumberCreateBuffer) FactoryHelper::CreateDamageNumber(*g, r, Commands());
        g->DamageNumberCreateBuffer.Clear();
    }
};

// Records what the frame has queued on EntityDestroyBuffer by the time it runs.
class DestroyQueueProbe : public platform::ecs::SystemBase {
public:
    explicit DestroyQueueProbe(std::string name) : SystemBase(std::move(name)) {}
    std::vector<platform::ecs::Entity> Seen;

protected:
    void OnCreate() override { RequireForUpdate<GlobalInitialized>(); }
    void OnUpdate() override {
        auto g = GlobalAspect::TryGet(GetWorld(), GetWorld().GetSingletonEntity<GlobalInitialized>());
        Seen.clear();
        for (const EntityDestroyBuffer& d : g->EntityDestroyBuffer) Seen.push_back(d.Value);
    }
};

struct EffectBattle : BootedBattle {
    // The late slot after every effect ending and before the end-of-frame destruction.
    static constexpr std::string_view ProbeSlot = "BulletDestroySystem";
    DestroyQueueProbe* Probe = nullptr;  // with a probe only

    // Boot fixture rows: 6 a one-shot particle template, 3 a looping one.
    static constexpr int32_t OneShot = 6;
    static constexpr int32_t Looping = 3;

    explicit EffectBattle(bool withProbe = false)
        : BootedBattle(1, [withProbe](platform::ecs::World& w, std::string_view name) -> platform::ecs::SystemBase* {
              if (name == "FactoryEffectSystem") return &w.CreateSystem<EffectFactoryStandIn>(std::string(name));
              if (name == "FactoryDamageNumberSystem")
                  return &w.CreateSystem<DamageNumberFactoryStandIn>(std::string(name));
              if (withProbe && name == ProbeSlot) return &w.CreateSystem<DestroyQueueProbe>(std::string(name));
              return nullptr;
          }) {
        if (withProbe) Probe = static_cast<DestroyQueueProbe*>(W.Frame->Find(ProbeSlot));
        Boot();
    }

    // A non-looping flip-book row drawn from the one-shot particle's template.
    void AddFlipBook(int32_t id, int32_t maxFrame, int32_t frameRate, bool loop = false) {
        GlobalAspect g = Global();
        ResourceBuffer row;
        g.GetResourceInfo(OneShot, row);
        row.ResourceId = id;
        row.MaxFrame = maxFrame;
        row.FrameRate = frameRate;
        row.Loop = loop;
        g.ResourceList.Add(row);
    }

    void QueueEffect(const EffectCreateBuffer& r) { Global().EffectCreateBuffer.Add(r); }
    static EffectCreateBuffer Effect(int32_t resourceId, float delayDestroy = 0, uint32_t uid = 0) {
        EffectCreateBuffer r;
        r.ResourceId = resourceId;
        r.DelayDestroy = delayDestroy;
        r.Uid = uid;
        r.Rotation = {0, 0, 0, 1};
        return r;
    }
    // Queues the request, runs the frame that builds it and returns the new effect.
    platform::ecs::Entity MakeEffect(const EffectCreateBuffer& r) {
        std::vector<platform::ecs::Entity> before;
        World().Query<const EffectProperties>().ToEntityArray(before);
        QueueEffect(r);
        Frames(1);
        platform::ecs::Entity made;
        World().Query<const EffectProperties>().ForEach([&](platform::ecs::Entity e, const EffectProperties&) {
            if (std::find(before.begin(), before.end(), e) == before.end()) made = e;
        });
        return made;
    }

    int32_t Effects() { return World().Query<const EffectProperties>().Count(); }
    int32_t NumberRoots() { return World().Query<const DamageNumberProperties>().Count(); }
    int32_t Glyphs() { return World().Query<const MaterialTile>().Count(); }
};

}  // namespace battle::test
