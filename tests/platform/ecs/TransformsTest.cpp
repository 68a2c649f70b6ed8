#include <gtest/gtest.h>

#include <cstring>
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
