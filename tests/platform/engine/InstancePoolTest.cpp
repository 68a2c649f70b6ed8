/*
 * Checks that an engine hands a destroyed instance of a template out again in the state of a new
 * copy. The fixture builds one template tree, Use changes nearly everything a user can reach on an
 * instance, and Describe turns a tree into text so that two instances can be compared as strings.
 * An instance goes back to its pool only through Destroy followed by RunFrame, so the tests run a
 * frame before they read PooledCount. Later tests cover stale references, changed shapes, pool
 * bounds and allocations.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace platform::engine;

// Plain values that a copy takes, a runtime count it does not, and the callbacks it saw.
class Probe : public Component {
public:
    Probe() = default;
    // Updates, Seen and SeenCount are left out on purpose: they take their default initialisers,
    // so a copy starts with no history even when its source has some.
    Probe(const Probe& other) noexcept : Component(other), Speed(other.Speed), Target(other.Target) {}
    float Speed = 0;
    Ref<SceneObject> Target;  // points into the copied tree
    int Updates = 0;
    std::array<const char*, 8> Seen{};  // fixed, so that a life of the probe allocates nothing
    size_t SeenCount = 0;

protected:
    void Note(const char* what) {
        // From the ninth callback on, notes are dropped without a sign, so a test can rely on the
        // first eight at most.
        if (SeenCount < Seen.size()) Seen[SeenCount++] = what;
    }
    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { ++Updates; }
    // The copy constructor leaves Target pointing into the source tree; the map turns it into the
    // matching object of the new tree. Without this, Describe would print "(other)" instead of
    // "(own)".
    void RemapReferences(const ReferenceMap& map) override { Target = map.Map(Target); }
};

// Added to a live instance by its user, never part of the template.
class Extra : public Component {
public:
    int Value = 0;
};

// One engine with a three-object template: a root with two children. Most values differ from the
// defaults, so an instance reset to defaults instead of to its template would show up in Describe.
struct Fixture {
    Engine E;
    std::shared_ptr<Material> Shared = std::make_shared<Material>("Slime", "Sprite");
    SceneObject* Template = nullptr;

    Fixture() {
        Shared->Texture = "Art/Monster/Slime-with-a-long-name.png";
        Shared->SetFloat("_BlendOpacity", 0);
        Shared->SetColor("_BlendColor", {1, 1, 1, 1});
        SceneObject& root = E.Templates().Create("Monster/Slime.prefab", "Slime");
        root.SetLayer(3);
        root.GetTransform().SetLocalScale({2, 2, 1});
        Animator& a = root.AddComponent<Animator>();
        a.AddParameter("InMove", AnimatorParameterType::Bool);
        a.AddParameter("MoveSpeedFactor", AnimatorParameterType::Float, 1);
        a.AddState("Idle");
        a.AddState("Run");
        root.AddComponent<Renderer>(Shared);
        // The order of creation matters: shadow becomes Child(0) and firepoint Child(1), and Use
        // and the shape cases reach them by index.
        SceneObject& shadow = E.CreateObject("shadow", &root.GetTransform());
        shadow.GetTransform().SetLocalPosition({0, -0.5f, 0.1f});
        // A disabled renderer here and an inactive object below give Use two switches to flip the
        // other way, so a reset has to restore "off" as well as "on".
        shadow.AddComponent<Renderer>(Shared).SetEnabled(false);
        SceneObject& point = E.CreateObject("firepoint", &root.GetTransform());
        point.SetActive(false);
        Probe& probe = root.AddComponent<Probe>();
        probe.Speed = 4;
        // The target lies inside the template, so each instance should end up with a reference to
        // its own firepoint.
        probe.Target = RefTo(&point);
        Template = &root;
    }
};

// Everything a user of an instance can see, in one text.
std::string Describe(const SceneObject& o, int depth = 0) {
    const Transform& t = o.GetTransform();
    // The empty string padded to a width of depth * 2 makes the indent: a child at depth 1 is
    // moved in by two spaces.
    std::string s = fmt::format("{:{}}{} active {} {} layer {} scene {} pos {} {} {} rot {} {} {} {} scale {} {} {}\n", "",
                                depth * 2, o.Name(), o.ActiveSelf(), o.ActiveInHierarchy(), o.Layer(), o.Scene(),
                                t.LocalPosition().x, t.LocalPosition().y, t.LocalPosition().z, t.LocalRotation().x,
                                t.LocalRotation().y, t.LocalRotation().z, t.LocalRotation().w, t.LocalScale().x,
                                t.LocalScale().y, t.LocalScale().z);
    for (const Component* c : o.Components()) {
        s += fmt::format("{:{}}  {} enabled {} active {}", "", depth * 2, typeid(*c).name(), c->Enabled(), c->IsActiveAndEnabled());
        if (const auto* a = dynamic_cast<const Animator*>(c)) {
            for (const AnimatorParameter& p : a->Parameters()) s += fmt::format(" {}={}", p.Name, p.Value);
            for (const std::string& state : a->States()) s += " " + state;
            s += fmt::format(" current '{}' shown {} time {} plays {}", a->CurrentState(), a->ShownState(), a->StateTime,
                             a->PlayCount());
        }
        // The material is printed by address, so an equal copy in place of the shared material
        // counts as a difference.
        if (const auto* r = dynamic_cast<const Renderer*>(c))
            s += fmt::format(" material {}", static_cast<const void*>(r->GetMaterial().get()));
        if (const auto* p = dynamic_cast<const Probe*>(c)) {
            // The target is printed by name and by whether its parent is this object. Its address
            // would differ between two correct instances and make their texts unequal.
            s += fmt::format(" speed {} updates {} target {}", p->Speed, p->Updates,
                             p->Target ? p->Target->Name() + (p->Target->GetTransform().Parent() == &o.GetTransform() ? " (own)" : " (other)") : "none");
            for (size_t i = 0; i < p->SeenCount; ++i) s += std::string(" ") + p->Seen[i];
        }
        s += "\n";
    }
    // Children follow in sibling order, so a changed order changes the text too.
    for (size_t i = 0; i < t.ChildCount(); ++i) s += Describe(t.Child(i).Object(), depth + 1);
    return s;
}

// Plays one life of an instance: everything a battle view goes through.
void Use(Engine& e, SceneObject& view) {
    view.SetName("Slime(renamed)");
    view.SetLayer(7);
    view.GetTransform().SetPosition({3, 4, 5});
    view.GetTransform().SetLocalScale({0, 0, 0});
    auto* a = view.GetComponent<Animator>();
    a->SetBool("InMove", true);
    a->SetFloat("MoveSpeedFactor", 2.5f);
    a->Play("Run");
    a->Step(0.3f);
    auto* r = view.GetComponent<Renderer>();
    // The copy is changed and then set on this renderer, so the template's shared material keeps
    // its values for the other instances.
    auto own = std::make_shared<Material>(*r->GetMaterial());
    own->SetFloat("_Alpha", 0.5f);
    r->SetMaterial(own);
    r->SetEnabled(false);
    // Both lines reverse what the template sets: the shadow's renderer was disabled and the
    // firepoint was inactive.
    view.GetTransform().Child(0).Object().GetComponent<Renderer>()->SetEnabled(true);
    view.GetTransform().Child(1).Object().SetActive(true);
    view.GetComponent<Probe>()->Speed = 9;
    view.AddComponent<Extra>().Value = 5;
    e.RunFrame();
    e.RunFrame();
}

TEST(InstancePool, AReusedInstanceIsIndistinguishableFromAFreshOne) {
    Fixture f;
    SceneObject* first = f.E.InstantiatePooled(*f.Template);
    ASSERT_NE(first, nullptr);
    const std::string freshLook = Describe(*first);
    Use(f.E, *first);
    // Guards the test itself: if Use changed nothing visible, the equalities further down would
    // prove nothing.
    EXPECT_NE(Describe(*first), freshLook);
    f.E.Destroy(first);
    f.E.RunFrame();
    EXPECT_EQ(f.E.PooledCount(*f.Template), 1u);
    // Neither the template nor the pooled instance counts as an object of the engine.
    EXPECT_EQ(f.E.ObjectCount(), 0u);

    SceneObject* reused = f.E.InstantiatePooled(*f.Template);
    EXPECT_EQ(reused, first);  // the same storage
    EXPECT_EQ(f.E.PooledCount(*f.Template), 0u);
    SceneObject* fresh = f.E.Instantiate(*f.Template);
    // Compared before any frame runs, since freshLook was also taken before the first frame;
    // callbacks and updates would change the text.
    EXPECT_EQ(Describe(*reused), Describe(*fresh));
    EXPECT_EQ(Describe(*reused), freshLook);
    EXPECT_EQ(reused->GetComponent<Extra>(), nullptr);  // what the earlier life added is gone
    EXPECT_EQ(reused->GetComponent<Renderer>()->GetMaterial(), f.Shared);
    // Callbacks and updates as for a fresh instance, and a component added again starts afresh.
    f.E.RunFrame();
    EXPECT_EQ(Describe(*reused), Describe(*fresh));
    EXPECT_EQ(reused->AddComponent<Extra>().Value, 0);
    // Both live in creation order like any object: the reused one first, as it was made first.
    std::vector<const SceneObject*> order;
    f.E.ForEachLiveObject([&](const SceneObject& o) { order.push_back(&o); });
    // Two instances of three objects each. The reused tree fills places 0 to 2, so the fresh root
    // stands at 3; the template's own objects are not visited.
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], reused);
    EXPECT_EQ(order[3], fresh);
}

TEST(InstancePool, ReferencesToTheEarlierLifeStayDead) {
    Fixture f;
    SceneObject* first = f.E.InstantiatePooled(*f.Template);
    Ref<SceneObject> oldObject = RefTo(first);
    Ref<Animator> oldAnimator = RefTo(first->GetComponent<Animator>());
    f.E.Destroy(first);
    f.E.RunFrame();
    SceneObject* reused = f.E.InstantiatePooled(*f.Template);
    // The two null checks only mean something if the storage is the same: a reference has to tell
    // two lives at one address apart.
    ASSERT_EQ(reused, first);
    EXPECT_EQ(oldObject.Get(), nullptr);
    EXPECT_EQ(oldAnimator.Get(), nullptr);
    EXPECT_EQ(RefTo(reused).Get(), reused);
    EXPECT_EQ(RefTo(reused->GetComponent<Animator>()).Get(), reused->GetComponent<Animator>());
    EXPECT_FALSE(reused->IsDestroyed());
}

TEST(InstancePool, OnlyInstancesThatKeptTheTemplatesShapeGoBack) {
    struct Case {
        const char* name;
        void (*change)(Engine&, SceneObject&);
        // Expected pool size after the instance ends: 1 if it was taken back, 0 if it was dropped.
        // An added component can be stripped again, but a missing one or a changed set of children
        // rules the instance out.
        size_t pooled;
    };
    const Case cases[] = {
        {"untouched", [](Engine&, SceneObject&) {}, 1},
        {"a component added", [](Engine&, SceneObject& v) { v.AddComponent<Extra>(); }, 1},
        {"a template component removed", [](Engine& e, SceneObject& v) {
             v.RemoveComponent<Animator>();
             // The frame lets the removal finish before the instance itself is destroyed.
             e.RunFrame();
         }, 0},
        {"a child added", [](Engine& e, SceneObject& v) { e.CreateObject("more", &v.GetTransform()); }, 0},
        {"a child taken away", [](Engine&, SceneObject& v) { v.GetTransform().Child(0).SetParent(nullptr); }, 0},
        {"a child destroyed", [](Engine& e, SceneObject& v) {
             e.Destroy(&v.GetTransform().Child(1).Object());
             e.RunFrame();
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case starts with an empty pool, so the count comes from this case
        // alone.
        Fixture f;
        SceneObject* view = f.E.InstantiatePooled(*f.Template);
        c.change(f.E, *view);
        f.E.Destroy(view);
        f.E.RunFrame();
        EXPECT_EQ(f.E.PooledCount(*f.Template), c.pooled);
    }
}

TEST(InstancePool, KeepsAtMostWhatWasLiveAtOnceAndNothingOfARemovedTemplate) {
    Fixture f;
    std::vector<SceneObject*> views;
    // All three are live at the same time, so the pool may keep all three once they end.
    for (int i = 0; i < 3; ++i) views.push_back(f.E.InstantiatePooled(*f.Template));
    for (SceneObject* v : views) f.E.Destroy(v);
    f.E.RunFrame();
    EXPECT_EQ(f.E.PooledCount(*f.Template), 3u);
    // Plain instances never go to a pool.
    f.E.Destroy(f.E.Instantiate(*f.Template));
    f.E.RunFrame();
    EXPECT_EQ(f.E.PooledCount(*f.Template), 3u);

    SceneObject* live = f.E.InstantiatePooled(*f.Template);
    EXPECT_EQ(f.E.PooledCount(*f.Template), 2u);
    // Removed while one instance is live and two are pooled. From here on the test leaves
    // f.Template alone and asks only for the object count.
    f.E.Templates().Remove("Monster/Slime.prefab");
    f.E.RunFrame();
    f.E.Destroy(live);
    f.E.RunFrame();
    EXPECT_EQ(f.E.ObjectCount(), 0u);
}

TEST(InstancePool, EachPoolIsBoundByItsOwnInstancesWhenSeveralEndInOneFrame) {
    Fixture f;
    SceneObject& other = f.E.Templates().Create("Monster/Bat.prefab", "Bat");
    other.AddComponent<Renderer>(f.Shared);
    std::vector<SceneObject*> views;
    for (int i = 0; i < 2; ++i) views.push_back(f.E.InstantiatePooled(*f.Template));
    for (int i = 0; i < 2; ++i) views.push_back(f.E.InstantiatePooled(other));
    // All four end in the same frame, two from each template, so a bound counted over both pools
    // together would give wrong sizes.
    for (SceneObject* v : views) f.E.Destroy(v);
    f.E.RunFrame();
    EXPECT_EQ(f.E.PooledCount(*f.Template), 2u);
    EXPECT_EQ(f.E.PooledCount(other), 2u);
}

TEST(InstancePool, AReusedInstanceAllocatesNothing) {
    Fixture f;
    // One whole life, with an added component and a frame of callbacks. It ends before the next
    // begins, so a single pooled instance serves all the rounds.
    auto life = [&] {
        SceneObject* v = f.E.InstantiatePooled(*f.Template);
        v->AddComponent<Extra>().Value = 1;
        v->GetComponent<Animator>()->SetBool("InMove", true);
        f.E.RunFrame();
        f.E.Destroy(v);
        f.E.RunFrame();
    };
    for (int i = 0; i < 3; ++i) life();  // the pool and the engine's lists reach their sizes
    const uint64_t before = test_support::AllocationCount();
    for (int i = 0; i < 10; ++i) life();
    // The fixture and the warm-up do allocate, so only the difference over the ten measured lives
    // has to be zero.
    EXPECT_EQ(test_support::AllocationCount() - before, 0u);
    EXPECT_EQ(f.E.PooledCount(*f.Template), 1u);
}

}  // namespace
