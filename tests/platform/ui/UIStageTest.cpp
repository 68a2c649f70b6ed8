// The stage: hit tests, clicks, list items with the (index, object) callbacks, the draw list and
// the atlas request.
#include "platform/ui/UIStage.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// Builds an unattached object. Its position counts from whatever parent it is added to later.
UIObjectPtr Make(UIKind kind, const char* name, float2 pos, float2 size) {
    auto o = std::make_shared<UIObject>(kind, name);
    o->SetPosition(pos);
    o->SetSize(size);
    return o;
}

// Stage, Screen, Panel and Button are nested in that order, so Button lies at (100 + 20, 50 + 30)
// = (120, 80) on the stage. The members hold references of their own besides the tree's, which is
// why the tests about lifetime reset them first.
struct StageTest : ::testing::Test {
    UIStage Stage;
    UIObjectPtr Screen = Make(UIKind::Component, "screen", {0, 0}, {1280, 720});
    UIObjectPtr Panel = Make(UIKind::Group, "panel", {100, 50}, {400, 300});
    UIObjectPtr Button = Make(UIKind::Button, "button", {20, 30}, {100, 40});
    void SetUp() override {
        Stage.SetSize({1280, 720});
        Stage.AddChild(Screen);
        Screen->AddChild(Panel);
        Panel->AddChild(Button);
    }
};

TEST_F(StageTest, HitTestFindsTheTopmostTouchableObject) {
    EXPECT_EQ(Button->StageRect(), (UIRectF{120, 80, 100, 40}));
    EXPECT_EQ(Stage.HitTest({121, 81}), Button.get());
    EXPECT_EQ(Stage.HitTest({220, 120}), Button.get()) << "edges hit";
    // The point is inside both Panel and Screen, but neither a group nor a plain component takes
    // the hit.
    EXPECT_EQ(Stage.HitTest({300, 200}), nullptr) << "a group is not touchable";
    // Covers (100, 50) to (300, 250) on the stage and so lies over the whole button. Hiding it
    // uncovers the button again, and hiding Panel takes its children out of the test as well.
    UIObjectPtr cover = Make(UIKind::Button, "cover", {0, 0}, {200, 200});
    Panel->AddChild(cover);
    EXPECT_EQ(Stage.HitTest({130, 90}), cover.get()) << "drawn later, on top";
    cover->Visible = false;
    EXPECT_EQ(Stage.HitTest({130, 90}), Button.get());
    Panel->Visible = false;
    EXPECT_EQ(Stage.HitTest({130, 90}), nullptr);
}

// The listener runs on release, and only when press and release meet the same button. PointerDown
// itself reports whether the press landed on something.
TEST_F(StageTest, APressAndReleaseOnTheSameButtonClicksIt) {
    int clicks = 0;
    Button->OnClick([&] { ++clicks; });
    struct Case {
        float2 Down, Up;
        bool Lands;
        int Clicks;
    };
    const Case cases[] = {
        {{130, 90}, {150, 100}, true, 1},   // released inside
        {{130, 90}, {600, 600}, true, 0},   // dragged off
        {{600, 600}, {130, 90}, false, 0},  // pressed outside
    };
    for (const Case& c : cases) {
        clicks = 0;
        EXPECT_EQ(Stage.PointerDown(c.Down), c.Lands);
        Stage.PointerUp(c.Up);
        EXPECT_EQ(clicks, c.Clicks);
    }
}

TEST_F(StageTest, AListenerMayRemoveItsButton) {
    std::weak_ptr<UIObject> weak = Button;
    // The listener captures a raw pointer: a shared one would make the button own itself through
    // its own listener, and the weak pointer would never expire.
    Button->OnClick([this, raw = Button.get()] { Panel->RemoveChild(raw); });
    Button.reset();  // the tree holds the only reference
    Stage.PointerDown({130, 90});
    // The button is taken out of the tree while its own click is running, so it must stay alive
    // until the listener returns. Afterwards nothing may hold on to it, not even the stage's
    // record of the press.
    Stage.PointerUp({130, 90});
    EXPECT_EQ(Panel->GetChild("button"), nullptr);
    EXPECT_TRUE(weak.expired());
}

TEST_F(StageTest, AListenerMayDropTheWholeScreen) {
    int clicks = 0;
    // Removing the screen here frees Screen and Panel in the middle of the click, while the
    // fixture still holds Button. The second listener must run all the same, and Button's parent
    // must read as null rather than point to the freed panel.
    Button->OnClick([this, screen = Screen.get()] { Stage.RemoveChild(screen); });
    Button->OnClick([&] { ++clicks; });
    Panel.reset();
    Screen.reset();  // the stage held the only reference
    Stage.PointerDown({130, 90});
    Stage.PointerUp({130, 90});
    EXPECT_EQ(clicks, 1) << "every listener of the click runs";
    EXPECT_EQ(Button->Parent(), nullptr);
    EXPECT_TRUE(Stage.Root().Children().empty());
}

