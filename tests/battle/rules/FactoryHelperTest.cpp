/*
 * Checks the building blocks of the factory one at a time: resolving a resource id to a template,
 * instantiating with or without a view request, hanging a child under a parent, fading by caster,
 * queueing effects for removal, drawing uids and building map chunks. Templates carry a
 * TemplateMark, so MarkOf tells which one an entity was made from: 1 is the bare template and
 * resource n has 100 + n. Calls that record commands need a playback before the world shows their
 * result; Build covers recording and playback in one step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/Common/EntityType.h"
#include "battle/Common/XChild.h"
#include "battle/Common/XLocal.h"
#include "battle/Common/XParent.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Effect/EffectProperties.h"
#include "battle/Hybrid/HybridLinkMapTag.h"
#include "battle/Hybrid/HybridLinkTag.h"
#include "battle/rules/FactoryHelper.h"
#include "tests/battle/rules/ComponentSet.h"
#include "tests/battle/rules/FactoryWorld.h"

using namespace battle;
using battle::test::ComponentSet;
using battle::test::FactoryWorld;
using battle::test::TemplateMark;
using platform::ecs::Entity;

namespace {

TEST(FactoryHelperTest, PrefabInfoResolvesRowsAndFallsBackToTheBareTemplate) {
    FactoryWorld w;
    ResourceBuffer& drawn = w.AddResource(5, false, 2.5f, 0.4f, false);
    // Written through the returned reference before the next AddResource, so the reference is not
    // used across another insertion.
    drawn.ZOffset = 0.3f;
    w.AddResource(6, true, 1.5f);
    GlobalAspect g = w.Aspect();

    const PrefabCreateInfo a = FactoryHelper::GetPrefabInfo(g, 5);
    EXPECT_EQ(w.MarkOf(a.Prefab), 105);
    EXPECT_FLOAT_EQ(a.PrefabScale, 2.5f);
    EXPECT_FALSE(a.UseHybrid);
    EXPECT_FLOAT_EQ(a.ZOffset, 0.3f);
    EXPECT_FALSE(a.PrefabLoop);
    EXPECT_EQ(a.ResourceId, 5);
    EXPECT_FLOAT_EQ(a.Alpha, 0.4f);

    // A UseHybrid row gets the bare template but keeps its ResourceId, which the view request
    // needs to name what is drawn.
    const PrefabCreateInfo h = FactoryHelper::GetPrefabInfo(g, 6);
    EXPECT_EQ(h.Prefab, g.Empty());
    EXPECT_TRUE(h.UseHybrid);
    EXPECT_EQ(h.ResourceId, 6);

    // An unknown id also yields the bare template. What sets it apart from a view row is
    // ResourceId 0 with UseHybrid false; the other fields are neutral, with scale 1, alpha 1, no z
    // offset and looping on.
    const PrefabCreateInfo none = FactoryHelper::GetPrefabInfo(g, 99);
    EXPECT_EQ(none.Prefab, g.Empty());
    EXPECT_FALSE(none.UseHybrid);
    EXPECT_EQ(none.ResourceId, 0);
    EXPECT_TRUE(none.PrefabLoop);
    EXPECT_FLOAT_EQ(none.ZOffset, 0);
    EXPECT_FLOAT_EQ(none.PrefabScale, 1);
    EXPECT_FLOAT_EQ(none.Alpha, 1);
}

// One combination of row and switches with the expected outcome. The resource's own template is
// used only for a drawable row while NotBatcher is off. A view is requested when the row is known,
// IgnoreHybrid is off, and either NotBatcher or the row's UseHybrid is on.
struct ViewCase {
    int32_t ResourceId;  // 5 drawable, 6 UseHybrid, 99 unknown
    bool NotBatcher;
    bool IgnoreHybrid;
    int32_t Mark;        // template made from
    bool ViewRequest;
};

class ResourceEntityViews : public ::testing::TestWithParam<ViewCase> {};

// Runs each case through GetPrefabInfo and CreateResourceEntity together, since the choice of
// template is split between them: the first handles the row, the second also has to respect
// NotBatcher.
TEST_P(ResourceEntityViews, TheTemplateAndTheViewRequestFollowTheDrawingPath) {
    const ViewCase c = GetParam();
    FactoryWorld w;
    w.AddResource(5, false, 1, 0.7f);
    w.AddResource(6, true, 1, 0.7f);
    w.Data().NotBatcher = c.NotBatcher;
    GlobalAspect g = w.Aspect();
    const Entity caster = w.World.CreateEntity(TemplateMark{7});

    const Entity e = w.Build([&] {
        // The arguments after the entity type are the scale, the view's type, its TypeParamId,
        // IgnoreHybrid and the left flip; the checks on the link below show where each value
        // lands.
        return FactoryHelper::CreateResourceEntity(g, FactoryHelper::GetPrefabInfo(g, c.ResourceId), caster, w.Ecb,
                                                   EEntityType::Bullet, 1.25f, HybridType::Effect, 3, c.IgnoreHybrid,
                                                   true);
    });
    EXPECT_EQ(w.MarkOf(e), c.Mark);
    const auto& type = w.World.GetComponent<EntityType>(e);
    EXPECT_EQ(type.Value, EEntityType::Bullet);
    EXPECT_TRUE(w.World.HasBuffer<XChild>(e));
    // The child list exists from the start but stays disabled while it is empty; BindParent
    // enables it.
    EXPECT_FALSE(w.World.IsBufferEnabled<XChild>(e));
    std::vector<std::string> expected = {"-[XChild]", "EntityTransform", "EntityType", "TemplateMark"};
    if (c.ViewRequest) expected.push_back("HybridLinkTag");
    EXPECT_EQ(ComponentSet(w.World, e), test::Sorted(expected));
    // Without a view request there is no HybridLinkTag to read, so these checks run only for the
    // cases that expect one.
    if (c.ViewRequest) {
        const auto& link = w.World.GetComponent<HybridLinkTag>(e);
        EXPECT_EQ(link.ResourceId, c.ResourceId);
        EXPECT_EQ(link.HybridType, HybridType::Effect);
        EXPECT_EQ(link.TypeParamId, 3);
        EXPECT_FLOAT_EQ(link.Scale, 1.25f);
        EXPECT_TRUE(link.FlipLeft);
        // Taken from the resource row by way of GetPrefabInfo, whereas Scale is the caller's
        // argument.
        EXPECT_FLOAT_EQ(link.Alpha, 0.7f);
        EXPECT_FALSE(link.IsShadow);
        EXPECT_EQ(link.Caster, caster);
    }
}

// Resource 5 shows the switches at work: with NotBatcher on it drops from template 105 to 1 and
// asks for a view, and with IgnoreHybrid on as well it keeps template 1 but asks for none.
// Resource 99 never gets a view, even with NotBatcher on.
INSTANTIATE_TEST_SUITE_P(FactoryHelperTest, ResourceEntityViews,
                         ::testing::Values(ViewCase{5, false, false, 105, false}, ViewCase{5, false, true, 105, false},
                                           ViewCase{5, true, false, 1, true}, ViewCase{5, true, true, 1, false},
                                           ViewCase{6, false, false, 1, true}, ViewCase{6, false, true, 1, false},
                                           ViewCase{6, true, false, 1, true}, ViewCase{6, true, true, 1, false},
                                           ViewCase{99, false, false, 1, false}, ViewCase{99, true, false, 1, false}));

TEST(FactoryHelperTest, BindParentHangsTheChildUnderItsParentInTheSameBuffer) {
    FactoryWorld w;
    GlobalAspect g = w.Aspect();
    const Entity parent = w.World.CreateEntity(platform::ecs::EntityTransform{});
    w.World.AddBuffer<XChild>(parent);
    // Starts disabled so that the last check proves BindParent switched it on.
    w.World.SetBufferEnabled<XChild>(parent, false);
    const XLocal pose{{1, 2, -0.1f}, {0, 0, 0, 0}, 0.5f};
    const Entity child = w.Build([&] {
        // The child is instantiated and bound in one recording, so BindParent must accept an
        // entity that has not been played back yet.
        const Entity e = FactoryHelper::InstantiateEntity(g.Empty(), w.Ecb, EEntityType::Effect, 0);
        FactoryHelper::BindParent(e, parent, pose, w.Ecb);
        return e;
    });
    EXPECT_EQ(w.World.GetComponent<XParent>(child).Value, parent);
    const XLocal& local = w.World.GetComponent<XLocal>(child);
    EXPECT_EQ(local.Position, pose.Position);
    EXPECT_EQ(local.Rotation, pose.Rotation);
    EXPECT_FLOAT_EQ(local.Scale, 0.5f);
    auto list = w.World.GetBuffer<XChild>(parent);
    ASSERT_EQ(list.Length(), 1);
    // The list must hold the child as it exists after playback, not the handle used while
    // recording.
    EXPECT_EQ(list[0].Value, child);
    EXPECT_TRUE(w.World.IsBufferEnabled<XChild>(parent));
}

TEST(FactoryHelperTest, OnlyTheHeroSideIsFadedByTheEffectSetting) {
    FactoryWorld w;
    // SummonParent links a summoned creature to its summoner; FindSummonRoot follows it up to the
    // creature that decides whether the fade applies.
    auto creature = [&](app::ECreatureType type, Entity parent) {
        CreatureProperties p;
        p.Type = type;
        p.SummonParent = parent;
        return w.World.CreateEntity(p);
    };
    const Entity hero = creature(app::ECreatureType::Character, Entity::Null());
    const Entity servant = creature(app::ECreatureType::Servant, hero);
    const Entity monster = creature(app::ECreatureType::Small, Entity::Null());
    const Entity minion = creature(app::ECreatureType::Servant, monster);
    // Has no CreatureProperties, so it is its own root and is not faded.
    const Entity plain = w.World.CreateEntity(TemplateMark{1});

    struct Case {
        Entity Caster;
        float Source;
        float Alpha;
    };
    // A source alpha of zero or less, or above 1, counts as 1. The 0.5 setting is then applied
    // only if the summon root is a Character: the hero's 0.4 becomes 0.2 and its 1.5 becomes 0.5,
    // while the monster's servant keeps 0.4.
    for (const Case& c : {Case{hero, 0, 0.5f}, Case{hero, 1.5f, 0.5f}, Case{hero, 0.4f, 0.2f},
                          Case{servant, 0.4f, 0.2f}, Case{monster, 0.4f, 0.4f}, Case{minion, 0.4f, 0.4f},
                          Case{minion, -1, 1}, Case{plain, 0.4f, 0.4f}, Case{Entity::Null(), 2, 1}})
        EXPECT_FLOAT_EQ(FactoryHelper::GetEntityAlpha(0.5f, c.Caster, c.Source, w.World), c.Alpha);
    EXPECT_EQ(FactoryHelper::FindSummonRoot(minion, w.World), monster);
    EXPECT_EQ(FactoryHelper::FindSummonRoot(plain, w.World), plain);
}

TEST(FactoryHelperTest, RemoveAllEffectQueuesTheChildEffectsOnly) {
    FactoryWorld w;
    const Entity owner = w.World.CreateEntity(platform::ecs::EntityTransform{});
    const Entity bare = w.World.CreateEntity(platform::ecs::EntityTransform{});
    const Entity fx1 = w.World.CreateEntity(EffectProperties{1, 0, false, {}});
    const Entity other = w.World.CreateEntity(TemplateMark{3});
    const Entity fx2 = w.World.CreateEntity(EffectProperties{2, 0, false, {}});
    auto list = w.World.AddBuffer<XChild>(owner);
    list.Add({fx1});
    // A child without EffectProperties, which must be passed over.
    list.Add({other});
    list.Add({fx2});
    auto children = w.World.LookupBuffer<XChild>();
    auto effects = w.World.Lookup<EffectProperties>();
    auto writer = w.Ecb.AsParallelWriter();
    FactoryHelper::RemoveAllEffect(owner, w.Global, children, effects, writer, 4);
    // An owner without an XChild buffer is accepted and queues nothing.
    FactoryHelper::RemoveAllEffect(bare, w.Global, children, effects, writer, 5);
    w.Ecb.Playback();
    auto queue = w.World.GetBuffer<EntityDestroyBuffer>(w.Global);
    ASSERT_EQ(queue.Length(), 2);
    // The child list is walked from the end, so the later effect is queued first. The effects are
    // only put in the global destroy queue here.
    EXPECT_EQ(queue[0].Value, fx2);
    EXPECT_EQ(queue[1].Value, fx1);
}

// The uid is the old state minus 1, with 0 kept at 0 instead of wrapping round. So 77 gives 76,
// and both 0 and 1 give 0.
TEST(FactoryHelperTest, RandomUidIsTheStateBeforeTheStepLessOne) {
    for (uint32_t s : {0u, 1u, 77u, 0xFFFFFFFFu}) {
        app::RandomSeed r{s, 0};
        // Copied before the call, because GetRandomUid advances r by one step.
        app::RandomSeed stepped = r;
        stepped.Step();
        EXPECT_EQ(FactoryHelper::GetRandomUid(r), s == 0 ? 0u : s - 1);
        EXPECT_EQ(r.Value, stepped.Value);
    }
}

TEST(FactoryHelperTest, MapChunksUseTheirTemplateOrAskForAView) {
    for (bool notBatcher : {false, true}) {
        FactoryWorld w;
        w.Data().NotBatcher = notBatcher;
        GlobalAspect g = w.Aspect();
        const MapResource chunk{8, 3, app::EMapChunkSide::Up, w.MakeTemplate(50), 1};
        const Entity e = w.Build([&] { return FactoryHelper::CreateMapEntity(g, chunk, w.Ecb); });
        // With NotBatcher on, the chunk's own template 50 gives way to the bare one and
        // HybridLinkMapTag asks for the view.
        EXPECT_EQ(w.MarkOf(e), notBatcher ? 1 : 50);
        EXPECT_FALSE(w.World.HasBuffer<XChild>(e));
        EXPECT_FALSE(w.World.HasComponent<EntityType>(e));
        // Asserted rather than expected, since the reads below need the tag to exist.
        ASSERT_EQ(w.World.HasComponent<HybridLinkMapTag>(e), notBatcher);
        if (notBatcher) {
            EXPECT_EQ(w.World.GetComponent<HybridLinkMapTag>(e).MapId, 8);
            EXPECT_EQ(w.World.GetComponent<HybridLinkMapTag>(e).MissionId, 3);
        }
    }
}

}  // namespace
