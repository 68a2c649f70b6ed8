/*
 * Checks the scene object helpers on small trees built in a real engine: searching by name or
 * path, clearing children, spreading a layer, showing and hiding, animator parameters and cloning.
 * Each test owns a Tree, whose engine creates the objects, and works on references to them, so the
 * Tree has to outlive every use. Many helpers accept null and answer with null, an empty list or
 * no action, and the tests fix that along with the normal results.
 */
#include <gtest/gtest.h>

#include "app/Utility/ObjectHelper.h"
#include "platform/engine/EngineLog.h"

using app::ObjectHelper;
using platform::engine::SceneObject;

namespace {

struct Tree {
    platform::engine::Engine Engine;
    SceneObject& Make(const char* name, SceneObject* parent = nullptr) {
        // Without a parent the object becomes a root; otherwise it is attached to the parent's
        // transform.
        return Engine.CreateObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
    }
};

TEST(ObjectHelperTest, LookupIsDepthFirstAndLookupAllTakesChildThenBelow) {
    Tree t;
    SceneObject& root = t.Make("N");
    SceneObject& a = t.Make("A", &root);
    SceneObject& a1 = t.Make("A1", &a);
    SceneObject& grand = t.Make("N", &a1);
    SceneObject& b = t.Make("N", &root);
    // The deep match comes before the direct child b, because the branch under A is finished
    // before the next child is looked at. The root is named "N" as well but is left out.
    EXPECT_EQ(ObjectHelper::LookupAll(&root, "N"), (std::vector<SceneObject*>{&grand, &b}));
    EXPECT_EQ(ObjectHelper::Lookup(&root, "N"), &grand);
    EXPECT_EQ(ObjectHelper::Lookup(&a1, "A1"), nullptr);  // the root itself is not compared
    EXPECT_EQ(ObjectHelper::Lookup(nullptr, "N"), nullptr);
    EXPECT_TRUE(ObjectHelper::LookupAll(nullptr, "N").empty());
    // Find follows a path that starts below the given object, so the root's own name is not part
    // of it.
    EXPECT_EQ(ObjectHelper::Find(&root, "A/A1/N"), &grand);
    EXPECT_EQ(ObjectHelper::Find(&root.GetTransform(), "A/none"), nullptr);
    EXPECT_EQ(ObjectHelper::GetTransform(&a), &a.GetTransform());
    EXPECT_EQ(ObjectHelper::GetTransform(&a.GetTransform()), &a.GetTransform());
    EXPECT_EQ(ObjectHelper::GetTransform(nullptr), nullptr);
}

TEST(ObjectHelperTest, DestroyAllChildKeepsMatchingNamesButDetachesThem) {
    Tree t;
    SceneObject& root = t.Make("root");
    SceneObject& keep = t.Make("KeepMe", &root);
    SceneObject& gone = t.Make("other", &root);
    ObjectHelper::DestroyAllChild(&root, "Keep");
    EXPECT_TRUE(gone.IsDestroyed());
    EXPECT_FALSE(keep.IsDestroyed());
    // A kept child loses its parent too, so a caller that still wants it under the root must
    // attach it again.
    EXPECT_EQ(keep.GetTransform().Parent(), nullptr);
    EXPECT_EQ(root.GetTransform().ChildCount(), 0u);
}

TEST(ObjectHelperTest, SetLayerSkipsInactiveDescendants) {
    Tree t;
    SceneObject& root = t.Make("root");
    SceneObject& on = t.Make("on", &root);
    SceneObject& off = t.Make("off", &root);
    SceneObject& under = t.Make("under", &off);
    // The walk stops at an inactive object, so "under" keeps layer 0 although it was never
    // switched off itself.
    off.SetActive(false);
    ObjectHelper::SetLayer(&root.GetTransform(), 5);
    EXPECT_EQ(root.Layer(), 5);
    EXPECT_EQ(on.Layer(), 5);
    EXPECT_EQ(off.Layer(), 0);
    EXPECT_EQ(under.Layer(), 0);
    on.SetLayer(1);
    // The root's own layer decides whether anything is done: it is 5 already, so the walk does not
    // start and the child keeps 1.
    ObjectHelper::SetLayer(&root.GetTransform(), 5);  // the object has it already: nothing
    EXPECT_EQ(on.Layer(), 1);
}

TEST(ObjectHelperTest, ActiveStatesAndUiGroups) {
    Tree t;
    SceneObject& o = t.Make("panel");
    auto* group = ObjectHelper::AddComponentIfNotExists<platform::engine::UIGroup>(&o);
    EXPECT_EQ(ObjectHelper::AddComponentIfNotExists<platform::engine::UIGroup>(&o), group);
    group->Alpha = 0;
    o.SetActive(false);
    // Showing activates the object and restores the group. The result tells whether anything
    // changed, which is why the same call returns false a few lines below.
    EXPECT_TRUE(ObjectHelper::SetActiveByCanvasGroup(group, true));
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_EQ(group->Alpha, 1);
    EXPECT_TRUE(group->BlocksRaycasts);
    EXPECT_FALSE(ObjectHelper::SetActiveByCanvasGroup(group, true));
    EXPECT_TRUE(ObjectHelper::GetActiveState(group));
    EXPECT_TRUE(ObjectHelper::SetActiveByCanvasGroup(group, false));
    EXPECT_TRUE(o.ActiveSelf());  // hiding never deactivates
    EXPECT_FALSE(group->Interactable);
    // The state is read from the group and not from the object alone, which is still active here.
    EXPECT_FALSE(ObjectHelper::GetActiveState(group));

    ObjectHelper::SetActiveSafe(&o, false);
    EXPECT_FALSE(o.ActiveSelf());
    // A null object is accepted and ignored.
    ObjectHelper::SetActiveSafe(nullptr, true);
    ObjectHelper::DontDestroyOnSceneChanged(&o);
    EXPECT_TRUE(o.KeptAlive());
}

TEST(ObjectHelperTest, AnimatorBoolsAndClones) {
    platform::engine::LogCapture log;
    Tree t;
    SceneObject& o = t.Make("hero");
    // The result says whether there is an animator, not whether the parameter was set: false here
    // without one, and true further down for the undeclared "Fly".
    EXPECT_FALSE(ObjectHelper::TryAniSetBool(&o, "Run", true));
    auto& animator = o.AddComponent<platform::engine::Animator>();
    animator.AddParameter("Run", platform::engine::AnimatorParameterType::Bool);
    EXPECT_EQ(ObjectHelper::GetAnimator(&o), &animator);
    EXPECT_TRUE(ObjectHelper::TryAniSetBool(&o, "Run", true));
    EXPECT_TRUE(animator.GetBool("Run"));
    EXPECT_TRUE(ObjectHelper::TryAniSetBool(&o, "Fly", true));  // failed, logged, still true
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Warning), 1u);

    SceneObject& parent = t.Make("parent");
    parent.GetTransform().SetPosition({1, 0, 0});
    o.GetTransform().SetPosition({5, 0, 0});
    // With true the copy stays where the original is in the world: x is still 5, and the parent's
    // offset of 1 is not added.
    SceneObject* copy = ObjectHelper::InstantiateGo(&o, &parent.GetTransform(), true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().Position().x, 5);
    EXPECT_EQ(copy->GetTransform().Parent(), &parent.GetTransform());
    // Components are cloned together with the object.
    EXPECT_NE(ObjectHelper::GetAnimator(copy), nullptr);
    EXPECT_EQ(ObjectHelper::InstantiateGo(nullptr), nullptr);
    EXPECT_EQ(ObjectHelper::InstantiateGo(&o, {0, 2, 0}, platform::engine::quaternion::identity())
                  ->GetTransform().Position().y, 2);
    SceneObject& made = ObjectHelper::CreateGameObject<platform::engine::UIGroup>(t.Engine, "made");
    EXPECT_EQ(made.Name(), "made");
    EXPECT_NE(made.GetComponent<platform::engine::UIGroup>(), nullptr);
}

}  // namespace
