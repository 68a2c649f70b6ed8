#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "TestComponents.h"
#include "platform/ecs/FrameRunner.h"

using namespace ecs_test;
using namespace platform::ecs;
using platform::engine::float3;
using platform::engine::float4x4;
using platform::engine::quaternion;

namespace {

bool SameBits(const float4x4& a, const float4x4& b) { return std::memcmp(&a, &b, sizeof(float4x4)) == 0; }

struct TransformWorld {
    World W;
    FrameRunner Runner{W};
    TransformWorld() {
        Runner.SimulationPhase().Add(*Runner.Steps().Transform);
        Runner.Steps().Transform->Add(*Runner.Steps().ParentLink);
        Runner.Steps().Transform->Add(*Runner.Steps().WorldMatrix);
    }
    float4x4 Of(Entity e) { return W.GetComponent<WorldMatrix>(e).Value; }
};

}  // namespace

// Roots are posed in groups by what they carry; each must get exactly its own transform times its
// post matrix (identity for what it lacks), and a root with children still poses its tree.
TEST(TransformsTest, EveryKindOfRootGetsItsOwnMatrixBitForBit) {
    TransformWorld t;
    const EntityTransform pose{float3(3, -2, 0.5f), quaternion(0, 0, 0.38268343f, 0.9238795f), 1.5f};
    const float4x4 post = float4x4::TRS(float3(0, 0.25f, 0), quaternion(0, 0, 0.70710677f, 0.70710677f), 0.8f);
    const float4x4 own = float4x4::TRS(pose.Position, pose.Rotation, pose.Scale);

    const Entity plain = t.W.CreateEntity(pose, WorldMatrix{});
    const Entity posted = t.W.CreateEntity(pose, WorldMatrix{}, PostMatrix{post});
    const Entity postOnly = t.W.CreateEntity(WorldMatrix{}, PostMatrix{post});
    const Entity bare = t.W.CreateEntity(WorldMatrix{});
    const Entity parent = t.W.CreateEntity(pose, WorldMatrix{}, PostMatrix{post});
    const Entity child = t.W.CreateEntity(pose, WorldMatrix{}, Parent{parent});
    const Entity tagged = t.W.CreateEntity(pose, WorldMatrix{}, PostMatrix{post}, Marker{});
    t.Runner.RunSimulation();  // links the child
    t.Runner.RunSimulation();

    EXPECT_TRUE(SameBits(t.Of(plain), own));
    EXPECT_TRUE(SameBits(t.Of(posted), own * post));
    EXPECT_TRUE(SameBits(t.Of(postOnly), float4x4{} * post));
    EXPECT_TRUE(SameBits(t.Of(bare), float4x4{}));
    EXPECT_TRUE(SameBits(t.Of(parent), own * post));
    EXPECT_TRUE(SameBits(t.Of(child), (own * post) * own));
    EXPECT_TRUE(SameBits(t.Of(tagged), own * post));

    // A moved root is posed again the next frame, whichever group it is in.
    t.W.GetComponent<EntityTransform>(posted).Position = float3(-7, 1, 0);
    t.W.GetComponent<EntityTransform>(plain).Scale = 4;
    t.Runner.RunSimulation();
    EXPECT_TRUE(SameBits(t.Of(posted), float4x4::TRS(float3(-7, 1, 0), pose.Rotation, pose.Scale) * post));
    EXPECT_TRUE(SameBits(t.Of(plain), float4x4::TRS(pose.Position, pose.Rotation, 4)));
}

