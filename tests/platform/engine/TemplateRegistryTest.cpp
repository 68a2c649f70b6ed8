/*
 * Exercises the template registry through a live engine: descriptions are loaded from JSON or
 * templates are built by hand, looked up by path, instantiated, and the copies checked. Tests that
 * load text also hold a log capture, because a bad description shows up as a return count that
 * leaves it out plus an error line, not as an exception. The two helpers at the top walk a tree in
 * the same parent-first order, one collecting names and the other comparing two trees.
 */
#include "platform/engine/TemplateRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/UICanvas.h"
#include "platform/engine/UIGroup.h"
#include "platform/engine/UIImage.h"
#include "platform/engine/UIText.h"
#include "tests/platform/engine/CallbackRecorder.h"

namespace {

using namespace platform::engine;
using ::testing::ElementsAre;

// Appends names parent first, then each child's whole subtree in child order. The list is not
// cleared, so the caller passes an empty one.
void DepthFirstNames(const SceneObject& o, std::vector<std::string>& out) {
    out.push_back(o.Name());
    for (size_t i = 0; i < o.GetTransform().ChildCount(); ++i) DepthFirstNames(o.GetTransform().Child(i).Object(), out);
}

// Everything a template carries, compared object by object.
void ExpectSameTree(const SceneObject& a, const SceneObject& b) {
    // The trace nests with the recursion, so a failure deep in the tree prints the names of all
    // its ancestors as well.
    SCOPED_TRACE(a.Name());
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.ActiveSelf(), b.ActiveSelf());
    EXPECT_EQ(a.Layer(), b.Layer());
    EXPECT_EQ(a.GetTransform().LocalPosition(), b.GetTransform().LocalPosition());
    EXPECT_EQ(a.GetTransform().LocalRotation(), b.GetTransform().LocalRotation());
    EXPECT_EQ(a.GetTransform().LocalScale(), b.GetTransform().LocalScale());
    const auto ca = a.Components();
    const auto cb = b.Components();
    // Must be fatal, since the loop below indexes both lists with one counter. An ASSERT in a
    // helper leaves only this call, so the comparison of the parent's other children still goes
    // on.
    ASSERT_EQ(ca.size(), cb.size());
    for (size_t i = 0; i < ca.size(); ++i) {
        EXPECT_EQ(ca[i]->Enabled(), cb[i]->Enabled());
        // Components are matched by position, so a copy that holds the right ones in another order
        // fails here too.
        if (auto* ra = dynamic_cast<Renderer*>(ca[i])) {
            auto* rb = dynamic_cast<Renderer*>(cb[i]);
            ASSERT_NE(rb, nullptr);
            // Compares only whether each side has a material. Once that agrees, checking one side
            // for null is enough before both are dereferenced.
            ASSERT_EQ(ra->GetMaterial() == nullptr, rb->GetMaterial() == nullptr);
            if (ra->GetMaterial()) {
                EXPECT_EQ(*ra->GetMaterial(), *rb->GetMaterial());
            }
        } else if (auto* aa = dynamic_cast<Animator*>(ca[i])) {
            auto* ab = dynamic_cast<Animator*>(cb[i]);
            ASSERT_NE(ab, nullptr);
            EXPECT_EQ(aa->Parameters(), ab->Parameters());
            EXPECT_EQ(aa->States(), ab->States());
        } else {
            // Only Renderer and Animator are compared. A fixture that gains another component type
            // fails here until a branch for it is added, instead of passing without being
            // compared.
            ADD_FAILURE() << "unexpected component";
        }
    }
    // Guards Child(i) on the second tree in the same way as the component count above.
    ASSERT_EQ(a.GetTransform().ChildCount(), b.GetTransform().ChildCount());
    for (size_t i = 0; i < a.GetTransform().ChildCount(); ++i)
        ExpectSameTree(a.GetTransform().Child(i).Object(), b.GetTransform().Child(i).Object());
}

