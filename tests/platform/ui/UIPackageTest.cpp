// Packages: registration by name, objects built from a component, and the faults of a description.
#include "platform/ui/UIPackage.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"

namespace platform::ui {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Reads a whole fixture file into a string. A file that can't be opened gives an empty string and
// no failure here, so the fault only shows later, when the package or object built from it is
// checked.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/ui/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(UIPackagesTest, APackageAddedTwiceIsRegisteredOnce) {
    UIPackages packages;
    int reads = 0;
    // The reader counts its calls through a reference to the local, so the test can tell a fetched
    // resource from a remembered one. The bytes themselves don't matter.
    const UIPackage* first = packages.AddPackage("Small", Fixture("Small.json"), [&](std::string_view) {
        ++reads;
        return std::optional<Bytes>(Bytes{1, 2});
    });
    ASSERT_NE(first, nullptr);
    // The second text is not JSON on purpose: had it been parsed, the call would have given null.
    // Getting the first pointer back shows that a known name is answered before the description is
    // looked at.
    const UIPackage* second = packages.AddPackage("Small", "not even JSON");
    EXPECT_EQ(second, first);
    EXPECT_EQ(packages.Count(), 1u);
    ASSERT_NE(first->GetResource("a.png"), nullptr);
    first->GetResource("a.png");
    EXPECT_EQ(reads, 1) << "a resource is read once";
}

// Removing a name twice must answer false the second time, and the packages around the removed one
// must stay. After RemoveAllPackages a lookup by an old name gives null.
TEST(UIPackagesTest, RemoveOneAndRemoveAll) {
    UIPackages packages;
    const std::string desc = R"({"components": {"A": {}}})";
    packages.AddPackage("One", desc);
    packages.AddPackage("Two", desc);
    packages.AddPackage("Three", desc);
    EXPECT_TRUE(packages.RemovePackage("Two"));
    EXPECT_FALSE(packages.RemovePackage("Two"));
    EXPECT_EQ(packages.Names(), (std::vector<std::string>{"One", "Three"}));
    packages.RemoveAllPackages();
    EXPECT_EQ(packages.Count(), 0u);
    EXPECT_EQ(packages.GetByName("One"), nullptr);
}

TEST(UIPackagesTest, AnObjectFromAComponentHasItsChildrenSizesAndPlaces) {
    UIPackages packages;
    ASSERT_NE(packages.AddPackage("Small", Fixture("Small.json")), nullptr);
    UIObjectPtr panel = packages.CreateObject("Small", "Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Size(), (float2{400, 300}));
    std::vector<std::string> names;
    // Children() holds direct children only, so "inner" and "label", which sit one level deeper,
    // don't appear in this list.
    for (const UIObjectPtr& c : panel->Children()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"bg", "title", "ok", "hp", "box", "items", "badge"}));

    // One row for each object to look up. Path steps down one level at each dot, so "box.inner" is
    // the child "inner" of "box", and Position counts from the object's own parent, not from the
    // panel.
    struct Case {
        const char* Path;
        UIKind Kind;
        float2 Position, Size;
    };
    const Case cases[] = {
        {"bg", UIKind::Image, {0, 0}, {400, 300}},     {"title", UIKind::Text, {20, 10}, {360, 40}},
        {"ok", UIKind::Button, {300, 240}, {80, 40}},  {"hp", UIKind::ProgressBar, {20, 60}, {200, 20}},
        {"box.inner", UIKind::Button, {10, 10}, {30, 30}}, {"items", UIKind::List, {200, 100}, {150, 120}},
        {"badge", UIKind::Component, {10, 250}, {60, 40}}, {"badge.label", UIKind::Text, {5, 5}, {50, 20}},
    };
    for (const Case& c : cases) {
        UIObjectPtr o = panel->GetChildByPath(c.Path);
        // A fatal check, since the lines below dereference the object. The path is streamed into
        // each message because all rows share the same lines.
        ASSERT_NE(o, nullptr) << c.Path;
        EXPECT_EQ(o->Kind(), c.Kind) << c.Path;
        EXPECT_EQ(o->Position(), c.Position) << c.Path;
        EXPECT_EQ(o->Size(), c.Size) << c.Path << " (the loader's item stretches its label)";
    }
    EXPECT_EQ(panel->GetChild("title")->Text, "Title");
    EXPECT_EQ(panel->GetChild("ok")->Text, "OK");
    EXPECT_FLOAT_EQ(panel->GetChild("hp")->FillAmount(), 0.5f);
    // FindChild searches below the direct children: "inner" isn't one of the panel's own, yet it
    // is found, and its parent is "box".
    EXPECT_EQ(panel->FindChild("inner")->Parent()->Name(), "box");
    // Colour channels are kept as fractions of 255, so the bytes 16, 32 and 48 are divided the
    // same way here.
    EXPECT_EQ(panel->GetChild("bg")->color, (Color{16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1}));
}

