/*
 * Checks how one effect request turns into an entity on both drawing paths: straight from the
 * resource's own template, or through a view asked for with HybridLinkTag. Each test fills a
 * resource row and an EffectCreateBuffer and hands the request to EffectWorld, which runs the
 * factory, plays the recorded commands back and returns the entity it finds. The test then
 * compares the component set and the values on that entity. Rows must be complete before the
 * request is made, because the factory works from them during that call.
 */
#include <gtest/gtest.h>

#include "battle/Animation/AnimationRotateComponent.h"
#include "battle/Animation/AnimationScaleComponent.h"
#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Common/XChild.h"
#include "battle/Common/XLocal.h"
#include "battle/Common/XParent.h"
#include "battle/Effect/EffectDelayDestroy.h"
#include "battle/Effect/EffectDestroyWithEntity.h"
#include "battle/Effect/EffectProperties.h"
#include "battle/Hybrid/HybridLinkTag.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/rules/ComponentSet.h"
#include "tests/battle/rules/FactoryWorld.h"

using namespace battle;
using battle::test::ComponentSet;
using battle::test::FactoryWorld;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float2;
using platform::engine::float3;
using platform::engine::quaternion;

namespace {

struct EffectWorld : FactoryWorld {
    // Returns a null entity when the factory built nothing. The query keeps whichever match it
    // visits last, so a world should hold one effect at most; a test with a second request starts
    // a second world.
    Entity Make(const EffectCreateBuffer& request) {
        GlobalAspect g = Aspect();
        auto transforms = World.Lookup<EntityTransform>();
        // The effect is the one entity the call instantiates; follow it through the alpha request
        // or, without one, find it by its EffectProperties afterwards.
        FactoryHelper::CreateEffects(g, request, Ecb, transforms);
        // The factory records into Ecb, so the query below finds the effect only after this
        // playback.
        Ecb.Playback();
        Entity found;
        World.Query<const EffectProperties>().ForEach([&](Entity e, const EffectProperties&) { found = e; });
        return found;
    }
};

TEST(FactoryEffectsTest, ADirectlyDrawnFreeEffectCarriesItsWholeSet) {
    EffectWorld w;
    ResourceBuffer& row = w.AddResource(30, false, 2, 0.6f, false);
    // A row that does not loop, with MaxFrame 0 and no delay in the request, ends up with the 5 s
    // delay checked below.
    row.MaxFrame = 0;
    EffectCreateBuffer r;
    r.Uid = 77;
    r.ResourceId = 30;
    r.Scale = 1.5f;
    r.Pos = {1, 2, 3};
    r.Rotation = {0, 0, 0, 1};
    const Entity caster = w.World.CreateEntity(test::TemplateMark{9});
    r.Caster = caster;
    const Entity e = w.Make(r);
    ASSERT_FALSE(e.IsNull());
    EXPECT_EQ(w.MarkOf(e), 130);
    // A leading minus marks a component that is present but disabled, and brackets mark a buffer.
    // EffectDestroyWithEntity is present but off because this request names no entity to go down
    // with.
    EXPECT_EQ(ComponentSet(w.World, e),
              test::Sorted({"-[XChild]", "EntityTransform", "EntityType", "TemplateMark", "EffectProperties",
                            "MaterialOffset", "MaterialTiling", "MaterialFrame", "MaterialFpsFactor",
                            "EffectDelayDestroy", "-EffectDestroyWithEntity"}));
    const auto& p = w.World.GetComponent<EffectProperties>(e);
    EXPECT_EQ(p.Uid, 77u);
    EXPECT_EQ(p.ResourceId, 30);
    EXPECT_FALSE(p.IsMaterial);
    EXPECT_TRUE(p.MaterialProperties.AutoDestroy);
    const auto& t = w.World.GetComponent<EntityTransform>(e);
    EXPECT_EQ(t.Position, (float3{1, 2, 3}));
    // Row scale times request scale: 2 * 1.5 = 3.
    EXPECT_FLOAT_EQ(t.Scale, 3);
    const auto& d = w.World.GetComponent<EffectDelayDestroy>(e);
    EXPECT_FLOAT_EQ(d.DelayDestroy, 5);  // one-shot particles live 5 s
    auto alpha = w.World.GetBuffer<SetEntityAlphaBuffer>(w.Global);
    ASSERT_EQ(alpha.Length(), 1);
    EXPECT_EQ(alpha[0].Entity, e);
    EXPECT_EQ(alpha[0].Caster, caster);
    EXPECT_FLOAT_EQ(alpha[0].SourceAlpha, 0.6f);
}

TEST(FactoryEffectsTest, FlipAndRotateToLeftOnTheDirectPath) {
    EffectWorld w;
    ResourceBuffer& row = w.AddResource(31, false, 1, 1, true);
    // EntityTransform has one float for scale, so a scale that differs per axis shows up in the
    // PostMatrix checked below.
    row.PrefabScale = {2, 3, 4};
    EffectCreateBuffer r;
    r.ResourceId = 31;
    r.FlipToLeft = true;
    r.RotateToLeft = true;
    r.DelayDestroy = 2;
    const Entity e = w.Make(r);
    // Offset 1 with tiling -1 maps u to 1 - u, so 0 becomes 1 and 1 becomes 0: the texture is
    // mirrored left to right.
    EXPECT_EQ(w.World.GetComponent<MaterialOffset>(e).Value, (float2{1, 0}));
    EXPECT_EQ(w.World.GetComponent<MaterialTiling>(e).Value, (float2{-1, 1}));
    // A half turn about z: sin(pi/2) is 1, while cos(pi/2) computed in float is -4.371139e-8
    // instead of 0.
    EXPECT_EQ(w.World.GetComponent<EntityTransform>(e).Rotation, (quaternion{0, 0, 1, -4.371139e-8f}));
    const auto& m = w.World.GetComponent<platform::ecs::PostMatrix>(e).Value;
    // The diagonal is PrefabScale with x negated: (2, 3, 4) gives -2, 3, 4.
    EXPECT_EQ(m.c0, (platform::engine::float4{-2, 0, 0, 0}));
    EXPECT_EQ(m.c1, (platform::engine::float4{0, 3, 0, 0}));
    EXPECT_EQ(m.c2, (platform::engine::float4{0, 0, 4, 0}));
    EXPECT_EQ(m.c3, (platform::engine::float4{0, 0, 0, 1}));
    // The row loops, so the delay is enabled only because the request asks for 2 s.
    EXPECT_TRUE(w.World.IsComponentEnabled<EffectDelayDestroy>(e));
    EXPECT_FLOAT_EQ(w.World.GetComponent<EffectDelayDestroy>(e).DelayDestroy, 2);
}

TEST(FactoryEffectsTest, AViewEffectUnderAParentKeepsTheRequestRotationAndIsMirroredByItsView) {
    EffectWorld w;
    w.AddResource(32, true, 2, 1, true);
    const Entity parent = w.World.CreateEntity(EntityTransform{});
    w.World.AddBuffer<XChild>(parent);
    EffectCreateBuffer r;
    r.ResourceId = 32;
    r.FlipToLeft = true;
    r.RotateToLeft = true;
    r.Rotation = {0, 0, 0, 0};
    r.Parent = parent;
    r.Pos = {0.5f, 1, 9};
    r.ParentLocalZ = -0.1f;
    r.UnderCreature = true;
    r.DestroyWithEntity = parent;
    r.ScaleAni = {true, 3, 0.4f};
    r.RotateData.Enable = true;
    r.RotateData.Speed = 90;
    const Entity e = w.Make(r);
    EXPECT_EQ(ComponentSet(w.World, e),
              test::Sorted({"-[XChild]", "EntityTransform", "EntityType", "TemplateMark", "HybridLinkTag",
                            "EffectProperties", "MaterialOffset", "MaterialTiling", "MaterialFrame",
                            "MaterialFpsFactor", "-EffectDelayDestroy", "EffectDestroyWithEntity", "XParent",
                            "XLocal", "AnimationScaleComponent", "AnimationRotateComponent"}));
    EXPECT_TRUE(w.World.GetComponent<HybridLinkTag>(e).FlipLeft);
    // No alpha request is queued here; a view gets its alpha through the Alpha field of
    // HybridLinkTag.
    EXPECT_EQ(w.World.GetBuffer<SetEntityAlphaBuffer>(w.Global).Length(), 0);
    const XLocal& local = w.World.GetComponent<XLocal>(e);
    // x and y come from Pos, but z is ParentLocalZ, so the 9 in the request is dropped.
    EXPECT_EQ(local.Position, (float3{0.5f, 1, -0.1f}));
    // RotateToLeft leaves the rotation alone here, unlike on the direct path; the mirroring is
    // left to FlipLeft on the link.
    EXPECT_EQ(local.Rotation, (quaternion{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(local.Scale, 2);
    EXPECT_EQ(w.World.GetComponent<XParent>(e).Value, parent);
    EXPECT_EQ(w.World.GetBuffer<XChild>(parent)[0].Value, e);
    EXPECT_EQ(w.World.GetComponent<EffectDestroyWithEntity>(e).Value, parent);
    // The animation starts from the same scale that XLocal holds, the row's 2.
    EXPECT_FLOAT_EQ(w.World.GetComponent<AnimationScaleComponent>(e).OriginScale, 2);
    EXPECT_FLOAT_EQ(w.World.GetComponent<AnimationRotateComponent>(e).LocalZ, 0.2f);
}

TEST(FactoryEffectsTest, AGoneParentPlacesTheEffectInWorldSpaceAndAnUnknownResourceBuildsNothing) {
    EffectWorld w;
    w.AddResource(33, false);
    // The handle stays non-null after the destruction, so this covers a parent that died before
    // its request was handled.
    const Entity gone = w.World.CreateEntity(EntityTransform{});
    w.World.DestroyEntity(gone);
    EffectCreateBuffer r;
    r.ResourceId = 33;
    r.Parent = gone;
    r.Pos = {4, 5, 6};
    const Entity e = w.Make(r);
    EXPECT_FALSE(w.World.HasComponent<XParent>(e));
    EXPECT_EQ(w.World.GetComponent<EntityTransform>(e).Position, (float3{4, 5, 6}));
    EXPECT_FALSE(w.World.IsComponentEnabled<EffectDelayDestroy>(e));  // a looping effect lives until removed

    // A new world is needed because Make would otherwise find the effect built above.
    EffectWorld none;
    platform::engine::LogCapture log;
    r.ResourceId = 404;
    EXPECT_TRUE(none.Make(r).IsNull());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "CreateEffects Error 资源ID不存在, resId:404"));
}

}  // namespace