TEST(TemplateRegistry, AFixtureDescriptionInstantiatesIntoAnIdenticalTree) {
    Engine e;
    // The result is the number of templates registered, so the fixture file has to keep exactly
    // two entries or this count has to change with it.
    ASSERT_EQ(e.Templates().LoadDescriptionFile(std::string(GAME_FIXTURES_DIR) + "/engine/hero_templates.json"), 2u);
    const SceneObject* hero = e.Templates().Find("Tests/Hero.prefab");
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->IsTemplate());

    SceneObject* copy = e.Instantiate(*hero);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsTemplate());
    // Compares with the template itself rather than with the file. Values that were read wrongly
    // would match on both sides, which is why fixed values are checked further down.
    ExpectSameTree(*hero, *copy);
    std::vector<std::string> names;
    DepthFirstNames(*copy, names);
    // Two objects share the name "slot_1", so names are not unique within a tree and the order of
    // the list is part of the check.
    EXPECT_THAT(names, ElementsAre("Hero", "body", "weapon_point_l", "slot_1", "firepoint", "shadow", "slot_1"));

    // The values that were read, spot-checked on the copy.
    EXPECT_EQ(copy->Layer(), 8);
    EXPECT_EQ(copy->GetTransform().Find("firepoint")->Object().Layer(), 12);
    // A slash in the path steps down one level: "body" is looked up under the root, then
    // "weapon_point_l" under "body".
    EXPECT_FALSE(copy->GetTransform().Find("body/weapon_point_l")->Object().ActiveInHierarchy());
    auto* animator = copy->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->GetBool("InMove"));
    EXPECT_EQ(animator->GetFloat("MoveSpeedFactor"), 1.5f);
    EXPECT_TRUE(animator->HasState("4"));
    auto* renderer = copy->GetComponent<Renderer>();
    EXPECT_EQ(renderer->GetMaterial()->GetColor("_BlendColor"), (Color{1, 0.5f, 0.25f, 1}));
    // Compares pointers, not contents: the copy refers to the very same material object, so a
    // change made through one would show in the other.
    EXPECT_EQ(renderer->GetMaterial(), hero->GetComponent<Renderer>()->GetMaterial()) << "materials are shared";
    std::vector<Renderer*> all;
    // The list is not limited to enabled renderers: the second of the two found is switched off
    // and still counted.
    copy->GetComponentsInChildren(true, all);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_FALSE(all[1]->Enabled());

    // Copies are independent of their template and of each other.
    copy->SetLayer(3);
    EXPECT_EQ(hero->Layer(), 8);
    EXPECT_EQ(e.Templates().Find("Tests/Missing.prefab"), nullptr);
}

// A component that points at another object of its tree.
class Pointer : public Component {
public:
    // Target and Look are set to things inside the template's tree and Outside to an object beyond
    // it, so one instance covers both outcomes of the remapping.
    Ref<SceneObject> Target;
    Ref<Renderer> Look;
    Ref<SceneObject> Outside;

protected:
    // Each Ref has to be passed through the map and stored back. A field left out here would go on
    // pointing into the template after a copy is made. The map returns the copied counterpart for
    // anything inside the tree and leaves other references as they are.
    void RemapReferences(const ReferenceMap& map) override {
        Target = map.Map(Target);
        Look = map.Map(Look);
        Outside = map.Map(Outside);
    }
};