// The panel grows from 400x300 to 600x400, by 200 and 100. "bg" takes up both, "title" only the
// width (360 to 560), "ok" keeps its size from the test above but moves from (300, 240) to (500,
// 340), staying at the same distance from the right and bottom edges, and "hp" keeps its place at
// the top left.
TEST(UIPackagesTest, AnchorsFollowTheParentsNewSize) {
    UIPackages packages;
    packages.AddPackage("Small", Fixture("Small.json"));
    UIObjectPtr panel = packages.CreateObject("Small", "Panel");
    panel->SetSize({600, 400});
    EXPECT_EQ(panel->GetChild("bg")->Size(), (float2{600, 400}));
    EXPECT_EQ(panel->GetChild("title")->Size(), (float2{560, 40}));
    EXPECT_EQ(panel->GetChild("ok")->Position(), (float2{500, 340}));
    EXPECT_EQ(panel->GetChild("hp")->Position(), (float2{20, 60}));
}

TEST(UIPackagesTest, MissingPackagesAndComponentsLogOneLineAndGiveNull) {
    UIPackages packages;
    packages.AddPackage("Small", Fixture("Small.json"));
    struct Case {
        const char* Package;
        const char* Component;
        const char* Line;
    };
    const Case cases[] = {{"Nope", "Panel", "UI package not found: Nope"},
                          {"Small", "Nope", "UI component not found: Small/Nope"}};
    // The capture lives inside the loop so that each case counts its own lines only. The text is
    // compared whole, so a change to the wording of either message must be made here too.
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(packages.CreateObject(c.Package, c.Component), nullptr);
        // Fatal, because the next line indexes the first error text and would read past an empty
        // list.
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_EQ(log.Texts(LogLevel::Error)[0], c.Line);
    }
}

// A description with a fault must leave nothing behind: AddPackage gives null, logs one error and
// registers no package. The fault is looked up as a part of the line, so the text around it may
// change freely.
TEST(UIPackagesTest, ABadDescriptionIsRefusedWithItsFault) {
    struct Case {
        const char* Text;
        const char* Fault;
    };
    // The rows go from the outside in: the top-level value, the component table, then single
    // children. A fault in a named child is reported as component/child, as in "A/i: size"; a
    // child without a name is reported under its component alone, as in "A: color".
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"components": 3})", "no \"components\""},
        {R"({"components": {"A": {"children": [{"type": "wheel"}]}}})", "A: unknown or missing type"},
        {R"({"components": {"A": {"children": [{"type": "image", "name": "i", "size": [1]}]}}})", "A/i: size"},
        {R"({"components": {"A": {"children": [{"type": "text", "color": "red"}]}}})", "A: color"},
    };
    for (const Case& c : cases) {
        UIPackages packages;
        LogCapture log;
        EXPECT_EQ(packages.AddPackage("Bad", c.Text), nullptr) << c.Text;
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_NE(log.Texts(LogLevel::Error)[0].find(c.Fault), std::string::npos) << log.Texts(LogLevel::Error)[0];
        EXPECT_EQ(packages.Count(), 0u);
    }
}

// Component A holds a loader that loads A again, so building it without a limit would never end.
// The description itself is accepted; the loop is only met in CreateObject, which still returns an
// object.
TEST(UIPackagesTest, ALoaderLoopIsCutWithALine) {
    UIPackages packages;
    packages.AddPackage("Loop", R"({"components": {"A": {"children": [{"type": "loader", "component": "A"}]}}})");
    // Started after AddPackage, so only lines logged while the object is built are counted. The
    // check asks for at least one line and leaves the exact number open.
    LogCapture log;
    UIObjectPtr a = packages.CreateObject("Loop", "A");
    ASSERT_NE(a, nullptr);
    EXPECT_GE(log.Count(LogLevel::Error), 1u);
}

TEST(UIPackagesTest, ControllersShowOnlyTheirPagesObjects) {
    UIPackages packages;
    packages.AddPackage("Small", Fixture("Small.json"));
    UIObjectPtr panel = packages.CreateObject("Small", "Panel");
    UIObjectPtr ok = panel->GetChild("ok");
    EXPECT_TRUE(ok->IsShown());
    // The controller belongs to the panel, but the call is made on "box", so the search has to go
    // up through the parents. Page "result" has index 1, and "ok" isn't shown on it.
    EXPECT_TRUE(panel->GetChild("box")->SetPage("state", "result")) << "the page is found from a child";
    EXPECT_FALSE(ok->IsShown());
    EXPECT_EQ(panel->GetController("state")->Selected, 1);
    // An unknown page and an unknown controller are both answered with false. Going back to index
    // 0 then shows "ok" again, so hiding by page can be undone.
    EXPECT_FALSE(panel->SetPage("state", "nope"));
    EXPECT_FALSE(panel->SetPage("nope", "menu"));
    panel->SetPageIndex("state", 0);
    EXPECT_TRUE(ok->IsShown());
}

TEST(UIPackagesTest, SpritesAreFoundInThePackagesAtlases) {
    UIPackages packages;
    packages.AddPackage("Art", R"({"atlases": {"icons": {"texture": "icons.png", "cells": {"sword": [0, 32, 32, 32]}}},
                                   "components": {}})");
    // The part before '#' names the atlas and the part after it the cell; no package name is
    // given. The four numbers of the cell become x, y, width and height. An unknown cell, or a
    // name without '#', gives an empty optional.
    auto ref = packages.FindSprite("icons#sword");
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->Atlas->Texture, "icons.png");
    EXPECT_EQ(ref->Cell, (UIRectF{0, 32, 32, 32}));
    EXPECT_FALSE(packages.FindSprite("icons#shield"));
    EXPECT_FALSE(packages.FindSprite("plain.png"));
}

}  // namespace
}  // namespace platform::ui
