#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "battle/Common/EntityType.h"
#include "battle/Common/XChild.h"
#include "battle/Common/XLocal.h"
#include "battle/Common/XParent.h"
#include "battle/Common/ZPositionSystem.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootedBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;
using platform::engine::quaternion;

namespace {

struct DepthCase {
    EEntityType Type;
    float ZOffset;
    float3 Pos;
    float Z;
};

TEST(ZPositionTest, DepthFollowsClassAndPosition) {
    const DepthCase cases[] = {
        {EEntityType::Creature, 0, {0, 49.9f, 7}, 0.0499f},
        {EEntityType::Creature, 0, {0, 50, 0}, 0},
        {EEntityType::Creature, 0, {0, -10, 0}, -0.01f},
        {EEntityType::Creature, 0, {10, 0, 0}, 0.005f},
        {EEntityType::Creature, 0, {-60, 0, 0}, -0.005f},  // fmod keeps the dividend's sign
        {EEntityType::UnderCreature, 0, {0, 0, 0}, 0.1f},
        {EEntityType::Effect, 0, {0, 0, 0}, -0.1f},
        {EEntityType::DropItem, 0, {0, 0, 0}, 0.05f},
        {EEntityType::DamageNumber, 0, {0, 0, 0}, -0.15f},
        {EEntityType::Bullet, 0, {0, 0, 0}, -0.1f},
        {EEntityType::ProgressBar, 0, {0, 0, 0}, -0.05f},
        {EEntityType::Effect, 0.3f, {0, 0, 0}, 0.15f},
        {EEntityType::DropItem, 0.3f, {0, 10, 0}, 0.16f},
        {EEntityType::Shadow, 0.3f, {12, 34, 5}, 0.05f},
        {EEntityType::Shadow, 0, {-3, 49, 5}, 0.05f},
    };
    for (const DepthCase& c : cases) {
        const float3 p = ZPositionSystem::GetPosZ({c.Type, c.ZOffset}, c.Pos);
        EXPECT_EQ(p.x, c.Pos.x);
        EXPECT_EQ(p.y, c.Pos.y);
        EXPECT_FLOAT_EQ(p.z, c.Z) << static_cast<int>(c.Type) << " " << c.Pos.x << "," << c.Pos.y;
    }
    // Single precision, the y term plus base first, then the x term.
    // Worked out by hand in float: (2/1000 + -0.1) + 26/2000 rounds to -0x1.5c28f8p-4, while the
    // other two orders of the sum round to -0x1.5c28f6p-4.
    EXPECT_EQ(ZPositionSystem::GetPosZ({EEntityType::Effect, 0}, {26, 2, 0}).z, -0x1.5c28f8p-4f);
    EXPECT_EQ(ZPositionSystem::GetPosZ({EEntityType::Effect, 0}, {3, 7, 0}).z, -0x1.76c8b4p-4f);
#ifdef NDEBUG
    EXPECT_EQ(ZPositionSystem::GetPosZ({static_cast<EEntityType>(9), 0}, {0, 0, 0}).z, 0);
#endif
}

// The depth's band remainder is the library's fmod bit for bit: signs of zero, exact multiples of
// the band, the edge where floats stop having fractions, huge values, infinities and NaN, and a
// sweep over every float bit pattern in steps of a prime.
TEST(ZPositionTest, TheBandRemainderIsTheLibrarysFmodBitForBit) {
    auto bitsOf = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    auto check = [&](float v) {
        const float got = depth_detail::BandRemainder(v), want = std::fmod(v, 50.0f);
        if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << v;
        else EXPECT_EQ(bitsOf(got), bitsOf(want)) << std::hexfloat << v;
    };
    const float two24 = 0x1p24f;
    const float edges[] = {0.0f, 49.999996f, 50.0f, 100.0f, 150.0f, 1e-40f, 0.1f, 12345.678f, 8388607.5f,
                           two24 - 50.0f, two24 - 1.0f, two24, two24 + 2.0f, 1e30f, 3.4e38f,
                           std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (const float e : edges)
        for (const float v : {e, -e, std::nextafter(e, 0.0f), std::nextafter(e, 1e38f), -std::nextafter(e, 1e38f)}) check(v);
    for (uint64_t i = 0; i < (uint64_t{1} << 32); i += 1009) {
        const uint32_t b = static_cast<uint32_t>(i);
        float v;
        std::memcpy(&v, &b, sizeof v);
        check(v);
    }
}

struct LinkBattle : test::BootedBattle {
    LinkBattle() { Boot(); }
    Entity Thing(EEntityType type, float3 pos, float scale = 1, quaternion rot = quaternion::identity()) {
        const Entity e = World().CreateEntity();
        World().AddComponent(e, EntityType{type, 0});
        World().AddComponent(e, EntityTransform{pos, rot, scale});
        World().AddBuffer<XChild>(e);
        World().SetBufferEnabled<XChild>(e, false);
        return e;
    }
    void Bind(Entity child, Entity parent, XLocal local) {
        World().AddComponent(child, XParent{parent});
        World().AddComponent(child, local);
        World().GetBuffer<XChild>(parent).Add({child});
        World().SetBufferEnabled<XChild>(parent, true);
    }
    EntityTransform& T(Entity e) { return World().GetComponent<EntityTransform>(e); }
    void Destroy(Entity e) { World().DestroyEntity(e); }
};

TEST(ParentLinkTest, ChildrenFollowUnrotatedAndAGrandchildLagsAFrame) {
    platform::engine::LogCapture log;
    LinkBattle b;
    const quaternion quarter{0, 0, 0.70710677f, 0.70710677f};
    const Entity parent = b.Thing(EEntityType::Creature, {10, 20, 0}, 2, quarter);
    const Entity child = b.Thing(EEntityType::Effect, {0, 0, 0});
    const Entity grandchild = b.Thing(EEntityType::Shadow, {0, 0, 0});
    b.Bind(child, parent, {{1, 0, -0.5f}, quarter, 1.5f});
    b.Bind(grandchild, child, {{0, -1, 0.25f}, quaternion::identity(), 1});
    b.Frames(1);

    const EntityTransform c = b.T(child);
    EXPECT_EQ(c.Position.x, 11);  // the offset is not turned by the parent
    EXPECT_EQ(c.Position.y, 20);
    EXPECT_EQ(c.Position.z, ZPositionSystem::GetPosZ({EEntityType::Effect, 0}, {11, 20, 0}).z + -0.5f);
    EXPECT_EQ(c.Scale, 3);
    EXPECT_EQ(c.Rotation, quarter * quarter);
    EXPECT_FLOAT_EQ(b.T(parent).Position.z, ZPositionSystem::GetPosZ({EEntityType::Creature, 0}, {10, 20, 0}).z);
    // Read before this frame's commands: the child was still at the origin.
    EXPECT_EQ(b.T(grandchild).Position.x, 0);
    EXPECT_EQ(b.T(grandchild).Position.y, -1);
    // A shadow lies just behind its owner: the child's z before this frame's poses (0), + 0.25.
    EXPECT_FLOAT_EQ(b.T(grandchild).Position.z, ZPositionSystem::ShadowZ(0) + 0.25f);

    b.T(parent).Position = {30, 40, 0};
    b.Global().SetInPause(true);  // nothing here stops while paused
    b.Frames(1);
    EXPECT_EQ(b.T(child).Position.x, 31);
    EXPECT_EQ(b.T(grandchild).Position.x, 11);
    EXPECT_EQ(b.T(grandchild).Position.y, 19);
    b.Frames(1);
    EXPECT_EQ(b.T(grandchild).Position.x, 31);
}

TEST(ParentLinkTest, ADestroyedParentsChildGoesTheNextFrameAndItsOwnChildrenAFrameLater) {
    platform::engine::LogCapture log;
    LinkBattle b;
    const Entity parent = b.Thing(EEntityType::Creature, {1, 1, 0});
    const Entity child = b.Thing(EEntityType::Effect, {0, 0, 0});
    const Entity grandchild = b.Thing(EEntityType::Effect, {0, 0, 0});
    b.Bind(child, parent, {{0, 1, 0}, quaternion::identity(), 1});
    b.Bind(grandchild, child, {{0, 1, 0}, quaternion::identity(), 1});
    b.Frames(1);
    b.Destroy(parent);  // between frames, as the end-of-frame destruction would

    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(child));  // unlinked, queued and destroyed at the frame's end
    EXPECT_TRUE(b.World().HasComponent<XParent>(grandchild));
    b.Frames(1);  // its own children follow one frame later
    EXPECT_FALSE(b.World().Exists(grandchild));
}

TEST(ParentLinkTest, AChildLeftBeforeItsDestroyIsUnlinkedWithItsPoseKept) {
    platform::engine::LogCapture log;
    LinkBattle b;
    const Entity parent = b.Thing(EEntityType::Creature, {1, 1, 0});
    const Entity child = b.Thing(EEntityType::Effect, {5, 5, 0});
    b.Bind(child, parent, {{0, 1, 0}, quaternion::identity(), 1});
    b.Destroy(parent);
    // Run the transform group alone: the child is unlinked and its destroy request queued.
    b.W.Runner.Steps().Transform->Update();
    EXPECT_FALSE(b.World().HasComponent<XParent>(child));
    EXPECT_FALSE(b.World().HasComponent<XLocal>(child));
    auto queue = b.Global().EntityDestroyBuffer;
    ASSERT_EQ(queue.Length(), 1);
    EXPECT_EQ(queue[0].Value, child);
    EXPECT_EQ(b.T(child).Position.x, 5);  // no new pose, but now a root: its depth is recomputed
}

// A grandchild stored before its own parent, beside an attachment whose parent has no transform:
// on one thread (where poses are written as they are made until a grandchild turns up) and with
// workers, the grandchild follows its parent's pose of before the update, and the stray
// attachment is queued for destruction once.
TEST(ParentLinkTest, AGrandchildStoredFirstFollowsItsParentsEarlierPoseAndAStrayIsQueuedOnce) {
    for (const uint32_t workers : {0u, 3u}) {
        platform::engine::LogCapture log;
        LinkBattle b;
        b.World().SetWorkerCount(workers);
        const Entity parent = b.Thing(EEntityType::Creature, {10, 20, 0}, 2);
        const Entity grandchild = b.Thing(EEntityType::Effect, {0, 0, 0});
        const Entity child = b.Thing(EEntityType::Effect, {3, 4, 0});
        const Entity stray = b.Thing(EEntityType::Effect, {7, 7, 0});
        const Entity bare = b.World().CreateEntity();
        b.World().AddBuffer<XChild>(bare);
        b.Bind(grandchild, child, {{0, -1, 0.25f}, quaternion::identity(), 1});
        b.Bind(child, parent, {{1, 0, 0}, quaternion::identity(), 1.5f});
        b.Bind(stray, bare, {});
        b.W.Runner.Steps().Transform->Update();
        EXPECT_EQ(b.T(child).Position.x, 11) << workers;
        EXPECT_EQ(b.T(child).Position.y, 20) << workers;
        EXPECT_EQ(b.T(child).Scale, 3) << workers;
        // From the child where it stood before the update: (3, 4), scale 1.
        const EntityTransform g = b.T(grandchild);
        EXPECT_EQ(g.Position.x, 3) << workers;
        EXPECT_EQ(g.Position.y, 3) << workers;
        EXPECT_EQ(g.Position.z, ZPositionSystem::GetPosZ({EEntityType::Effect, 0}, {3, 3, 0}).z + 0.25f) << workers;
        EXPECT_EQ(g.Scale, 1) << workers;
        EXPECT_FALSE(b.World().HasComponent<XParent>(stray)) << workers;
        EXPECT_EQ(b.T(stray).Position.x, 7) << workers;
        auto queue = b.Global().EntityDestroyBuffer;
        ASSERT_EQ(queue.Length(), 1) << workers;
        EXPECT_EQ(queue[0].Value, stray) << workers;
    }
}

TEST(ParentLinkTest, EnginePartedEntitiesGetNoDepthHere) {
    platform::engine::LogCapture log;
    LinkBattle b;
    const Entity root = b.Thing(EEntityType::Creature, {1, 1, 0});
    const Entity engineChild = b.Thing(EEntityType::Creature, {0, 10, 0.75f});
    b.World().AddComponent(engineChild, platform::ecs::Parent{root});
    b.Frames(1);
    EXPECT_EQ(b.T(engineChild).Position.z, 0.75f);
}

TEST(ParentLinkTest, AShadowLiesJustBehindItsOwnerWhereverTheOwnerStands) {
    platform::engine::LogCapture log;
    LinkBattle b;
    // Owners deep in their band (z above 0.05, where a fixed shadow depth would cover them), near
    // the front of it, and one with a depth offset of its own.
    const struct {
        float3 Pos;
        float ZOffset;
    } owners[] = {{{49, 49, 0}, 0}, {{20, 45, 0}, 0}, {{-49, -49, 0}, 0}, {{3, 7, 0}, 0.3f}};
    std::vector<std::pair<Entity, Entity>> pairs;
    for (const auto& o : owners) {
        const Entity owner = b.Thing(EEntityType::Creature, o.Pos);
        b.World().GetComponent<EntityType>(owner).ZOffset = o.ZOffset;
        const Entity shadow = b.Thing(EEntityType::Shadow, {0, 0, 0});
        b.Bind(shadow, owner, {{0.2f, -0.4f, 0}, quaternion{0, 0, 0, 0}, 1});
        pairs.push_back({owner, shadow});
    }
    for (int frame = 0; frame < 2; ++frame) {
        b.Frames(1);
        for (const auto& [owner, shadow] : pairs) {
            const float ownerZ = b.T(owner).Position.z, shadowZ = b.T(shadow).Position.z;
            EXPECT_EQ(shadowZ, ZPositionSystem::ShadowZ(ownerZ)) << b.T(owner).Position.y;
            EXPECT_GT(shadowZ, ownerZ);  // higher z is further back: the owner covers its shadow
            EXPECT_LT(shadowZ - ownerZ, 0.001f);
        }
        // The owner moves across a band edge between frames: the shadow follows at once.
        b.T(pairs[0].first).Position.y = 50.5f;
    }
    EXPECT_GT(b.T(pairs[0].second).Position.z, 0.0f);
    EXPECT_LT(b.T(pairs[0].second).Position.z, 0.05f);
}

TEST(ParentLinkTest, ChildListsLoseDeadEntriesAndAnEmptiedListIsDisabled) {
    platform::engine::LogCapture log;
    LinkBattle b;
    const Entity parent = b.Thing(EEntityType::Creature, {0, 0, 0});
    const Entity a = b.Thing(EEntityType::Effect, {0, 0, 0});
    const Entity c = b.Thing(EEntityType::Effect, {0, 0, 0});
    b.Bind(a, parent, {});
    b.Bind(c, parent, {});
    b.World().GetBuffer<XChild>(parent).Add({a});  // listed twice
    b.Frames(1);
    EXPECT_EQ(b.World().GetBuffer<XChild>(parent).Length(), 3);

    b.Destroy(a);
    b.Global().SetInPause(true);
    b.Frames(1);
    auto list = b.World().GetBuffer<XChild>(parent);
    ASSERT_EQ(list.Length(), 1);
    EXPECT_EQ(list[0].Value, c);
    EXPECT_TRUE(b.World().IsBufferEnabled<XChild>(parent));

    b.Destroy(c);
    b.Frames(1);
    EXPECT_EQ(b.World().GetBuffer<XChild>(parent).Length(), 0);
    EXPECT_FALSE(b.World().IsBufferEnabled<XChild>(parent));
}

// Many lists, long and short, between lists that are off, with dead entries at their ends, in their
// middles and making up whole lists: on one thread (where the walk reads ahead of itself) and with
// workers, every list keeps its live entries in their order, and only the emptied ones are off.
TEST(ParentLinkTest, ManyListsLoseTheirDeadEntriesInOrderOnOneThreadAndOnMany) {
    for (const uint32_t workers : {0u, 3u}) {
        platform::engine::LogCapture log;
        LinkBattle b;
        b.World().SetWorkerCount(workers);
        std::vector<Entity> parents;
        std::vector<std::vector<Entity>> kept;
        std::vector<Entity> doomed;
        for (int32_t i = 0; i < 40; ++i) {
            const Entity parent = b.Thing(EEntityType::Creature, {static_cast<float>(i), 0, 0});
            if (i % 5 == 4) b.Thing(EEntityType::Creature, {0, 0, 0});  // a list that stays off
            std::vector<Entity> live;
            const int32_t n = i % 7;  // 0 to 6 entries, a list with none stays off too
            for (int32_t k = 0; k < n; ++k) {
                const Entity child = b.Thing(EEntityType::Effect, {0, 0, 0});
                b.Bind(child, parent, {});
                // Every third list loses all of its entries, the others every second one.
                if (i % 3 == 0 || (i + k) % 2 == 0) doomed.push_back(child);
                else live.push_back(child);
            }
            parents.push_back(parent);
            kept.push_back(live);
        }
        b.Frames(1);
        for (const Entity e : doomed) b.Destroy(e);
        b.Global().SetInPause(true);  // the lists are pruned while paused as well
        b.Frames(1);
        for (size_t i = 0; i < parents.size(); ++i) {
            const auto list = b.World().GetBuffer<XChild>(parents[i]);
            std::vector<Entity> got;
            for (const XChild& c : list) got.push_back(c.Value);
            EXPECT_EQ(got, kept[i]) << "workers " << workers << ", list " << i;
            const bool hadEntries = i % 7 != 0;
            EXPECT_EQ(b.World().IsBufferEnabled<XChild>(parents[i]), hadEntries && !kept[i].empty())
                << "workers " << workers << ", list " << i;
        }
    }
}

}  // namespace

