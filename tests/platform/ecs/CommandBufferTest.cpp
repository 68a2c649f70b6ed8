#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "TestComponents.h"
#include "platform/engine/EngineLog.h"
#include "tests/support/AllocationCounter.h"

using namespace ecs_test;
using namespace platform::ecs;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

TEST(CommandBufferTest, DeferredEntitiesAreRemappedInTargetsAndPayloads) {
    World w;
    const Entity owner = w.CreateEntity();
    w.AddBuffer<Member>(owner);
    CommandBuffer cb(w);
    const Entity summon = cb.CreateEntity();
    const Entity other = cb.CreateEntity();
    EXPECT_TRUE(summon.IsDeferred());
    cb.AddComponent(summon, Target{other});
    cb.AddComponent(other, Target{summon});
    cb.AddBuffer<Member>(summon);
    cb.AppendToBuffer(summon, Member{owner});
    cb.AppendToBuffer(owner, Member{summon});
    cb.Playback();
    EXPECT_TRUE(cb.IsEmpty());

    const Entity realSummon = w.GetBuffer<Member>(owner)[0].Value;
    ASSERT_TRUE(w.Exists(realSummon));
    const Entity realOther = w.GetComponent<Target>(realSummon).Value;
    ASSERT_TRUE(w.Exists(realOther));
    EXPECT_EQ(w.GetComponent<Target>(realOther).Value, realSummon);
    EXPECT_EQ(w.GetBuffer<Member>(realSummon)[0].Value, owner);
}

TEST(CommandBufferTest, InstantiateReturnsADeferredEntity) {
    World w;
    const Entity tpl = w.CreateEntity(Health{4}, TemplateTag{});
    CommandBuffer cb(w);
    const Entity e = cb.Instantiate(tpl);
    cb.SetComponent(e, Health{8});
    cb.Playback();
    int n = 0;
    w.Query<const Health>().ForEach([&](const Health& h) {
        EXPECT_EQ(h.Value, 8);
        ++n;
    });
    EXPECT_EQ(n, 1);
}

TEST(CommandBufferTest, PlaybackSkipsGoneEntitiesAndLogsMissingComponents) {
    LogCapture log;
    World w;
    const Entity gone = w.CreateEntity(Health{1});
    const Entity bare = w.CreateEntity();
    w.DestroyEntity(gone);
    CommandBuffer cb(w);
    cb.SetComponent(gone, Health{2});
    cb.AddComponent(gone, Position{});
    cb.DestroyEntity(gone);
    cb.SetComponent(bare, Health{3});
    cb.SetComponentEnabled<Stunned>(bare, true);
    cb.AppendToBuffer(bare, Hit{1});
    cb.AddComponent(bare, Health{5});
    cb.AddComponent(bare, Health{6});  // add overwrites
    cb.Playback();
    EXPECT_EQ(w.GetComponent<Health>(bare).Value, 6);
    const auto warnings = log.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("Health"), std::string::npos);
    EXPECT_NE(warnings[1].find("Stunned"), std::string::npos);
    EXPECT_NE(warnings[2].find("Hit"), std::string::npos);
}

TEST(CommandBufferTest, KeyedCommandsPlayByKeyThenRecordOrder) {
    World w;
    const Entity e = w.CreateEntity();
    w.AddBuffer<Hit>(e);
    CommandBuffer cb(w);
    auto writer = cb.AsParallelWriter();
    const int keys[] = {5, 1, 5, 0, 1, 5};
    for (int i = 0; i < 6; ++i) writer.AppendToBuffer(keys[i], e, Hit{i});
    cb.AppendToBuffer(e, Hit{100});  // plain commands first
    cb.Playback();
    std::vector<int> order;
    for (const Hit& h : w.GetBuffer<Hit>(e)) order.push_back(h.Damage);
    EXPECT_EQ(order, (std::vector<int>{100, 3, 1, 4, 0, 2, 5}));
}

