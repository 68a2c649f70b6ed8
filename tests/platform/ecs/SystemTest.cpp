/*
 * Runs systems in small worlds and checks when they update, what they see of each other's changes
 * and which time step they are given. The helper systems record what they observe in public
 * vectors; a test keeps the references from CreateSystem, updates through a group or a
 * FrameRunner, and then reads the vectors. Systems in a group run in the order they were added, so
 * the expected values depend on the order of the Add calls.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/ecs/FrameRunner.h"
#include "platform/engine/WorldClock.h"

using namespace ecs_test;
using namespace platform::ecs;
using platform::engine::WorldClock;

namespace {

// Has no OnUpdate of its own; the test reads UpdateCount, which must not move when an update is
// skipped.
class NeedsHealth : public SystemBase {
protected:
    void OnCreate() override { RequireForUpdate<Health>(); }
};

// Adds a Marker entity every update through its own command buffer.
class Spawner : public SystemBase {
protected:
    void OnUpdate() override { Commands().AddComponent<Marker>(Commands().CreateEntity()); }
};

class CountMarkers : public SystemBase {
public:
    std::vector<int> Seen;

protected:
    // Marker carries no data, so the query names no component to read and filters by presence
    // alone.
    void OnUpdate() override { Seen.push_back(GetWorld().Query<>().WithAll<Marker>().Count()); }
};

class RecordTime : public SystemBase {
public:
    std::vector<float> DeltaTimes;

protected:
    void OnUpdate() override { DeltaTimes.push_back(DeltaTime()); }
};

}  // namespace

TEST(SystemTest, ASystemRunsOnlyWhileItsNeedsExistOnNonTemplateEntities) {
    World w;
    auto& s = w.CreateSystem<NeedsHealth>();
    EXPECT_EQ(s.Name(), "NeedsHealth");
    s.Update();
    EXPECT_EQ(s.UpdateCount(), 0u);
    const Entity t = w.CreateEntity(Health{}, TemplateTag{});
    s.Update();
    EXPECT_EQ(s.UpdateCount(), 0u);
    // The copy comes without the TemplateTag, so the requirement is met for the first time.
    // Destroying it leaves just the template, and the last Update is skipped again.
    const Entity e = w.Instantiate(t);
    s.Update();
    EXPECT_EQ(s.UpdateCount(), 1u);
    w.DestroyEntity(e);
    s.Update();
    EXPECT_EQ(s.UpdateCount(), 1u);
}

TEST(SystemTest, ChangesAreVisibleToLaterSystemsThisFrameAndEarlierOnesNextFrame) {
    World w;
    auto& group = w.CreateSystem<SystemGroup>("group");
    auto& before = w.CreateSystem<CountMarkers>();
    auto& spawner = w.CreateSystem<Spawner>();
    auto& after = w.CreateSystem<CountMarkers>();
    group.Add(before);
    group.Add(spawner);
    group.Add(after);
    group.Update();
    group.Update();
    // Frame 1: before counts 0, the spawner adds one, after counts 1. Frame 2: 1, then 2. The
    // spawner's commands must therefore be played back before the next system of the group runs.
    EXPECT_EQ(before.Seen, (std::vector<int>{0, 1}));
    EXPECT_EQ(after.Seen, (std::vector<int>{1, 2}));
}

TEST(SystemTest, FixedStepGroupRunsOncePerStepWithTheStepAsDeltaTime) {
    World w;
    platform::engine::WorldClockSettings settings;
    settings.FrameStep = 0.05;
    WorldClock clock(settings);
    w.SetResource(&clock);
    FrameRunner runner(w);
    auto& early = w.CreateSystem<RecordTime>();
    auto& fixed = w.CreateSystem<RecordTime>();
    auto& late = w.CreateSystem<RecordTime>();
    // Added ahead of the clock update on purpose: the order decides which frame's time this system
    // reads.
    runner.InitializationPhase().Add(early);
    runner.InitializationPhase().Add(*runner.Steps().WorldClockUpdate);
    runner.SimulationPhase().Add(*runner.Steps().FixedStep);
    runner.Steps().FixedStep->Add(fixed);
    runner.SimulationPhase().Add(late);
    std::vector<uint32_t> hooks;
    // The step number passed to the hook starts again at 0 in each frame.
    runner.Steps().FixedStep->SetBeforeStep([&](uint32_t step) { hooks.push_back(step); });
    for (int i = 0; i < 2; ++i) runner.RunFrame();
    // 0.05 s frames hold 2 steps, then 3 (the carried 0.01 s makes up a third).
    EXPECT_EQ(hooks, (std::vector<uint32_t>{0, 1, 0, 1, 2}));
    EXPECT_EQ(fixed.DeltaTimes, (std::vector<float>(5, 0.02f)));
    // The system before the clock step sees the previous frame's time, 0 in frame 1.
    EXPECT_EQ(early.DeltaTimes, (std::vector<float>{0.0f, 0.05f}));
    // Once the fixed group has finished, DeltaTime must be the frame's 0.05 again, not the 0.02 of
    // the last step.
    EXPECT_EQ(late.DeltaTimes, (std::vector<float>{0.05f, 0.05f}));
}

TEST(SystemTest, TransformsFollowParentsAndChildListsStayInIndexOrder) {
    using platform::engine::float3;
    using platform::engine::quaternion;
    World w;
    FrameRunner runner(w);
    runner.SimulationPhase().Add(*runner.Steps().Transform);
    // The linking system goes in first, so the matrix system after it works with the current
    // parent links.
    runner.Steps().Transform->Add(*runner.Steps().ParentLink);
    runner.Steps().Transform->Add(*runner.Steps().WorldMatrix);

    const Entity root = w.CreateEntity(EntityTransform{float3(10, 0, 0), quaternion(0, 0, 0, 0), 2.0f}, WorldMatrix{});
    const Entity b = w.CreateEntity(EntityTransform{float3(1, 0, 0), quaternion(), 1.0f}, WorldMatrix{}, Parent{root});
    const Entity a = w.CreateEntity(EntityTransform{float3(0, 1, 0), quaternion(), 1.0f}, WorldMatrix{}, Parent{root});
    const Entity grandChild = w.CreateEntity(EntityTransform{float3(0, 0, 1), quaternion(), 1.0f}, WorldMatrix{}, Parent{a});
    // This run builds the child lists; matrices are checked after a second one.
    runner.RunSimulation();
    DynamicBuffer<Child> kids = w.GetBuffer<Child>(root);
    ASSERT_EQ(kids.Length(), 2);
    EXPECT_EQ(kids[0].Value, b);  // b has the lower index
    EXPECT_EQ(kids[1].Value, a);
    runner.RunSimulation();
    // The all-zero quaternion gives no rotation; the root's scale 2 reaches every descendant.
    EXPECT_EQ(platform::engine::TranslationOf(w.GetComponent<WorldMatrix>(b).Value), float3(12, 0, 0));
    // The grandchild sits at (0, 1, 1) relative to the root; scaled by 2 and moved by 10 along x,
    // that is (10, 2, 2).
    EXPECT_EQ(platform::engine::TranslationOf(w.GetComponent<WorldMatrix>(grandChild).Value), float3(10, 2, 2));

    w.AddComponent(b, PostMatrix{platform::engine::float4x4::TRS(float3(0, 5, 0), quaternion(), 1.0f)});
    // Destroying the parent leaves its children alive. The next run drops their Parent components,
    // which now name a dead entity.
    w.DestroyEntity(root);
    runner.RunSimulation();
    EXPECT_FALSE(w.HasComponent<Parent>(a));
    EXPECT_FALSE(w.HasComponent<Parent>(b));
    runner.RunSimulation();
    // As a root, b has its own (1, 0, 0) plus the post matrix's 5 along y, without the old root's
    // scale or offset.
    EXPECT_EQ(platform::engine::TranslationOf(w.GetComponent<WorldMatrix>(b).Value), float3(1, 5, 0));
    // The grandchild still hangs from a: (0, 1, 0) + (0, 0, 1).
    EXPECT_EQ(platform::engine::TranslationOf(w.GetComponent<WorldMatrix>(grandChild).Value), float3(0, 1, 1));
}