TEST_F(StageTest, ScaleIsAboutTheCentre) {
    Button->SetScale({2, 2});
    // The centre (170, 100) stays, so doubling 100x40 gives 200x80 starting at (70, 60).
    EXPECT_EQ(Button->StageRect(), (UIRectF{70, 60, 200, 80}));
    Panel->SetScale({0.5f, 0.5f});
    // The panel's centre (300, 200) stays; the button's rect shrinks towards it.
    EXPECT_EQ(Panel->StageRect(), (UIRectF{200, 125, 200, 150}));
    // The panel's scale works on the already doubled rect: x goes from 70 to 300 - 230 / 2 = 185,
    // y from 60 to 200 - 140 / 2 = 130, and 200x80 shrinks to 100x40.
    EXPECT_EQ(Button->StageRect(), (UIRectF{185, 130, 100, 40}));
}

TEST_F(StageTest, ListItemsAreFilledAndClickedWithTheirIndex) {
    auto item = Make(UIKind::Component, "item", {0, 0}, {150, 30});
    item->AddChild(Make(UIKind::Text, "label", {0, 0}, {150, 30}));
    UIObjectPtr list = Make(UIKind::List, "list", {600, 100}, {150, 200});
    list->ItemTemplate = item;
    list->Gap = 10;
    Screen->AddChild(list);
    std::vector<std::string> filled;
    // Runs once for each index inside SetNumItems, so the template, the gap and this callback have
    // to be set before the count. The items carry the template's name.
    list->ItemRenderer = [&](int32_t i, UIObject& o) {
        o.GetChild("label")->Text = "skill " + std::to_string(i);
        filled.push_back(o.Name() + std::to_string(i));
    };
    std::vector<std::pair<int32_t, std::string>> clicked;
    list->OnClickItem = [&](int32_t i, UIObject& o) { clicked.emplace_back(i, o.GetChild("label")->Text); };
    list->SetNumItems(3);
    EXPECT_EQ(filled, (std::vector<std::string>{"item0", "item1", "item2"}));
    ASSERT_EQ(list->NumItems(), 3);
    // Each item takes 30 of height plus a gap of 10, so the item at index 2 starts at 80. The
    // click at stage y 185 is 85 inside the list and hits it; the text it reports shows that each
    // item has a label of its own.
    EXPECT_EQ(list->Children()[2]->Position(), (float2{0, 80}));
    Stage.PointerDown({610, 185});
    Stage.PointerUp({610, 185});
    EXPECT_EQ(clicked, (std::vector<std::pair<int32_t, std::string>>{{2, "skill 2"}}));
    list->SetNumItems(1);
    EXPECT_EQ(list->NumItems(), 1);
}

TEST_F(StageTest, TheDrawListHoldsWhatIsShownBackToFront) {
    Button->Text = "Go";
    Button->color = {1, 0, 0, 1};
    Panel->Alpha = 0.5f;
    auto bar = Make(UIKind::ProgressBar, "hp", {0, 200}, {200, 10});
    bar->Value = 30;
    bar->color = {0, 0, 0, 1};
    Panel->AddChild(bar);
    auto hidden = Make(UIKind::Image, "hidden", {0, 0}, {10, 10});
    hidden->Visible = false;
    Panel->AddChild(hidden);
    std::vector<UIDrawItem> items;
    Stage.BuildDrawList(items);
    // Button gives a rect and a text, and the bar gives two entries. Screen, Panel and the hidden
    // image add none.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Source, Button.get());
    EXPECT_EQ(items[0].What, UIDrawItem::Type::Rect);
    // The panel's alpha of 0.5 is multiplied into the button's own colour, whose alpha is 1.
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
    EXPECT_EQ(items[1].What, UIDrawItem::Type::Text);
    EXPECT_EQ(items[1].Text, "Go");
    EXPECT_EQ(items[2].Source, bar.get());
    EXPECT_EQ(items[3].What, UIDrawItem::Type::Bar);
    // The fill travels as a fraction, 30 of the bar's default maximum of 100, while the rect keeps
    // the full width of 200.
    EXPECT_FLOAT_EQ(items[3].Amount, 0.3f);
    EXPECT_EQ(items[3].Rect, (UIRectF{100, 250, 200, 10}));
}

TEST_F(StageTest, AnAtlasNoPackageHoldsIsAskedForOnce) {
    std::vector<std::string> asked;
    UIStage::AtlasReply pending;
    // Keeps the reply instead of answering at once, as a slow load would. Both draw lists are
    // built while it is still open, and the second must not ask again.
    Stage.SetAtlasRequestHandler([&](const std::string& tag, UIStage::AtlasReply reply) {
        asked.push_back(tag);
        pending = std::move(reply);
    });
    Button->Sprite = "heroes#knight";
    std::vector<UIDrawItem> items;
    Stage.BuildDrawList(items);
    Stage.BuildDrawList(items);
    EXPECT_EQ(asked, (std::vector<std::string>{"heroes"}));
    EXPECT_EQ(Stage.FindAtlas("heroes", nullptr), nullptr);
    auto atlas = std::make_shared<UIAtlas>();
    atlas->Texture = "heroes.png";
    // Answering late is enough: from here the stage finds the atlas under the tag it asked for,
    // without another request.
    pending(atlas);
    ASSERT_NE(Stage.FindAtlas("heroes", nullptr), nullptr);
    EXPECT_EQ(Stage.FindAtlas("heroes", nullptr)->Texture, "heroes.png");
    EXPECT_EQ(asked.size(), 1u);
}

}  // namespace
}  // namespace platform::ui