TEST(CommandBufferTest, NonTrivialPayloadsAreMovedInAndDroppedPayloadsReleased) {
    World w;
    auto object = std::make_shared<std::string>("x");
    const Entity e = w.CreateEntity();
    {
        CommandBuffer cb(w);
        cb.AddComponent(e, Names{{"a", "b"}});
        cb.AddComponent(e, Owned{object});
        cb.Playback();
        cb.AddComponent(e, Owned{object});
        cb.Clear();
        cb.AddComponent(e, Owned{object});
    }  // destroyed unplayed
    EXPECT_EQ(w.GetComponent<Names>(e).List.size(), 2u);
    EXPECT_EQ(object.use_count(), 2);
}

namespace {

// Each entity of the query writes a mix of keyed commands; the world must come out the same for
// any worker count. With falling keys every worker's own commands arrive against the key order.
std::vector<std::byte> RunKeyedWorkload(uint32_t workers, bool fallingKeys = false) {
    World w;
    w.SetWorkerCount(workers);
    const Entity sink = w.CreateEntity();
    w.AddBuffer<Member>(sink);
    const Entity tpl = w.CreateEntity(Health{1}, TemplateTag{});
    for (int i = 0; i < 10000; ++i) {
        const Entity e = w.CreateEntity(Health{i}, Stunned{float(i)});
        if (i % 2) w.AddComponent(e, Position{float(i), 1});
    }
    CommandBuffer cb(w);
    auto writer = cb.AsParallelWriter();
    w.Query<const Health, Stunned>().ParallelForEach([&](Entity e, int32_t queryIndex, const Health& h, Stunned& s) {
        const int32_t index = fallingKeys ? 20000 - queryIndex : queryIndex;
        s.Remaining += 1;
        writer.SetComponent(index, e, Health{h.Value * 3});
        writer.SetComponentEnabled<Stunned>(index, e, h.Value % 3 != 0);
        writer.AppendToBuffer(index, sink, Member{e});
        if (h.Value % 10 == 0) {
            const Entity n = writer.Instantiate(index, tpl);
            writer.AppendToBuffer(index, sink, Member{n});
            writer.AddComponent(index, n, Target{e});
        }
        if (h.Value % 7 == 0) writer.RemoveComponent<Position>(index, e);
        if (h.Value % 97 == 0) writer.DestroyEntity(index, e);
    });
    cb.Playback();
    std::vector<std::byte> image;
    w.WriteSnapshot(image);
    return image;
}

}  // namespace

TEST(CommandBufferTest, AnyWorkerCountGivesAByteIdenticalWorld) {
    const std::vector<std::byte> serial = RunKeyedWorkload(0);
    for (uint32_t workers : {1u, 2u, 8u}) EXPECT_EQ(RunKeyedWorkload(workers), serial) << workers << " workers";
}

TEST(CommandBufferTest, KeysAgainstTheBatchOrderGiveTheSameWorldForAnyWorkerCount) {
    const std::vector<std::byte> serial = RunKeyedWorkload(0, true);
    EXPECT_NE(serial, RunKeyedWorkload(0));
    for (uint32_t workers : {1u, 3u}) EXPECT_EQ(RunKeyedWorkload(workers, true), serial) << workers << " workers";
}

namespace {
// The parts of a world that playback order can change: its image, its tables in the order they
// were made, and the order a query meets the entities in.
void ExpectSameWorlds(World& a, World& b) {
    std::vector<std::byte> ia, ib;
    a.WriteSnapshot(ia);
    b.WriteSnapshot(ib);
    EXPECT_EQ(ia, ib);
    ASSERT_EQ(a.ArchetypeCount(), b.ArchetypeCount());
    for (uint32_t i = 0; i < a.ArchetypeCount(); ++i) {
        EXPECT_EQ(a.ArchetypeAt(i).Types(), b.ArchetypeAt(i).Types()) << i;
        EXPECT_EQ(a.ArchetypeAt(i).Count(), b.ArchetypeAt(i).Count()) << i;
    }
    std::vector<Entity> ea, eb;
    a.Query<const Position>().IncludeDisabled().ToEntityArray(ea);
    b.Query<const Position>().IncludeDisabled().ToEntityArray(eb);
    EXPECT_EQ(ea, eb);
}
}  // namespace