TEST(TemplateRegistry, ACopysReferencesIntoItsOwnTreePointAtTheCopies) {
    Engine e;
    SceneObject& outside = e.CreateObject("Outside");
    SceneObject& root = e.Templates().Create("Tests/Pointer.prefab", "Root");
    // Made with the engine's ordinary CreateObject. Hanging it below a template's transform is
    // what makes it part of the template, as the next check shows.
    SceneObject& child = e.CreateObject("Child", &root.GetTransform());
    EXPECT_TRUE(child.IsTemplate());
    auto& look = child.AddComponent<Renderer>();
    auto& p = root.AddComponent<Pointer>();
    p.Target = RefTo(&child);
    p.Look = RefTo(&look);
    p.Outside = RefTo(&outside);

    SceneObject* copy = e.Instantiate(*e.Templates().Find("Tests/Pointer.prefab"));
    auto* cp = copy->GetComponent<Pointer>();
    SceneObject* copiedChild = &copy->GetTransform().Child(0).Object();
    // Look is a reference to a component, not an object, so the map has to pair up components of
    // the two trees as well.
    EXPECT_EQ(cp->Target.Get(), copiedChild);
    EXPECT_EQ(cp->Look.Get(), copiedChild->GetComponent<Renderer>());
    // The outside object was not copied, so the reference still leads to the original.
    EXPECT_EQ(cp->Outside.Get(), &outside);
}

TEST(TemplateRegistry, TemplatesGetNoCallbacksTheirCopiesDo) {
    Engine e;
    enginetest::Journal j;
    SceneObject& root = e.Templates().Create("Tests/Live.prefab", "T");
    root.AddComponent<enginetest::CallbackRecorder>(&j);
    // The child and the inactive object write to the same journal as the root, so the order of
    // entries across objects can be checked and not just their presence.
    e.CreateObject("Child", &root.GetTransform()).AddComponent<enginetest::CallbackRecorder>(&j);
    SceneObject& off = e.CreateObject("Off", &root.GetTransform());
    off.SetActive(false);
    off.AddComponent<enginetest::CallbackRecorder>(&j);
    // Runs a whole frame while only the template exists. The empty journal then covers both the
    // callbacks of creation and those of the frame loop.
    e.RunFrame();
    EXPECT_TRUE(j.empty());
    e.Instantiate(root);
    // Each object gets OnCreate and OnEnable together before its child's turn comes. "Off" is
    // copied as inactive and appears in neither list.
    EXPECT_THAT(j, ElementsAre("T.OnCreate", "T.OnEnable", "Child.OnCreate", "Child.OnEnable"));
    j.clear();
    e.RunFrame();
    // Each phase runs over all objects before the next one begins, and Start waits for the first
    // frame after creation. One FixedUpdate per object means that this frame held a single fixed
    // step.
    EXPECT_THAT(j, ElementsAre("T.Start", "Child.Start", "T.FixedUpdate", "Child.FixedUpdate", "T.Update",
                               "Child.Update", "T.LateUpdate", "Child.LateUpdate"));
}

