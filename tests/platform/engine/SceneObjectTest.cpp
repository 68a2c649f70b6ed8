/*
 * Checks objects, transforms, components, animators and materials through direct calls. No test
 * here runs a frame, so everything expected has to hold as soon as the call returns. Tests on
 * objects build their own engine, while the animator and the materials are used without one.
 */
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Renderer.h"

namespace {

using namespace platform::engine;

// Compares by component with a small tolerance, since the rotation by sqrt(0.5) is not exact in
// floats.
void ExpectNear(float3 a, float3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(SceneObject, StartsActiveOnLayerZeroWithoutComponents) {
    Engine e;
    SceneObject& o = e.CreateObject("A");
    EXPECT_EQ(o.Name(), "A");
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_TRUE(o.ActiveInHierarchy());
    EXPECT_EQ(o.Layer(), 0);
    EXPECT_FALSE(o.KeptAlive());
    EXPECT_TRUE(o.Components().empty());
    EXPECT_EQ(o.Scene(), e.Scenes().ActiveScene());
}

TEST(SceneObject, ActiveInHierarchyFollowsEveryAncestor) {
    Engine e;
    SceneObject& a = e.CreateObject("a");
    SceneObject& b = e.CreateObject("b", &a.GetTransform());
    SceneObject& c = e.CreateObject("c", &b.GetTransform());
    // The first three are the objects' own switches, the last two what the hierarchy should make
    // of them. In the third case c is switched on itself but stays inactive because b is off.
    struct Case {
        bool a, b, c, expectB, expectC;
    };
    const Case cases[] = {
        {true, true, true, true, true},    {false, true, true, false, false}, {true, false, true, false, false},
        {true, true, false, true, false},  {false, false, false, false, false},
    };
    // The objects are carried over from case to case, so switching back from the earlier states is
    // tested too.
    for (const Case& k : cases) {
        a.SetActive(k.a);
        b.SetActive(k.b);
        c.SetActive(k.c);
        EXPECT_EQ(b.ActiveInHierarchy(), k.expectB);
        EXPECT_EQ(c.ActiveInHierarchy(), k.expectC);
        // An ancestor's switch must not overwrite the object's own one, or it could not come back
        // as it was.
        EXPECT_EQ(c.ActiveSelf(), k.c);
    }
    // Moving under an inactive parent makes an object inactive in the hierarchy.
    a.SetActive(true);
    b.SetActive(false);
    SceneObject& d = e.CreateObject("d");
    d.GetTransform().SetParent(&b.GetTransform());
    EXPECT_FALSE(d.ActiveInHierarchy());
}

TEST(SceneObject, ChildrenKeepTheirOrderAndDetach) {
    Engine e;
    SceneObject& root = e.CreateObject("root");
    Transform& t = root.GetTransform();
    for (const char* n : {"x", "y", "z"}) e.CreateObject(n, &t);
    ASSERT_EQ(t.ChildCount(), 3u);
    EXPECT_EQ(t.Child(1).Object().Name(), "y");
    EXPECT_EQ(t.Child(2).SiblingIndex(), 2u);
    // Taking out the first child closes the gap: y moves from index 1 to 0.
    t.Child(0).SetParent(nullptr);
    EXPECT_EQ(t.Child(0).Object().Name(), "y");
    t.DetachChildren();
    EXPECT_EQ(t.ChildCount(), 0u);
    // The former parent and its three children are now all roots of the scene.
    EXPECT_EQ(e.RootObjects(e.Scenes().ActiveScene()).size(), 4u);
}

TEST(SceneObject, FindFollowsAPathOfChildNames) {
    Engine e;
    SceneObject& root = e.CreateObject("root");
    SceneObject& body = e.CreateObject("body", &root.GetTransform());
    SceneObject& hand = e.CreateObject("hand", &body.GetTransform());
    // A second "hand", directly under the root. A single name is looked up among direct children
    // only, so "hand" must give this one and not the one below body.
    e.CreateObject("hand", &root.GetTransform());
    EXPECT_EQ(root.GetTransform().Find("body/hand"), &hand.GetTransform());
    EXPECT_EQ(root.GetTransform().Find("body"), &body.GetTransform());
    EXPECT_EQ(root.GetTransform().Find("hand")->Parent(), &root.GetTransform());
    // One missing step makes the whole path fail; there is no partial result.
    EXPECT_EQ(root.GetTransform().Find("body/foot"), nullptr);
    EXPECT_EQ(root.GetTransform().Find(""), nullptr);
}

TEST(SceneObject, RefusedLinksAreLogged) {
    Engine e;
    LogCapture log;
    SceneObject& a = e.CreateObject("a");
    SceneObject& b = e.CreateObject("b", &a.GetTransform());
    SceneObject& t = e.Templates().Create("T.prefab", "t");
    // Would close a loop, as b is already below a; walks up the parent chain would then not end.
    EXPECT_FALSE(a.GetTransform().SetParent(&b.GetTransform()));
    // Refused because the new parent belongs to a template while a is a live object.
    EXPECT_FALSE(a.GetTransform().SetParent(&t.GetTransform()));
    // A refused call leaves the existing links as they were.
    EXPECT_EQ(b.GetTransform().Parent(), &a.GetTransform());
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST(SceneObject, WorldPlaceGoesThroughTheParentChain) {
    Engine e;
    SceneObject& parent = e.CreateObject("parent");
    const float h = std::sqrt(0.5f);
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalRotation({0, 0, h, h});  // 90 degrees about +z
    parent.GetTransform().SetLocalScale({2, 2, 1});
    SceneObject& child = e.CreateObject("child", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then position of the parent: (1, 0, 0) becomes (2, 0, 0), turns to (0,
    // 2, 0) and moves to (10, 2, 0).
    ExpectNear(child.GetTransform().Position(), {10, 2, 0});
    ExpectNear(child.GetTransform().LossyScale(), {2, 2, 1});

    // The same steps backwards: (10, 4, 0) less the parent's position is (0, 4, 0), turned back
    // (4, 0, 0), and halved (2, 0, 0).
    child.GetTransform().SetPosition({10, 4, 0});
    ExpectNear(child.GetTransform().LocalPosition(), {2, 0, 0});
    // Keeping the world place while changing parents.
    child.GetTransform().SetParent(nullptr, true);
    ExpectNear(child.GetTransform().Position(), {10, 4, 0});
    // With no parent left, the scale it used to contribute has moved into the child's own.
    ExpectNear(child.GetTransform().LocalScale(), {2, 2, 1});
    // With false the local values stay and the world place changes: (10, 4, 0) is now read
    // relative to the parent.
    child.GetTransform().SetParent(&parent.GetTransform(), false);
    ExpectNear(child.GetTransform().LocalPosition(), {10, 4, 0});
}

class Base : public Component {};
class Derived : public Base {};

TEST(SceneObject, ComponentsByType) {
    Engine e;
    SceneObject& o = e.CreateObject("o");
    Derived& d = o.AddComponent<Derived>();
    Renderer& r = o.AddComponent<Renderer>();
    EXPECT_EQ(o.GetComponent<Base>(), &d) << "a derived type answers for its base";
    EXPECT_EQ(o.GetComponent<Renderer>(), &r);
    EXPECT_EQ(o.GetComponent<Animator>(), nullptr);
    EXPECT_EQ(&d.Object(), &o);
    EXPECT_TRUE(d.Enabled());
    d.SetEnabled(false);
    EXPECT_FALSE(d.IsActiveAndEnabled());
    // Removal matches by base type as well, so this takes the Derived away. The second call finds
    // nothing and returns false, and the Renderer remains as the one component.
    EXPECT_TRUE(o.RemoveComponent<Base>());
    EXPECT_FALSE(o.RemoveComponent<Base>());
    EXPECT_EQ(o.Components().size(), 1u);
}

TEST(Animator, ParametersAreTypedAndStatesKnown) {
    Animator a;
    a.AddParameter("InMove", AnimatorParameterType::Bool);
    a.AddParameter("Speed", AnimatorParameterType::Float, 1);
    a.AddParameter("Hit", AnimatorParameterType::Trigger);
    a.AddState("idle");
    EXPECT_TRUE(a.SetBool("InMove", true));
    // Setters return false for an unknown name or another type and leave the value alone.
    EXPECT_FALSE(a.SetBool("Speed", true)) << "wrong type";
    EXPECT_FALSE(a.SetFloat("Missing", 2));
    EXPECT_TRUE(a.SetFloat("Speed", 2));
    EXPECT_TRUE(a.SetTrigger("Hit"));
    EXPECT_TRUE(a.GetBool("InMove"));
    EXPECT_EQ(a.GetFloat("Speed"), 2);
    EXPECT_TRUE(a.IsTriggerSet("Hit"));
    EXPECT_TRUE(a.ResetTrigger("Hit"));
    EXPECT_FALSE(a.IsTriggerSet("Hit"));
    EXPECT_FALSE(a.Play("run"));
    EXPECT_TRUE(a.Play("idle"));
    // Playing the current state again is accepted and counted, so PlayCount tells a restart from
    // no call at all.
    EXPECT_TRUE(a.Play("idle"));
    EXPECT_EQ(a.CurrentState(), "idle");
    EXPECT_EQ(a.PlayCount(), 2u);
}

TEST(Material, NamedFloatAndColourProperties) {
    Material m("Body");
    EXPECT_FALSE(m.HasFloat("_Alpha"));
    // A missing float reads as 0, so only HasFloat can tell it from one that was set to 0.
    EXPECT_EQ(m.GetFloat("_Alpha"), 0);
    m.SetFloat("_Alpha", 0.5f);
    m.SetFloat("_Alpha", 0.25f);
    m.SetColor("_BlendColor", {1, 0, 0, 1});
    EXPECT_TRUE(m.HasFloat("_Alpha"));
    EXPECT_EQ(m.GetFloat("_Alpha"), 0.25f);
    EXPECT_FALSE(m.HasColor("_Alpha"));
    EXPECT_EQ(m.GetColor("_BlendColor"), (Color{1, 0, 0, 1}));
    // Setting a name twice replaces its value instead of adding a second entry.
    EXPECT_EQ(m.Floats().size(), 1u);
    Material copy = m;
    // The copy has its own properties: changing it leaves the source at 0.25.
    copy.SetFloat("_Alpha", 1);
    EXPECT_EQ(m.GetFloat("_Alpha"), 0.25f);
}

TEST(Material, SettingOnlyWhatItHasAddsNothing) {
    Material m("Body");
    m.SetFloat("_Fps", 8);
    m.SetFloat("_Alpha", 1);
    m.SetColor("_BlendColor", {1, 1, 1, 1});
    // A full copy to compare with, so that a refused call that still added or changed a property
    // would be noticed.
    const Material before = m;
    EXPECT_FALSE(m.SetFloatIfPresent("_BlendOpacity", 0.5f));
    EXPECT_FALSE(m.SetFloatIfPresent("_BlendColor", 0.5f)) << "a colour of that name is not a float";
    // Floats and colours are looked up separately, so a float's name does not count as present for
    // a colour.
    EXPECT_FALSE(m.SetColorIfPresent("_Alpha", {0, 0, 0, 0}));
    EXPECT_EQ(m, before);
    EXPECT_TRUE(m.SetFloatIfPresent("_Alpha", 0.5f));
    EXPECT_TRUE(m.SetColorIfPresent("_BlendColor", {1, 0, 0, 1}));
    EXPECT_EQ(m.GetFloat("_Alpha"), 0.5f);
    EXPECT_EQ(m.GetFloat("_Fps"), 8);
    EXPECT_EQ(m.GetColor("_BlendColor"), (Color{1, 0, 0, 1}));
    // Still the two floats and one colour set at the start: the accepted calls only replaced
    // values.
    EXPECT_EQ(m.Floats().size(), 2u);
    EXPECT_EQ(m.Colors().size(), 1u);
}

}  // namespace