// Playback moves an entity once for a run of adds; the world must be the one that adding the
// components one at a time gives, a set or enable of a component not yet added still skipped.
TEST(CommandBufferTest, ARunOfAddsGivesTheWorldOfAddsOneByOne) {
    World a, b;
    for (World* w : {&a, &b}) {
        for (int i = 0; i < 3; ++i) w->CreateEntity(Position{static_cast<float>(i), 0});
        w->AddBuffer<Hit>(w->CreateEntity());
    }
    const Entity first{0, 1}, other{3, 1};
    LogCapture log;
    CommandBuffer cb(a);
    const Entity e = cb.CreateEntity();
    cb.AddComponent(e, Position{7, 7});
    cb.AppendToBuffer(other, Hit{1});  // another entity's non-structural command: the run goes on
    cb.AddComponent(e, Health{3});
    cb.SetComponentEnabled<Stunned>(e, false);  // not added yet: skipped, and the run ends
    cb.AddComponent(e, Stunned{2});
    cb.SetComponentEnabled<Stunned>(e, false);
    cb.AddBuffer<Hit>(e);
    cb.AppendToBuffer(e, Hit{5});
    cb.AddComponent(e, Target{other});
    const Entity f = cb.CreateEntity();  // structural: ends the run
    cb.AddComponent(e, Velocity{1, 2});
    cb.AddComponent(f, Marker{});
    cb.AddComponent(e, Health{4});
    cb.AddComponent(first, Health{9});  // an old entity leaves the middle of its table
    cb.AddComponent(first, Velocity{});
    cb.AddComponent(first, Stunned{});
    cb.Playback();
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);

    const Entity be = b.CreateEntity();
    b.AddComponent(be, Position{7, 7});
    b.GetBuffer<Hit>(other).Add({1});
    b.AddComponent(be, Health{3});
    b.AddComponent(be, Stunned{2});
    b.SetComponentEnabled<Stunned>(be, false);
    b.AddBuffer<Hit>(be).Add({5});
    b.AddComponent(be, Target{other});
    const Entity bf = b.CreateEntity();
    b.AddComponent(be, Velocity{1, 2});
    b.AddComponent(bf, Marker{});
    b.AddComponent(be, Health{4});
    b.AddComponent(first, Health{9});
    b.AddComponent(first, Velocity{});
    b.AddComponent(first, Stunned{});
    ExpectSameWorlds(a, b);
    EXPECT_FALSE(a.IsComponentEnabled<Stunned>(be));
    EXPECT_EQ(a.GetComponent<Health>(be).Value, 4);
    EXPECT_EQ(a.GetBuffer<Hit>(be).Length(), 1);
}

// Instances of a template take the same way: their adds land in one move, and a removal or a
// destruction in the middle of the adds ends the run where it stands.
TEST(CommandBufferTest, RunsOfAddsOnInstancesStopAtRemovalsAndDestructions) {
    World a, b;
    for (World* w : {&a, &b}) w->CreateEntity(Position{1, 1}, Health{2}, TemplateTag{});
    const Entity tpl{0, 1};
    CommandBuffer cb(a);
    const Entity x = cb.Instantiate(tpl);
    cb.AddComponent(x, Velocity{3, 3});
    cb.AddComponent(x, Marker{});
    cb.RemoveComponent<Health>(x);
    cb.AddComponent(x, Health{5});
    cb.AddComponent(x, Stunned{1});
    const Entity y = cb.Instantiate(tpl);
    cb.AddComponent(y, Velocity{});
    cb.DestroyEntity(y);
    cb.AddComponent(y, Marker{});  // a gone entity: skipped
    cb.Playback();

    const Entity bx = b.Instantiate(tpl);
    b.AddComponent(bx, Velocity{3, 3});
    b.AddComponent(bx, Marker{});
    b.RemoveComponent<Health>(bx);
    b.AddComponent(bx, Health{5});
    b.AddComponent(bx, Stunned{1});
    const Entity by = b.Instantiate(tpl);
    b.AddComponent(by, Velocity{});
    b.DestroyEntity(by);
    ExpectSameWorlds(a, b);
}

