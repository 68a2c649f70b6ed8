/*
 * Checks the small things the factory builds around creatures: drop items, damage numbers,
 * progress bars and shadows. Each test fills a create request, calls the factory, plays the
 * command buffer back and looks up the result by query, through its owner or in the owner's child
 * list. Drop items also use the shared random state, so the order and number of draws are part of
 * what is checked. Glyphs, shadows and their view tags are checked with NotBatcher off and on, as
 * that switch swaps a template for a view request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Animation/DamageNumberProperties.h"
#include "battle/Common/EntityType.h"
#include "battle/Common/MaterialColor.h"
#include "battle/Common/MaterialFillRate.h"
#include "battle/Common/MaterialTile.h"
#include "battle/Common/XChild.h"
#include "battle/Common/XLocal.h"
#include "battle/Common/XParent.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/DropItem/DropItemBornTag.h"
#include "battle/DropItem/DropItemIdleTag.h"
#include "battle/DropItem/DropItemProperties.h"
#include "battle/Hybrid/HybridLinkDamageNumberTag.h"
#include "battle/Hybrid/HybridLinkTag.h"
#include "battle/Monster/ProgressBarComponent.h"
#include "battle/Monster/ShadowParentComponent.h"
#include "battle/Player/PlayerMapItemInfo.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/rules/ComponentSet.h"
#include "tests/battle/rules/CreatureWorld.h"

using namespace battle;
using battle::test::ComponentSet;
using battle::test::CreatureWorld;
using battle::test::FactoryWorld;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;
using platform::engine::float4;

namespace {

// A creature world with two drop item rows, 7 and 8, that differ only in InMapLevel, and a Hero
// whose PlayerMapItemInfo buffer starts empty. Both rows use resource 60.
struct DropWorld : CreatureWorld {
    Entity Hero;
    DropWorld() {
        Hero = W.CreateEntity(PlayerProperties{});
        W.AddBuffer<PlayerMapItemInfo>(Hero);
        DropItemConfig row;
        row.Id = 7;
        row.ResourceId = 60;
        row.Scale = 2;
        DropItemConfig map = row;
        map.Id = 8;
        // This is what makes the factory record item 8 on the hero; row 7 leaves the field at its
        // default and is not recorded.
        map.InMapLevel = 1;
        PublishRows();
        CacheProperties& p = W.GetComponent<CacheProperties>(Cache);
        p.DropItemConfig = std::make_shared<const CacheDropItemConfig>(CacheDropItemConfig{{row, map}});
        AddResource(60, 0.5f, 0.4f);
    }
    // CreateDropItem does not hand back the entity, so the callback returns null and callers use
    // Found instead.
    Entity Drop(const DropItemCreateBuffer& r) {
        return Build([&] {
            GlobalAspect g = G();
            FactoryHelper::CreateDropItem(g, C(), r, Ecb, Hero, W.Lookup<PlayerProperties>());
            // The item is the one entity with DropItemProperties after playback.
            return Entity::Null();
        });
    }
    // Returns null if no item exists, and the last one visited if there are several, so use it
    // after a single drop.
    Entity Found() {
        Entity found;
        W.Query<const DropItemProperties>().ForEach([&](Entity e, const DropItemProperties&) { found = e; });
        return found;
    }
};

TEST(FactoryMarkersTest, ADropItemScattersWithTheDrawsAfterItsSeed) {
    DropWorld w;
    w.W.GetComponent<GlobalData>(w.Global).Time = 12;
    // A copy of the shared state, advanced by hand to replay the draws the factory is expected to
    // make.
    app::RandomSeed expected = w.Random();
    // The item's own seed is drawn first and the scatter second; swapping them would change both
    // the seed and the position.
    const uint32_t seed = expected.CreateRandomSeed();
    // The declarators are evaluated from left to right, so u1, u2 and u3 belong to x, y and z in
    // that order.
    const float u1 = expected.NextFloat(), u2 = expected.NextFloat(), u3 = expected.NextFloat();
    DropItemCreateBuffer r;
    r.DropItemId = 7;
    r.FromCreatureType = app::ECreatureType::Elite;
    r.Pos = {1, 2, 0};
    r.RandomRange = 0.5f;
    r.DynamicParam1 = 30;
    w.Drop(r);
    const Entity e = w.Found();
    ASSERT_FALSE(e.IsNull());
    // Resource 60 has the template marked 100 + 60.
    EXPECT_EQ(w.MarkOf(e), 160);
    // All three state tags are present from the start and only the born tag is enabled, so a
    // change of state can be a matter of switching tags on and off.
    EXPECT_EQ(ComponentSet(w.W, e),
              test::Sorted({"-[XChild]", "EntityType", "TemplateMark", "EntityTransform", "RandomSeed",
                            "DropItemProperties", "DropItemBornTag", "-DropItemIdleTag", "-DropItemFlyTag"}));
    EXPECT_EQ(w.W.GetComponent<app::RandomSeed>(e).Value, seed);
    const auto& t = w.W.GetComponent<EntityTransform>(e);
    // Each axis moves by u * 2 * range - range. With range 0.5, a draw of 0.75 gives 0.25 and puts
    // x at 1.25; a draw of 0 gives -0.5. The expression is written out in full so that rounding
    // matches the factory's.
    EXPECT_EQ(t.Position, (float3{1 + (u1 * 2 * 0.5f - 0.5f), 2 + (u2 * 2 * 0.5f - 0.5f), u3 * 2 * 0.5f - 0.5f}));
    EXPECT_NEAR(t.Position.x, 1, 0.5f);
    // The resource's 0.5 times the row's scale of 2.
    EXPECT_FLOAT_EQ(t.Scale, 1);
    // Equal end states prove that exactly these four draws were made.
    EXPECT_EQ(w.Random().Value, expected.Value);
    const auto& p = w.W.GetComponent<DropItemProperties>(e);
    EXPECT_EQ(p.Id, 7);
    EXPECT_EQ(p.FromCreatureType, app::ECreatureType::Elite);
    EXPECT_EQ(p.DynamicParam1, 30);
    // The idle tag is filled in at creation although it is still disabled, so its CreateTime is
    // the time of the drop, 12.
    EXPECT_EQ(w.W.GetComponent<DropItemIdleTag>(e).Id, 7);
    EXPECT_FLOAT_EQ(w.W.GetComponent<DropItemIdleTag>(e).CreateTime, 12);
    EXPECT_EQ(w.W.GetBuffer<PlayerMapItemInfo>(w.Hero).Length(), 0);
    EXPECT_EQ(w.W.GetBuffer<SetEntityAlphaBuffer>(w.Global).Length(), 0);  // drop items get no alpha request
}

TEST(FactoryMarkersTest, AMapItemIsRecordedOnTheHeroAndAMissingRowIsLogged) {
    DropWorld w;
    DropItemCreateBuffer r;
    r.DropItemId = 8;
    r.Pos = {4, 5, 0};
    const app::RandomSeed before = w.Random();
    w.Drop(r);
    auto items = w.W.GetBuffer<PlayerMapItemInfo>(w.Hero);
    ASSERT_EQ(items.Length(), 1);
    EXPECT_EQ(items[0].Value.DropItemId, 8);
    // The recorded position is the requested one, as this request sets no RandomRange.
    EXPECT_EQ(items[0].Value.Pos, (float3{4, 5, 0}));
    app::RandomSeed once = before;
    // Creating the item's seed still advances the shared state once.
    once.CreateRandomSeed();
    EXPECT_EQ(w.Random().Value, once.Value);  // no scatter, no draws

    platform::engine::LogCapture log;
    r.DropItemId = 99;
    GlobalAspect g = w.G();
    // Called directly instead of through Drop, so that Ecb can be inspected before a playback: a
    // missing row must record nothing at all.
    FactoryHelper::CreateDropItem(g, w.C(), r, w.Ecb, w.Hero, w.W.Lookup<PlayerProperties>());
    EXPECT_TRUE(w.Ecb.IsEmpty());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "CreateDropItem Error, 找不到配置, DropItem:99"));
}

// A damage number request with the glyph indices it should produce and the length reported for it.
// The two are listed separately because they differ for a miss.
struct GlyphCase {
    int32_t Number;
    int32_t Prefix;
    bool Miss;
    std::vector<int32_t> Glyphs;
    int32_t Length;
};

class DamageNumberGlyphs : public ::testing::TestWithParam<GlyphCase> {};

// Compares the glyphs written to the array with those expected, then checks DamageNumberLength on
// the same request.
TEST_P(DamageNumberGlyphs, DigitsStandMostSignificantFirst) {
    const GlyphCase k = GetParam();
    DamageNumberCreateBuffer r;
    r.Number = k.Number;
    r.PrefixMark = k.Prefix;
    r.IsMiss = k.Miss;
    // The longest case for an int32 is ten digits plus one prefix glyph, so 12 slots are enough.
    int32_t glyphs[12];
    const int32_t n = FactoryHelper::DamageNumberGlyphs(r, glyphs);
    EXPECT_EQ(std::vector<int32_t>(glyphs, glyphs + n), k.Glyphs);
    EXPECT_EQ(FactoryHelper::DamageNumberLength(r), k.Length);
}

// Prefix 0 adds no glyph, and the number 0 still has one digit. A miss writes the same four glyphs
// whatever the number and prefix, while the length goes on counting prefix and digits: 35 with
// prefix 2 gives 3. The value 2147483647 is the largest int32 and covers the full ten digits.
INSTANTIATE_TEST_SUITE_P(FactoryMarkersTest, DamageNumberGlyphs,
                         ::testing::Values(GlyphCase{120, 1, false, {10, 1, 2, 0}, 4},
                                           GlyphCase{7, 0, false, {7}, 1}, GlyphCase{0, 0, false, {0}, 1},
                                           GlyphCase{2147483647, 0, false, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}, 10},
                                           GlyphCase{0, 0, true, {16, 17, 18, 18}, 1},
                                           GlyphCase{35, 2, true, {16, 17, 18, 18}, 3}));

TEST(FactoryMarkersTest, ADamageNumberHasARootAndPlacedGlyphs) {
    for (bool notBatcher : {false, true}) {
        FactoryWorld w;
        w.Data().NotBatcher = notBatcher;
        DamageNumberCreateBuffer r;
        r.Number = 120;
        r.PrefixMark = 1;
        r.Position = {1, 1, 0};
        r.MoveTime = 0.6f;
        r.MoveSpeed = 2;
        r.ToScale = 0.3f;
        r.Color = {1, 0, 0, 1};
        GlobalAspect g = w.Aspect();
        FactoryHelper::CreateDamageNumber(g, r, w.Ecb);
        w.Ecb.Playback();
        Entity root;
        w.World.Query<const DamageNumberProperties>().ForEach([&](Entity e, const DamageNumberProperties&) { root = e; });
        ASSERT_FALSE(root.IsNull());
        EXPECT_EQ(w.MarkOf(root), 1);
        const auto& rt = w.World.GetComponent<EntityTransform>(root);
        // The root stands 0.5 above the requested position.
        EXPECT_EQ(rt.Position, (float3{1, 1.5f, 0}));
        EXPECT_FLOAT_EQ(rt.Scale, 1.12f);
        const auto& p = w.World.GetComponent<DamageNumberProperties>(root);
        EXPECT_FLOAT_EQ(p.OriginScale, 1.12f);
        EXPECT_FLOAT_EQ(p.MaxMoveTime, 0.6f);
        EXPECT_FLOAT_EQ(p.MoveSpeed, 2);
        // ToScale is added to the original scale, so the stored target is 0.3 + 1.12 = 1.42.
        EXPECT_FLOAT_EQ(p.ToScale, 0.3f + 1.12f);
        std::vector<std::pair<float, float>> glyphs;  // x, tile
        // Glyphs are linked to the root by the platform's Parent component, not by the XParent and
        // XChild pair used for shadows.
        w.World.Query<const platform::ecs::Parent, const MaterialTile>().ForEach(
            [&](Entity e, const platform::ecs::Parent& parent, const MaterialTile& tile) {
                EXPECT_EQ(parent.Value, root);
                // Only the glyphs depend on NotBatcher: they come from template 2, or from the
                // bare one with a view tag. The root is made from the bare template in both modes.
                EXPECT_EQ(w.MarkOf(e), notBatcher ? 1 : 2);
                EXPECT_EQ(w.World.HasComponent<HybridLinkDamageNumberTag>(e), notBatcher);
                EXPECT_EQ(w.World.GetComponent<MaterialColor>(e).Value, (float4{1, 0, 0, 1}));
                EXPECT_EQ(w.World.GetComponent<EntityType>(e).Value, EEntityType::DamageNumber);
                EXPECT_FLOAT_EQ(w.World.GetComponent<EntityTransform>(e).Scale, 0.25f);
                glyphs.push_back({w.World.GetComponent<EntityTransform>(e).Position.x, tile.Value});
            });
        // Sorting by x puts the glyphs in reading order, so the test does not depend on the order
        // in which the query visits them.
        std::sort(glyphs.begin(), glyphs.end());
        // Stops here on a wrong count, because the loop below indexes four entries.
        ASSERT_EQ(glyphs.size(), 4u);
        const float tiles[] = {10, 1, 2, 0};
        for (size_t k = 0; k < 4; ++k) {
            // The row starts at -4 * 0.4 and steps by 0.8, all times the glyph scale 0.25. Four
            // glyphs therefore stand at -0.4, -0.2, 0 and 0.2.
            EXPECT_FLOAT_EQ(glyphs[k].first, (-4 * 0.4f + static_cast<float>(k) * 0.8f) * 0.25f);
            EXPECT_FLOAT_EQ(glyphs[k].second, tiles[k]);
        }
    }
}

TEST(FactoryMarkersTest, BarsAndShadowsNeedALivingOwner) {
    FactoryWorld w;
    const Entity owner = w.World.CreateEntity(EntityTransform{}, ProgressBarComponent{}, InDeadTag{});
    w.World.SetComponentEnabled<ProgressBarComponent>(owner, false);
    // The tag stays on the owner but disabled, so the factory has to look at its enabled state;
    // its mere presence does not mean death.
    w.World.SetComponentEnabled<InDeadTag>(owner, false);
    w.World.AddBuffer<XChild>(owner);
    // Here the tag is left enabled, which makes this owner dead.
    const Entity dead = w.World.CreateEntity(EntityTransform{}, InDeadTag{});
    const Entity gone = Entity::Null();
    GlobalAspect g = w.Aspect();
    auto transforms = w.World.Lookup<EntityTransform>();
    auto deadTags = w.World.Lookup<InDeadTag>();
    for (Entity parent : {dead, gone}) {
        FactoryHelper::CreateProgressBar(g.ProgressBarPrefab(), ProgressBarCreateBuffer{{}, 1, parent}, w.Ecb,
                                         transforms, deadTags);
        FactoryHelper::CreateShadow(g, ShadowCreateBuffer{parent, 1, 1, 1}, w.Ecb, transforms, deadTags);
    }
    // Checked before any playback: for a dead or null owner neither call may record a command.
    EXPECT_TRUE(w.Ecb.IsEmpty());

    FactoryHelper::CreateProgressBar(g.ProgressBarPrefab(), ProgressBarCreateBuffer{{1, 2, 0}, 0.8f, owner}, w.Ecb,
                                     transforms, deadTags);
    w.Ecb.Playback();
    // Creating the bar enables the owner's ProgressBarComponent, switched off above, and stores
    // the new bar in it. The next line relies on that to find the bar.
    ASSERT_TRUE(w.World.IsComponentEnabled<ProgressBarComponent>(owner));
    const Entity bar = w.World.GetComponent<ProgressBarComponent>(owner).Value;
    EXPECT_EQ(w.MarkOf(bar), 4);
    EXPECT_EQ(w.World.GetComponent<EntityType>(bar).Value, EEntityType::ProgressBar);
    // The bar sits 0.6 above the requested y.
    EXPECT_FLOAT_EQ(w.World.GetComponent<EntityTransform>(bar).Position.y, 2 + 0.6f);
    // The material takes the fill shifted down by a half, so 0.8 is stored as 0.3.
    EXPECT_FLOAT_EQ(w.World.GetComponent<MaterialFillRate>(bar).Value, 0.8f - 0.5f);
}

TEST(FactoryMarkersTest, AShadowHangsUnrotatedUnderItsOwner) {
    for (bool notBatcher : {false, true}) {
        FactoryWorld w;
        w.Data().NotBatcher = notBatcher;
        // A monster of the Left side, turned a quarter turn.
        const Entity owner = w.World.CreateEntity(
            EntityTransform{{0, 0, 0}, app::MathHelper::GetRotationFromSide(app::ESide::Left), 2});
        w.World.AddBuffer<XChild>(owner);
        GlobalAspect g = w.Aspect();
        FactoryHelper::CreateShadow(g, ShadowCreateBuffer{owner, 0.3f, 0.2f, 2}, w.Ecb,
                                    w.World.Lookup<EntityTransform>(), w.World.Lookup<InDeadTag>());
        w.Ecb.Playback();
        auto children = w.World.GetBuffer<XChild>(owner);
        ASSERT_EQ(children.Length(), 1);
        const Entity shadow = children[0].Value;
        EXPECT_EQ(w.MarkOf(shadow), notBatcher ? 1 : 3);
        EXPECT_EQ(w.World.GetComponent<EntityType>(shadow).Value, EEntityType::Shadow);
        EXPECT_EQ(w.World.GetComponent<XParent>(shadow).Value, owner);
        const XLocal& local = w.World.GetComponent<XLocal>(shadow);
        // The offsets are the request's 0.2 and 0.3 doubled, with y pointing down: 0.4 and -0.6.
        EXPECT_EQ(local.Position, (float3{0.4f, -0.6f, 0}));
        // The owner's turn is not copied into the local pose.
        EXPECT_EQ(local.Rotation, (platform::engine::quaternion{0, 0, 0, 0}));
        EXPECT_FLOAT_EQ(local.Scale, 1);
        const auto& sp = w.World.GetComponent<ShadowParentComponent>(shadow);
        EXPECT_EQ(sp.Parent, owner);
        EXPECT_FALSE(sp.TurnLeft);
        // Holds the same x offset as XLocal, kept next to the parent and the turn flag.
        EXPECT_FLOAT_EQ(sp.OffsetX, 0.4f);
        ASSERT_EQ(w.World.HasComponent<HybridLinkTag>(shadow), notBatcher);
        if (notBatcher) {
            const auto& link = w.World.GetComponent<HybridLinkTag>(shadow);
            EXPECT_TRUE(link.IsShadow);
            // A shadow has no resource row, so IsShadow is what tells the view what to draw.
            EXPECT_EQ(link.ResourceId, 0);
            EXPECT_FLOAT_EQ(link.Scale, 1);
            EXPECT_FLOAT_EQ(link.Alpha, 0);
        }
    }
}

}  // namespace