// Roots with post matrices over two tables, neither a multiple of four (one thread poses them four
// at a time, a group ending with its table): every matrix is its transform's TRS times its post matrix bit for bit,
// with signed zeros, infinities, unnormalised and zero rotations and negative scales, on one thread
// and with workers. A NaN entry only has to be a NaN: which NaN a sum of two keeps is the order of
// its operands, which the compiler may swap.
TEST(TransformsTest, PostedRootsMatchTheirProductBitForBitOnOneThreadAndOnMany) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const uint32_t workers : {0u, 3u}) {
        TransformWorld t;
        t.W.SetWorkerCount(workers);
        std::vector<Entity> roots;
        for (int32_t i = 0; i < 23; ++i) {
            const float f = static_cast<float>(i);
            EntityTransform pose{float3(f * 1.5f - 9, 7 - f, -0.01f * f), quaternion(0, 0, 0.1f * f - 1, 0.05f * f + 0.3f),
                                 i % 5 == 4 ? -1.25f : 0.5f + 0.1f * f};
            float4x4 post = float4x4::TRS(float3(0.1f * f, -0.2f, 0), quaternion(0.01f * f, 0, 0.2f, 0.9f), 1.1f);
            switch (i % 7) {
            case 1: post = float4x4{}; break;                              // the identity, as most have
            case 2: pose.Scale = -0.0f; break;
            case 3: pose.Rotation = quaternion(0, 0, 0, 0); break;
            case 4: pose.Position.x = i % 2 ? inf : -inf; break;
            case 5: post.c1 = {-0.0f, inf, -inf, 0}; break;
            case 6: pose.Rotation = quaternion(0.5f, -0.25f, 2, -3); break;  // not normalised
            default: break;
            }
            if (i == 11) pose.Rotation.z = nan;
            if (i == 19) post.c2.x = nan;
            // Six rows in the first table (a group of four left open where the table ends), 17 in the other.
            const Entity e = i % 4 == 1 ? t.W.CreateEntity(pose, WorldMatrix{}, PostMatrix{post}, Marker{})
                                        : t.W.CreateEntity(pose, WorldMatrix{}, PostMatrix{post});
            roots.push_back(e);
        }
        for (int frame = 0; frame < 2; ++frame) {
            t.Runner.RunSimulation();
            for (const Entity e : roots) {
                const EntityTransform& pose = t.W.GetComponent<EntityTransform>(e);
                const float4x4 want = float4x4::TRS(pose.Position, pose.Rotation, pose.Scale) *
                                      t.W.GetComponent<PostMatrix>(e).Value;
                const float4x4 got = t.Of(e);
                const float* w = &want.c0.x;
                const float* g = &got.c0.x;
                for (int k = 0; k < 16; ++k) {
                    if (std::isnan(w[k])) {
                        EXPECT_TRUE(std::isnan(g[k])) << "workers " << workers << ", root " << e.Index << ", entry " << k;
                    } else {
                        EXPECT_EQ(std::memcmp(&w[k], &g[k], sizeof(float)), 0)
                            << "workers " << workers << ", root " << e.Index << ", entry " << k << ": " << g[k]
                            << " for " << w[k];
                    }
                }
            }
            // Every root moves before the next frame: none keeps last frame's matrix.
            for (const Entity e : roots) t.W.GetComponent<EntityTransform>(e).Position.y += 0.5f;
        }
    }
}

// Templates are never posed, whatever their shape.
TEST(TransformsTest, TemplatesKeepTheirMatrix) {
    TransformWorld t;
    const EntityTransform pose{float3(1, 2, 3), quaternion(), 2};
    float4x4 marked;
    marked.c3 = {9, 9, 9, 1};
    const Entity tpl = t.W.CreateEntity(pose, WorldMatrix{marked}, PostMatrix{}, TemplateTag{});
    const Entity plainTpl = t.W.CreateEntity(pose, WorldMatrix{marked}, TemplateTag{});
    t.Runner.RunSimulation();
    EXPECT_TRUE(SameBits(t.Of(tpl), marked));
    EXPECT_TRUE(SameBits(t.Of(plainTpl), marked));
}

// Children join their parents' lists in the order they are stored, which is not their index order
// here: a new list (made at playback) and a kept one both end up in index order, and two parents'
// children that interleave in storage stay apart.
TEST(TransformsTest, ChildListsKeepIndexOrderWhateverTheStorageOrder) {
    TransformWorld t;
    const EntityTransform pose{float3(1, 0, 0), quaternion(), 1};
    const Entity left = t.W.CreateEntity(pose, WorldMatrix{});
    const Entity right = t.W.CreateEntity(pose, WorldMatrix{});
    std::vector<Entity> kids;
    for (int i = 0; i < 6; ++i) kids.push_back(t.W.CreateEntity(pose, WorldMatrix{}));
    // Linked last index first, so the link table stores them in falling index order.
    for (int i = 5; i >= 0; --i) t.W.AddComponent(kids[static_cast<size_t>(i)], Parent{i % 2 ? right : left});
    const std::vector<Entity> leftWants{kids[0], kids[2], kids[4]}, rightWants{kids[1], kids[3], kids[5]};
    auto listOf = [&](Entity e) {
        std::vector<Entity> out;
        for (const Child& c : t.W.GetBuffer<Child>(e)) out.push_back(c.Value);
        return out;
    };
    for (int frame = 0; frame < 3; ++frame) {
        t.Runner.RunSimulation();
        EXPECT_EQ(listOf(left), leftWants) << frame;
        EXPECT_EQ(listOf(right), rightWants) << frame;
    }
    // A child moved to the other parent leaves one list and joins the other in its place.
    t.W.SetComponent(kids[2], Parent{right});
    t.Runner.RunSimulation();
    EXPECT_EQ(listOf(left), (std::vector<Entity>{kids[0], kids[4]}));
    EXPECT_EQ(listOf(right), (std::vector<Entity>{kids[1], kids[2], kids[3], kids[5]}));
    // A parent that loses its last child loses its list.
    t.W.RemoveComponent<Parent>(kids[0]);
    t.W.RemoveComponent<Parent>(kids[4]);
    t.Runner.RunSimulation();
    EXPECT_FALSE(t.W.HasBuffer<Child>(left));
}