TEST(TemplateRegistry, InstantiateUnderAParent) {
    Engine e;
    SceneObject& parent = e.CreateObject("Parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    SceneObject& source = e.CreateObject("Source");
    source.GetTransform().SetLocalPosition({1, 2, 3});

    // With false the source's local position is kept and the parent's offset is added to it: 10 +
    // 1 = 11 on x.
    SceneObject* local = e.Instantiate(source, &parent.GetTransform(), false);
    EXPECT_EQ(local->GetTransform().Position(), (float3{11, 2, 3}));
    // With true the world position is kept, so the local one has to make up for the parent: 1 - 10
    // = -9 on x.
    SceneObject* world = e.Instantiate(source, &parent.GetTransform(), true);
    EXPECT_EQ(world->GetTransform().Position(), (float3{1, 2, 3}));
    EXPECT_EQ(world->GetTransform().LocalPosition(), (float3{-9, 2, 3}));
    // This overload takes a world position and no parent, so the source's own position is dropped
    // and the parent's child count stays at 2.
    SceneObject* placed = e.Instantiate(source, float3{5, 5, 5}, quaternion::identity());
    EXPECT_EQ(placed->GetTransform().Position(), (float3{5, 5, 5}));
    EXPECT_EQ(parent.GetTransform().ChildCount(), 2u);
}

TEST(TemplateRegistry, BadDescriptionsAreLoggedAndRegisterNothing) {
    struct Case {
        const char* text;
        // Only a part of the logged line is given here; it is searched for, not compared as a
        // whole.
        const char* message;
    };
    // Some values are valid JSON but do not fit their field: 3000000000 is above 2147483647, the
    // largest signed 32-bit integer, and 1e300 is beyond the range of a float. Others have the
    // wrong length or type, or misspell a member name, which is reported instead of ignored.
    const Case cases[] = {
        {"{", "not JSON"},
        {"[]", "expected an object with a \"templates\" list"},
        {R"({"templates": [{"root": {"name": "A"}}]})", "has no \"path\" text"},
        {R"({"templates": [{"path": "A.png", "root": {"name": "A"}}]})", "does not end in \".prefab\""},
        {R"({"templates": [{"path": "A.prefab"}]})", "no \"root\""},
        {R"({"templates": [{"path": "A.prefab", "root": {"nmae": "A"}}]})", "unknown member \"nmae\""},
        {R"({"templates": [{"path": "A.prefab", "root": {"layer": 1}}]})", "has no \"name\" text"},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "layer": 3000000000}}]})", "\"layer\" is not a 32-bit integer"},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "position": [1, 2]}}]})", "\"position\" is not three floats"},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "scale": [1, 2, 1e300]}}]})", "\"scale\" is not three floats"},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "components": [{"type": "Camera"}]}}]})", "unknown component type \"Camera\""},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "components": [{"type": "Animator", "parameters": [{"name": "x", "type": "int"}]}]}}]})", "unknown type \"int\""},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "components": [{"type": "Renderer", "material": {"colors": {"_C": [1, 1]}}}]}}]})", "material colour \"_C\" is not four floats"},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "children": [{"name": "B", "active": 1}]}}]})", "object \"B\": \"active\" is not true or false"},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "components": [{"type": "UIImage", "fill": "Diagonal"}]}}]})", "\"fill\" is \"Diagonal\" (None, Horizontal, Radial360)"},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "components": [{"type": "UIRect", "size": [1, 2, 3]}]}}]})", "\"size\" is not two floats"},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "components": [{"type": "UIText", "text": 5}]}}]})", "\"text\" is not a text"},
        {R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "components": [{"type": "UIGroup", "alpha": "half"}]}}]})", "\"alpha\" is not a float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new engine and a new capture for each case keep the counts below from adding up over
        // the table.
        Engine e;
        LogCapture log;
        EXPECT_EQ(e.Templates().LoadDescriptions(c.text, "case.json"), 0u);
        EXPECT_EQ(e.Templates().Find("A.prefab"), nullptr);
        // Exactly one error per bad text, with no follow-up messages. It is fatal because the
        // lines below read the first logged text, which must exist.
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        // The second argument of LoadDescriptions does not name a file that is opened here; it is
        // the label that the message carries.
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Template description case.json")) << log.Texts(LogLevel::Error)[0];
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << log.Texts(LogLevel::Error)[0];
    }
}