// Attachments are written straight through their own transform when every one has one; one without
// a transform sends all of them the slower way, where its pose is reported as a set of a missing
// component and the others are posed the same.
TEST(ParentLinkTest, AnAttachmentWithoutATransformIsReportedAndTheOthersStillPosed) {
    for (const bool withBare : {false, true}) {
        platform::engine::LogCapture log;
        LinkBattle b;
        const Entity parent = b.Thing(EEntityType::Creature, {4, 6, 0}, 2);
        const Entity posed = b.Thing(EEntityType::Effect, {0, 0, 0});
        b.Bind(posed, parent, {{1, 1, 0}, quaternion::identity(), 0.5f});
        if (withBare) {
            const Entity bare = b.World().CreateEntity();
            b.World().AddComponent(bare, EntityType{EEntityType::Effect, 0});
            b.Bind(bare, parent, {{2, 0, 0}, quaternion::identity(), 1});
        }
        b.Frames(1);
        EXPECT_EQ(b.T(posed).Position.x, 5) << withBare;
        EXPECT_EQ(b.T(posed).Position.y, 7) << withBare;
        EXPECT_EQ(b.T(posed).Scale, 1) << withBare;
        EXPECT_EQ(log.Contains(platform::engine::LogLevel::Warning, "EntityTransform"), withBare);
    }
}