// An instance whose adds follow it at once is made straight in the table they reach: its copied
// components keep their values and enabled states (a disabled one stays disabled), the added ones
// come default-made and enabled before their values land, references to the template point at the
// instance, a set of a component not added yet is still skipped, and the tables and rows are those
// of instantiating and adding one at a time, with other instances already in those tables. A group
// and a gone source play as before.
TEST(CommandBufferTest, AnInstanceMadeInTheTableItsAddsReachGivesTheWorldOfAddsOneByOne) {
    World a, b;
    for (World* w : {&a, &b}) {
        const Entity t = w->CreateEntity(Position{1, 2}, Stunned{4}, Names{{"spark"}}, TemplateTag{});
        w->AddComponent(t, Target{t});
        w->SetComponentEnabled<Stunned>(t, false);
        const Entity leader = w->CreateEntity(Position{5, 5}, TemplateTag{});
        w->AddBuffer<InstanceGroup>(leader).Add({leader});
        w->AddBuffer<InstanceGroup>(leader).Add({w->CreateEntity(Health{6}, TemplateTag{})});
        const Entity gone = w->CreateEntity(Position{9, 9}, TemplateTag{});
        w->DestroyEntity(gone);
        // Earlier instances already in the tables the new ones go to.
        for (int i = 0; i < 3; ++i) {
            const Entity e = w->Instantiate(t);
            w->AddComponent(e, Velocity{static_cast<float>(i), 0});
            w->AddComponent(e, Owned{std::make_shared<std::string>("old")});
            w->AddComponent(e, Request{i});
        }
    }
    const Entity tpl{0, 1}, group{1, 1}, gone{3, 1};
    LogCapture log;
    CommandBuffer cb(a);
    const Entity x = cb.Instantiate(tpl);
    cb.AddComponent(x, Velocity{3, 3});
    cb.SetComponent(x, Health{1});  // not added yet: skipped, and the run ends
    cb.AddComponent(x, Owned{std::make_shared<std::string>("new")});
    cb.AddComponent(x, Request{7});
    cb.SetComponentEnabled<Request>(x, false);
    const Entity y = cb.Instantiate(tpl);
    cb.AddComponent(y, Velocity{4, 4});
    cb.AddBuffer<Hit>(y);
    cb.AppendToBuffer(y, Hit{2});
    cb.AddComponent(y, Owned{std::make_shared<std::string>("y")});
    cb.AddComponent(y, Request{8});
    cb.AddComponent(y, Health{3});
    const Entity z = cb.Instantiate(group);
    cb.AddComponent(z, Velocity{5, 5});
    cb.AddComponent(z, Marker{});
    const Entity none = cb.Instantiate(gone);
    cb.AddComponent(none, Velocity{});
    cb.AddComponent(none, Marker{});
    cb.Playback();
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);

    const Entity bx = b.Instantiate(tpl);
    b.AddComponent(bx, Velocity{3, 3});
    b.AddComponent(bx, Owned{std::make_shared<std::string>("new")});
    b.AddComponent(bx, Request{7});
    b.SetComponentEnabled<Request>(bx, false);
    const Entity by = b.Instantiate(tpl);
    b.AddComponent(by, Velocity{4, 4});
    b.AddBuffer<Hit>(by).Add({2});
    b.AddComponent(by, Owned{std::make_shared<std::string>("y")});
    b.AddComponent(by, Request{8});
    b.AddComponent(by, Health{3});
    const Entity bz = b.Instantiate(group);
    b.AddComponent(bz, Velocity{5, 5});
    b.AddComponent(bz, Marker{});
    ExpectSameWorlds(a, b);
    for (const Entity e : {bx, by}) {
        EXPECT_FALSE(a.IsComponentEnabled<Stunned>(e));
        EXPECT_EQ(a.GetComponent<Stunned>(e).Remaining, 4);
        EXPECT_EQ(a.GetComponent<Names>(e).List, std::vector<std::string>{"spark"});
        EXPECT_EQ(a.GetComponent<Target>(e).Value, e);
    }
    EXPECT_EQ(*a.GetComponent<Owned>(bx).Object, "new");
    EXPECT_FALSE(a.IsComponentEnabled<Request>(bx));
    EXPECT_TRUE(a.IsComponentEnabled<Request>(by));
    EXPECT_EQ(a.GetComponent<Request>(by).Id, 8);
    EXPECT_EQ(a.GetBuffer<Hit>(by).Length(), 1);
    EXPECT_EQ(a.GetComponent<Health>(by).Value, 3);
}

