/*
 * Checks the rules of World storage: handles, enable flags, moves between archetypes, cleanup,
 * buffers, singletons, live counts, instantiation and snapshots. Tests change a world through its
 * public calls and read the result back through getters, lookups or queries, so a value has to
 * survive the moves that adding and removing components cause. The snapshot tests instead build
 * several worlds with the same steps and compare the bytes written for them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "TestComponents.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/engine/EngineLog.h"

using namespace ecs_test;
using namespace platform::ecs;

TEST(WorldTest, OldHandlesFailEveryLookupAfterIndexReuse) {
    World w;
    const Entity a = w.CreateEntity(Health{5});
    w.DestroyEntity(a);
    const Entity b = w.CreateEntity(Health{7});
    // The test needs the index to be reused: the version is then the one thing that tells a from
    // b.
    ASSERT_EQ(a.Index, b.Index);
    EXPECT_NE(a.Version, b.Version);
    EXPECT_FALSE(w.Exists(a));
    EXPECT_FALSE(w.HasComponent<Health>(a));
    EXPECT_EQ(w.TryGetComponent<Health>(a), nullptr);
    EXPECT_FALSE(w.Lookup<Health>().HasComponent(a));
    // A write through the old handle must report false and leave b alone, whose Health is still 7
    // on the next line.
    EXPECT_FALSE(w.SetComponent(a, Health{1}));
    EXPECT_EQ(w.GetComponent<Health>(b).Value, 7);
    EXPECT_FALSE(w.Exists(Entity::Null()));
    w.DestroyEntity(a);  // again: nothing happens
    EXPECT_TRUE(w.Exists(b));
}

TEST(WorldTest, DisabledValueSurvivesAndEnableIsSeparateFromSet) {
    World w;
    const Entity e = w.CreateEntity(Stunned{2.5f});
    EXPECT_TRUE(w.IsComponentEnabled<Stunned>(e));
    w.SetComponentEnabled<Stunned>(e, false);
    EXPECT_TRUE(w.HasComponent<Stunned>(e));
    EXPECT_FALSE(w.IsComponentEnabled<Stunned>(e));
    // Setting a value does not touch the flag: the component holds 4.0 and stays disabled.
    w.SetComponent(e, Stunned{4.0f});
    EXPECT_FALSE(w.IsComponentEnabled<Stunned>(e));
    // Moving the entity to another archetype keeps both value and state.
    w.AddComponent(e, Position{1, 2});
    // A second enableable component, also switched off, so that two flags have to come through the
    // removal of Position.
    w.AddComponent<Hidden>(e);
    w.SetComponentEnabled<Hidden>(e, false);
    w.RemoveComponent<Position>(e);
    EXPECT_FALSE(w.IsComponentEnabled<Stunned>(e));
    EXPECT_FLOAT_EQ(w.GetComponent<Stunned>(e).Remaining, 4.0f);
    EXPECT_FALSE(w.IsComponentEnabled<Hidden>(e));
    w.SetComponentEnabled<Stunned>(e, true);
    EXPECT_FLOAT_EQ(w.GetComponent<Stunned>(e).Remaining, 4.0f);
}

TEST(WorldTest, ALocationAnswersEveryReadAsTheEntityDoes) {
    World w;
    const Entity plain = w.CreateEntity(Health{3});
    const Entity both = w.CreateEntity(Health{4}, Stunned{1.5f}, Hidden{});
    w.SetComponentEnabled<Hidden>(both, false);
    const Entity disabled = w.CreateEntity(Stunned{2.0f}, Marker{});
    w.SetComponentEnabled<Stunned>(disabled, false);
    const Entity gone = w.CreateEntity(Health{9}, Stunned{});
    w.DestroyEntity(gone);
    const ComponentLookup<Health> healths = w.Lookup<Health>();
    const ComponentLookup<Stunned> stuns = w.Lookup<Stunned>();
    const ComponentLookup<Hidden> hides = w.Lookup<Hidden>();
    const ComponentLookup<Marker> markers = w.Lookup<Marker>();
    // One handle for each case: component missing, one of several disabled, another disabled,
    // entity destroyed, and null.
    for (const Entity e : {plain, both, disabled, gone, Entity::Null()}) {
        SCOPED_TRACE(e.Index);
        // Located through the Stunned lookup and then given to the other three: a location belongs
        // to the entity, not to a component type, and holds even where the entity has no Stunned.
        const EntityLocation at = stuns.Locate(e);
        EXPECT_EQ(at.Exists(), w.Exists(e));
        // These are pointers, so both routes must reach the same stored record and not just equal
        // values.
        EXPECT_EQ(healths.TryGet(at), healths.TryGet(e));
        EXPECT_EQ(stuns.TryGet(at), stuns.TryGet(e));
        EXPECT_EQ(healths.HasComponent(at), healths.HasComponent(e));
        EXPECT_EQ(hides.HasComponent(at), hides.HasComponent(e));
        EXPECT_EQ(markers.HasComponent(at), markers.HasComponent(e));
        EXPECT_EQ(healths.IsEnabled(at), healths.IsEnabled(e));
        EXPECT_EQ(stuns.IsEnabled(at), stuns.IsEnabled(e));
        EXPECT_EQ(hides.IsEnabled(at), hides.IsEnabled(e));
        EXPECT_EQ(markers.IsEnabled(at), markers.IsEnabled(e));
    }
    // Fixed answers, because the loop above would also pass if both routes were wrong in the same
    // way.
    EXPECT_EQ(healths.TryGet(healths.Locate(both))->Value, 4);
    EXPECT_FALSE(stuns.IsEnabled(stuns.Locate(disabled)));
    // Marker has no enable flag, so it counts as enabled wherever it is present.
    EXPECT_TRUE(markers.IsEnabled(markers.Locate(disabled)));
    EXPECT_FALSE(hides.IsEnabled(hides.Locate(both)));
    EXPECT_TRUE(hides.HasComponent(hides.Locate(both)));
}

TEST(WorldTest, NonTrivialAndManagedComponentsSurviveMovesAndDestruction) {
    World w;
    auto object = std::make_shared<std::string>("view");
    std::vector<Entity> es;
    for (int i = 0; i < 200; ++i) {
        // A vector of strings and a shared pointer need real moves and destructors; a skipped or
        // doubled one would show in the list or in the use count.
        es.push_back(w.CreateEntity(Names{{"a", std::to_string(i)}}, Owned{object}));
        // Every third entity changes archetype after its values are in place, so both tables hold
        // some of them.
        if (i % 3 == 0) w.AddComponent(es.back(), Health{i});
    }
    // Removing every other entity makes gaps among the stored rows; the survivors must still be
    // found with their own values.
    for (int i = 0; i < 200; i += 2) w.DestroyEntity(es[static_cast<size_t>(i)]);
    for (int i = 1; i < 200; i += 2) {
        const Names& n = w.GetComponent<Names>(es[static_cast<size_t>(i)]);
        ASSERT_EQ(n.List.size(), 2u);
        EXPECT_EQ(n.List[1], std::to_string(i));
        EXPECT_EQ(w.GetComponent<Owned>(es[static_cast<size_t>(i)]).Object, object);
    }
    // The 100 entities left each hold one reference, and the local variable holds one more. A
    // higher count means a leaked copy, a lower one a double release.
    EXPECT_EQ(object.use_count(), 101);
}

TEST(WorldTest, CleanupComponentsKeepTheEntityUntilRemoved) {
    World w;
    const Entity e = w.CreateEntity(Position{1, 1}, ViewLink{9});
    w.AddComponent<Marker>(e);
    // Position and Marker go at once, while ViewLink keeps the entity and its handle valid.
    w.DestroyEntity(e);
    EXPECT_TRUE(w.Exists(e));
    EXPECT_FALSE(w.HasComponent<Position>(e));
    EXPECT_FALSE(w.HasComponent<Marker>(e));
    EXPECT_EQ(w.GetComponent<ViewLink>(e).Id, 9);
    int seen = 0;
    // This is how the remains can be found: the cleanup component is there and an ordinary one
    // that came with it is gone.
    w.Query<const ViewLink>().WithNone<Position>().ForEach([&](const ViewLink& v) { seen += v.Id; });
    EXPECT_EQ(seen, 9);
    w.DestroyEntity(e);  // remains stay remains
    EXPECT_TRUE(w.Exists(e));
    // Taking off the last cleanup component ends the entity, with no further DestroyEntity.
    w.RemoveComponent<ViewLink>(e);
    EXPECT_FALSE(w.Exists(e));
    EXPECT_EQ(w.EntityCount(), 0);
}

TEST(WorldTest, BuffersGrowPastTheirInlineCapacity) {
    World w;
    const Entity e = w.CreateEntity();
    DynamicBuffer<Hit> hits = w.AddBuffer<Hit>(e);
    for (int i = 0; i < 50; ++i) hits.Add({i});
    // The rest move down one place in order, so slot 0 holds 1 and, below, slot 48 holds 49.
    hits.RemoveAt(0);
    EXPECT_EQ(hits.Length(), 49);
    EXPECT_EQ(hits[0].Damage, 1);
    w.AddComponent(e, Health{1});  // a move to another archetype keeps the contents
    // Fetched again because the entity has moved since hits was taken.
    DynamicBuffer<Hit> again = w.GetBuffer<Hit>(e);
    EXPECT_EQ(again.Length(), 49);
    EXPECT_EQ(again[48].Damage, 49);
    again.Clear();
    EXPECT_TRUE(w.GetBuffer<Hit>(e).IsEmpty());
    // An entity without the buffer gives a handle that reports itself as not created.
    EXPECT_FALSE(w.GetBuffer<Hit>(w.CreateEntity()).IsCreated());
}

TEST(WorldTest, EnableableBuffers) {
    World w;
    const Entity e = w.CreateEntity();
    w.AddBuffer<Request>(e).Add({3});
    w.SetBufferEnabled<Request>(e, false);
    EXPECT_FALSE(w.IsBufferEnabled<Request>(e));
    // Disabling hides the whole buffer from queries, as it does a component, but its elements stay
    // readable through the entity.
    EXPECT_EQ(w.Query<Buffer<Request>>().Count(), 0);
    EXPECT_EQ(w.Query<Buffer<Request>>().IncludeDisabled().Count(), 1);
    EXPECT_EQ(w.GetBuffer<Request>(e)[0].Id, 3);
}

TEST(WorldTest, SingletonsNeedExactlyOneEnabledNonTemplateEntity) {
    World w;
    EXPECT_FALSE(w.HasSingleton<Health>());
    const Entity a = w.CreateEntity(Health{1});
    EXPECT_TRUE(w.HasSingleton<Health>());
    EXPECT_EQ(w.GetSingleton<Health>().Value, 1);
    const Entity t = w.CreateEntity(Health{2});
    // Tagged after creation, so t stops counting and a is again the single match.
    w.AddComponent<TemplateTag>(t);
    EXPECT_EQ(w.GetSingletonEntity<Health>(), a);
    w.CreateEntity(Health{3});
    // Two matches are as bad as none: the answer is false and a null pointer, not the first one
    // found.
    EXPECT_FALSE(w.HasSingleton<Health>());
    EXPECT_EQ(w.TryGetSingleton<Health>(), nullptr);

    const Entity s = w.CreateEntity(Stunned{1});
    w.CreateEntity(Stunned{2});
    // The disabled one does not count, which leaves the second entity as the singleton.
    w.SetComponentEnabled<Stunned>(s, false);
    EXPECT_FLOAT_EQ(w.GetSingleton<Stunned>().Remaining, 2.0f);
}

TEST(WorldTest, LiveCountsFollowEveryStructuralChangeAndSkipTemplates) {
    World w;
    const Entity a = w.CreateEntity(Health{1});
    const Entity b = w.CreateEntity(Health{1}, Marker{});
    EXPECT_EQ(w.LiveCount<Health>(), 2);
    EXPECT_EQ(w.LiveCount<Marker>(), 1);
    // Tagging b takes it out of both counts: Health goes from 2 to 1, Marker from 1 to 0.
    w.AddComponent<TemplateTag>(b);
    EXPECT_EQ(w.LiveCount<Health>(), 1);
    EXPECT_EQ(w.LiveCount<Marker>(), 0);
    // The copy has no tag, so it adds one to each count. Health is at 2 until a is destroyed, then
    // at 1.
    w.Instantiate(b);
    EXPECT_EQ(w.LiveCount<Marker>(), 1);
    w.DestroyEntity(a);
    EXPECT_EQ(w.LiveCount<Health>(), 1);
    w.AddComponent(w.CreateEntity(), Stunned{});
    EXPECT_EQ(w.LiveCount<Stunned>(), 1);
}

TEST(WorldTest, InstantiationCopiesTheGroupAndRemapsReferencesInsideIt) {
    World w;
    const Entity outside = w.CreateEntity(Health{99});
    const Entity root = w.CreateEntity(Health{10}, Stunned{1.5f}, TemplateTag{});
    const Entity child = w.CreateEntity(Target{root}, Names{{"x"}}, TemplateTag{});
    // Root and child now point at each other. Root's side has to wait until child exists.
    w.AddComponent(root, Target{child});
    w.SetComponentEnabled<Stunned>(root, false);
    w.AddBuffer<Member>(root).Add({outside});
    // Lists the entities that are copied together, the root itself included. The handle is taken
    // after the last component is added to root, so no move comes between it and the two Adds.
    DynamicBuffer<InstanceGroup> group = w.AddBuffer<InstanceGroup>(root);
    group.Add({root});
    group.Add({child});

    const Entity copy = w.Instantiate(root);
    ASSERT_TRUE(w.Exists(copy));
    EXPECT_FALSE(w.HasComponent<TemplateTag>(copy));
    EXPECT_EQ(w.GetComponent<Health>(copy).Value, 10);
    EXPECT_FALSE(w.IsComponentEnabled<Stunned>(copy));
    EXPECT_FLOAT_EQ(w.GetComponent<Stunned>(copy).Remaining, 1.5f);
    const Entity copyChild = w.GetComponent<Target>(copy).Value;
    ASSERT_TRUE(w.Exists(copyChild));
    EXPECT_NE(copyChild, child);
    // The copied child must point at the copied root, not at the template: the cycle is closed
    // again inside the new group.
    EXPECT_EQ(w.GetComponent<Target>(copyChild).Value, copy);
    EXPECT_EQ(w.GetComponent<Names>(copyChild).List[0], "x");
    EXPECT_EQ(w.GetBuffer<Member>(copy)[0].Value, outside);  // outside the group: unchanged
    // The copy's own group list is remapped as well, which is what lets the destruction below
    // reach the copied child.
    EXPECT_EQ(w.GetBuffer<InstanceGroup>(copy)[1].Value, copyChild);

    // Destroying the root of a group destroys its members. The templates belong to another list,
    // and outside is merely referred to by Member, so those three live on.
    w.DestroyEntity(copy);
    EXPECT_FALSE(w.Exists(copyChild));
    EXPECT_TRUE(w.Exists(root));
    EXPECT_TRUE(w.Exists(child));
    EXPECT_TRUE(w.Exists(outside));
}

TEST(WorldTest, StructuralChangesAreRefusedInsideAnIteration) {
    platform::engine::LogCapture log;
    World w;
    w.CreateEntity(Health{1});
    w.Query<Health>().ForEach([&](Entity e, Health&) {
        // A refused creation gives the null entity, and the refused destruction leaves the row in
        // place.
        EXPECT_TRUE(w.CreateEntity().IsNull());
        w.DestroyEntity(e);
    });
    EXPECT_EQ(w.Query<Health>().Count(), 1);
    // One entity means one pass through the body, and each of its two refused calls logs one
    // error.
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 2u);
}

TEST(WorldTest, SnapshotsOfEqualWorldsAreEqual) {
    // The same calls in the same order, so two worlds built this way must agree byte for byte; the
    // extra entity shows that a difference does reach the snapshot.
    auto build = [](World& w, bool withExtra) {
        for (int i = 0; i < 10; ++i) {
            const Entity e = w.CreateEntity(Health{i}, Position{float(i), 0});
            w.AddBuffer<Hit>(e).Add({i});
        }
        if (withExtra) w.CreateEntity(Marker{});
    };
    World a, b, c;
    build(a, false);
    build(b, false);
    build(c, true);
    std::vector<std::byte> sa, sb, sc;
    a.WriteSnapshot(sa);
    b.WriteSnapshot(sb);
    c.WriteSnapshot(sc);
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
}

namespace {
// A record with padding between its fields and at its end.
struct PaddedRecord {
    uint8_t Small;
    double Wide;
    uint8_t Tail;
};
// The buffer element's counterpart, with a gap after Small wherever int32_t is aligned to more
// than one byte.
struct PaddedElement {
    uint8_t Small;
    int32_t Value;
};
}  // namespace

TEST(WorldTest, SnapshotsIgnoreWhatRecordPaddingHeld) {
    if (!TypeInfoOf(TypeIdOf<PaddedRecord>()).ClearPadding) GTEST_SKIP() << "the compiler cannot locate padding";
    // Equal records whose sources held different bytes in their padding, copied through a command
    // buffer as battle code does it.
    auto build = [](World& w, unsigned char garbage) {
        // Raw storage filled beforehand gives control over the padding bytes. Both structs have
        // trivial destructors, so the objects can simply go out of scope with it.
        alignas(PaddedRecord) unsigned char raw[sizeof(PaddedRecord)];
        std::memset(raw, garbage, sizeof raw);
        auto* r = new (raw) PaddedRecord;  // default-initialised: padding keeps the garbage
        r->Small = 1;
        r->Wide = 2.5;
        r->Tail = 3;
        alignas(PaddedElement) unsigned char rawElement[sizeof(PaddedElement)];
        std::memset(rawElement, garbage, sizeof rawElement);
        // No parentheses or braces here either: they would initialise the element and could
        // overwrite the filler.
        auto* el = new (rawElement) PaddedElement;
        el->Small = 4;
        el->Value = 5;
        const Entity e = w.CreateEntity();
        // The buffer has to exist before playback appends to it.
        w.AddBuffer<PaddedElement>(e);
        CommandBuffer cb(w);
        cb.AddComponent(e, *r);
        cb.AppendToBuffer(e, *el);
        // The recorded values reach the world here, while r and el are still in scope.
        cb.Playback();
    };
    World a, b;
    build(a, 0x00);
    build(b, 0xAB);
    std::vector<std::byte> sa, sb;
    a.WriteSnapshot(sa);
    b.WriteSnapshot(sb);
    // The two builds differ just in the filler, 0x00 against 0xAB, so any padding byte carried
    // into a snapshot would make them unequal.
    EXPECT_EQ(sa, sb);
}