// Trees of several levels under roots of every shape: each matrix is its parent's times its own
// local one (transform times post matrix), bit for bit, however deep.
TEST(TransformsTest, TreesUnderEveryShapeOfRootGetTheirParentsMatrixTimesTheirOwn) {
    TransformWorld t;
    const EntityTransform rootPose{float3(3, -2, 0.5f), quaternion(0, 0, 0.38268343f, 0.9238795f), 1.5f};
    const EntityTransform kidPose{float3(0.5f, 0.25f, -0.1f), quaternion(0, 0, -0.2588190f, 0.9659258f), 0.75f};
    const float4x4 post = float4x4::TRS(float3(0, 0.25f, 0), quaternion(0, 0, 0.70710677f, 0.70710677f), 0.8f);
    const float4x4 rootOwn = float4x4::TRS(rootPose.Position, rootPose.Rotation, rootPose.Scale);
    const float4x4 kidOwn = float4x4::TRS(kidPose.Position, kidPose.Rotation, kidPose.Scale);

    const Entity postRoot = t.W.CreateEntity(rootPose, WorldMatrix{}, PostMatrix{post});
    const Entity plainRoot = t.W.CreateEntity(rootPose, WorldMatrix{});
    const Entity bareRoot = t.W.CreateEntity(WorldMatrix{}, PostMatrix{post});
    struct Tree {
        Entity Root;
        float4x4 RootWorld;
        Entity A, B, G1, G2, H;
    };
    std::vector<Tree> trees;
    for (const auto& [root, world] : {std::pair{postRoot, rootOwn * post}, std::pair{plainRoot, rootOwn},
                                      std::pair{bareRoot, float4x4{} * post}}) {
        Tree tree{root, world, {}, {}, {}, {}, {}};
        tree.A = t.W.CreateEntity(kidPose, WorldMatrix{}, PostMatrix{post}, Parent{root});
        tree.B = t.W.CreateEntity(kidPose, WorldMatrix{}, Parent{root});
        tree.G1 = t.W.CreateEntity(kidPose, WorldMatrix{}, Parent{tree.A});
        tree.G2 = t.W.CreateEntity(kidPose, WorldMatrix{}, PostMatrix{post}, Parent{tree.A});
        tree.H = t.W.CreateEntity(kidPose, WorldMatrix{}, Parent{tree.G1});
        trees.push_back(tree);
    }
    t.Runner.RunSimulation();  // links every level
    t.Runner.RunSimulation();
    for (const Tree& tree : trees) {
        const float4x4 a = tree.RootWorld * (kidOwn * post);
        const float4x4 g1 = a * kidOwn;
        EXPECT_TRUE(SameBits(t.Of(tree.Root), tree.RootWorld));
        EXPECT_TRUE(SameBits(t.Of(tree.A), a));
        EXPECT_TRUE(SameBits(t.Of(tree.B), tree.RootWorld * kidOwn));
        EXPECT_TRUE(SameBits(t.Of(tree.G1), g1));
        EXPECT_TRUE(SameBits(t.Of(tree.G2), a * (kidOwn * post)));
        EXPECT_TRUE(SameBits(t.Of(tree.H), g1 * kidOwn));
    }
}

// A child whose parent has no world matrix is placed as a root, and its own children below it; the
// children of a template keep whatever matrix they have.
TEST(TransformsTest, ChildrenOfAParentWithoutAMatrixStartATreeAndATemplatesChildrenAreLeftAlone) {
    TransformWorld t;
    const EntityTransform pose{float3(2, 1, 0), quaternion(0, 0, 0.38268343f, 0.9238795f), 2};
    const float4x4 own = float4x4::TRS(pose.Position, pose.Rotation, pose.Scale);
    float4x4 marked;
    marked.c3 = {9, 9, 9, 1};
    const Entity unplaced = t.W.CreateEntity(pose);
    const Entity first = t.W.CreateEntity(pose, WorldMatrix{}, Parent{unplaced});
    const Entity second = t.W.CreateEntity(pose, WorldMatrix{}, Parent{first});
    const Entity third = t.W.CreateEntity(pose, WorldMatrix{}, Parent{second});
    const Entity tpl = t.W.CreateEntity(pose, WorldMatrix{marked}, TemplateTag{});
    const Entity tplChild = t.W.CreateEntity(pose, WorldMatrix{marked}, Parent{tpl});
    t.Runner.RunSimulation();
    t.Runner.RunSimulation();
    EXPECT_TRUE(SameBits(t.Of(first), own));
    EXPECT_TRUE(SameBits(t.Of(second), own * own));
    EXPECT_TRUE(SameBits(t.Of(third), (own * own) * own));
    EXPECT_TRUE(SameBits(t.Of(tplChild), marked));
}