namespace {
// A frame's worth of sets on the given entities: a few pages of commands, no table changes.
void SetAll(CommandBuffer& cb, const std::vector<Entity>& entities, int32_t value) {
    for (const Entity e : entities) cb.SetComponent(e, Health{value});
    cb.Playback();
}
}  // namespace

// One buffer's burst (a wave of new entities made in one frame) keeps its pages while the world's
// buffers go on needing them, and leaves once they have played two windows without doing so; the
// small frames after that allocate nothing.
TEST(CommandBufferTest, ABurstsPagesGoBackOnceTheWorldsBuffersStopNeedingThem) {
    World w;
    std::vector<Entity> many;
    for (int i = 0; i < 40000; ++i) many.push_back(w.CreateEntity(Health{i}));
    const std::vector<Entity> few(many.begin(), many.begin() + 10);
    CommandBuffer burst(w), steady(w);
    SetAll(burst, many, 1);
    const size_t afterBurst = burst.WorldPageBytes();
    EXPECT_GE(afterBurst, many.size() * 64);  // a set of a 4-byte value takes a header and 16 bytes
    for (uint32_t i = 0; i < CommandPages::kReleaseWindow; ++i) SetAll(steady, few, 2);
    EXPECT_EQ(steady.WorldPageBytes(), afterBurst) << "kept through the window that saw the burst";
    for (uint32_t i = 0; i < 2 * CommandPages::kReleaseWindow; ++i) SetAll(steady, few, 3);
    EXPECT_LE(steady.WorldPageBytes(), 4u * 64 * 1024) << "a page for the sets and one per stream";
    const uint64_t before = test_support::AllocationCount();
    for (int i = 0; i < 100; ++i) SetAll(steady, few, 4);
    EXPECT_EQ(test_support::AllocationCount() - before, 0u);
    EXPECT_EQ(w.GetComponent<Health>(few[0]).Value, 4);
}

// Buffers that play one after another take the same pages, and a burst that comes back within
// every window is met by the pages kept for it: after the first, the bursts allocate nothing.
TEST(CommandBufferTest, TheWorldsBuffersShareTheirPagesAndARecurringBurstKeepsThem) {
    World w;
    std::vector<Entity> many;
    for (int i = 0; i < 20000; ++i) many.push_back(w.CreateEntity(Health{i}));
    const std::vector<Entity> few(many.begin(), many.begin() + 10);
    CommandBuffer first(w), second(w), steady(w);
    SetAll(first, many, 1);
    const size_t afterFirst = first.WorldPageBytes();
    SetAll(second, many, 2);
    EXPECT_EQ(second.WorldPageBytes(), afterFirst) << "the second burst took the first one's pages";
    SetAll(steady, few, 0);  // its own lists
    uint64_t allocations = 0;
    for (uint32_t round = 0; round < 8; ++round) {
        const uint64_t before = test_support::AllocationCount();
        SetAll(round % 2 ? first : second, many, static_cast<int32_t>(round));
        for (uint32_t i = 0; i < CommandPages::kReleaseWindow / 2; ++i) SetAll(steady, few, 0);
        allocations += test_support::AllocationCount() - before;
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(steady.WorldPageBytes(), afterFirst);
    EXPECT_EQ(w.GetComponent<Health>(many.back()).Value, 7);
}