TEST(TemplateRegistry, OverlayElementsAreReadWithTheirMembers) {
    Engine e;
    LogCapture log;
    // The description gives some members and leaves out others, so values that were read and
    // values left at their defaults can both be checked.
    const char* text = R"({"templates": [{"path": "Hud.prefab", "root": {"name": "Hud",
        "components": [{"type": "UICanvas"}, {"type": "UIGroup", "alpha": 0.5, "blocksRaycasts": false}],
        "children": [
          {"name": "Bar", "components": [{"type": "UIImage", "size": [100, 12], "color": [0, 1, 0, 1],
            "fill": "Horizontal", "fillAmount": 0.25, "sprite": "hud#bar", "raycastTarget": false}]},
          {"name": "Label", "components": [{"type": "UIText", "size": [80, 20], "text": "鸣", "fontSize": 18,
            "color": [1, 0, 0, 1]}]},
          {"name": "Box", "components": [{"type": "UIRect", "size": [3, 4]}]}]}}]})";
    ASSERT_EQ(e.Templates().LoadDescriptions(text, "hud.json"), 1u);
    // Unknown members are logged as errors, so a count of zero also shows that each member name in
    // the text was recognised.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // The checks run on an instance, so a member that is read but not carried over by copying
    // fails here too.
    SceneObject* hud = e.Instantiate(*e.Templates().Find("Hud.prefab"));
    ASSERT_NE(hud->GetComponent<UICanvas>(), nullptr);
    EXPECT_EQ(hud->GetComponent<UIGroup>()->Alpha, 0.5f);
    EXPECT_FALSE(hud->GetComponent<UIGroup>()->BlocksRaycasts);
    // The text does not mention this member, so true is the default that stays when it is absent.
    EXPECT_TRUE(hud->GetComponent<UIGroup>()->Interactable);
    const auto* bar = hud->GetTransform().Find("Bar")->Object().GetComponent<UIImage>();
    EXPECT_EQ(bar->Size.x, 100);
    EXPECT_EQ(bar->Size.y, 12);
    EXPECT_EQ(bar->color.g, 1);
    EXPECT_EQ(bar->Fill, FillMethod::Horizontal);
    EXPECT_EQ(bar->FillAmount, 0.25f);
    EXPECT_EQ(bar->Sprite, "hud#bar");
    EXPECT_FALSE(bar->RaycastTarget);
    const auto* label = hud->GetTransform().Find("Label")->Object().GetComponent<UIText>();
    EXPECT_EQ(label->Text, "鸣");
    EXPECT_EQ(label->FontSize, 18);
    EXPECT_EQ(label->color.r, 1);
    EXPECT_EQ(hud->GetTransform().Find("Box")->Object().GetComponent<UIRect>()->Size.y, 4);
}

TEST(TemplateRegistry, ABadEntryLeavesTheGoodOnesAndTheEarlierTemplate) {
    Engine e;
    LogCapture log;
    // Registered beforehand under the path that the bad entry uses, so that there is something a
    // half-finished load could replace.
    e.Templates().Create("A.prefab", "Old");
    // The bad entry stands first on purpose: the good one after it is reached only if loading goes
    // on past an error.
    const char* text = R"({"templates": [
        {"path": "A.prefab", "root": {"name": "New", "layer": "x"}},
        {"path": "B.prefab", "root": {"name": "B"}}]})";
    // Counts the entries that were registered, here just "B.prefab", and not the entries in the
    // list.
    EXPECT_EQ(e.Templates().LoadDescriptions(text, "mixed.json"), 1u);
    // The new entry's path and name are fine and only its layer is wrong, yet nothing of it takes
    // the place of the old template.
    EXPECT_EQ(e.Templates().Find("A.prefab")->Name(), "Old");
    EXPECT_NE(e.Templates().Find("B.prefab"), nullptr);
}

TEST(TemplateRegistry, ATooDeepTreeIsRefused) {
    std::string nested = R"({"name": "leaf"})";
    // Builds the text from the inside out, wrapping the previous object as the only child of a new
    // one. 70 rounds around the leaf make 71 levels, past the limit of 64.
    for (int i = 0; i < 70; ++i) nested = R"({"name": "n", "children": [)" + nested + "]}";
    Engine e;
    LogCapture log;
    EXPECT_EQ(e.Templates().LoadDescriptions(R"({"templates": [{"path": "D.prefab", "root": )" + nested + "}]}", "deep.json"), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "deeper than 64 levels"));
}

}  // namespace

namespace {

TEST(TemplateRegistry, AMissingFileOrFolderIsLogged) {
    platform::engine::Engine e;
    platform::engine::LogCapture log;
    EXPECT_EQ(e.Templates().LoadDescriptionFile("/nonexistent/t.json"), 0u);
    EXPECT_EQ(e.Templates().LoadDescriptionFolder("/nonexistent"), 0u);
    // One error for the file and one for the folder; neither call throws or ends the test.
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 2u);
}

}  // namespace
