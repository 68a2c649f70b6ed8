// The hero's display, the gold circle and shadow under him and the servants' chat bubbles, on a
// booted battle: views linked and bound by the real systems, the demo content's HUD and bubble
// templates, battle and engine frames run in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XResource.h"
#include "app/TS/JSCallChannel.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Hybrid/CharacterSlot.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Hybrid/HybridController.h"
#include "battle/Hybrid/HybridEntityController.h"
#include "battle/Hybrid/HybridLinkTag.h"
#include "battle/Hybrid/HybridTransform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineRandom.h"
#include "tests/battle/BootedBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using platform::engine::SceneObject;

namespace {

// Ids of the Resource rows that the fixture below writes.
constexpr int32_t HeroRow = 20, BareRow = 21, PetRow = 22;
// Row 5 has a sector of 90 degrees, row 6 one of 0.
constexpr int32_t WideAim = 5, NoAim = 6;  // character rows
// The first has chat rows in the fixture's table, the second has none.
constexpr int32_t Talker = 401, Mute = 402;  // servants' monster ids

// A booted battle with its own templates, tables and script answers. Tests add a hero's body or a
// servant, run frames and look at the views the systems have made.
struct HudBattle : test::BootedBattle {
    std::vector<std::string> Asked;  // requests of the call function
    // Read when a request arrives, so a test may change it between two bubbles.
    std::string Answer = "Stay close.";
    bool ScriptsFail = false;

    // Templates, tables and the script handler are all in place before Boot, so whatever reads
    // them during the load or later finds them.
    HudBattle() {
        W.Engine.Templates().LoadDescriptionFile(std::string(GAME_FIXTURES_DIR) + "/battle/views/Hud.json");
        W.Engine.Templates().LoadDescriptionFile(std::string(GAME_CONTENT_DIR) + "/Templates/UIBattle.json");
        app::XResource::Init(W.Engine);
        app::TableDatabase::SetHotTableText("Resource",
                                            "id\tResource\tScale\tFrameRate\tLoop\tZOffset\tAlpha\n"
                                            "20\tTests/Hero.prefab\t1\t0\tfalse\t0\t1\n"
                                            "21\tTests/Bare.prefab\t1\t0\tfalse\t0\t1\n"
                                            "22\tTests/Pet.prefab\t1\t0\tfalse\t0\t1\n");
        app::TableDatabase::SetHotTableText("Character", "id\tMoveSpeed\tAimAngle\n5\t5\t90\n6\t5\t0\n");
        // Two rows for the same servant that differ in type: 11 must be passed over and 12 said.
        app::TableDatabase::SetHotTableText("Servant/ServantChat", "id\tservantId\ttype\ttime\tprob\tsz_chat\n"
                                                                   "11\t401\t0\t3\t1\tnot said\n"
                                                                   "12\t401\t1\t3\t1\tsaid\n");
        // The handler captures this fixture, so it must not stay installed after the fixture is
        // gone.
        app::JSCallChannel::SetHandler([this](const std::string& request) {
            Asked.push_back(request);
            if (ScriptsFail) return app::JSCallResult{false, {}, "no such function"};
            return app::JSCallResult{true, Answer, {}};
        });
        Boot();
    }
    // The channel is shared by the whole process; a handler left behind would write to a destroyed
    // fixture in the next test.
    ~HudBattle() { app::JSCallChannel::SetHandler({}); }

    // The battle runs before the engine in each round, so the views show what the battle wrote in
    // the same round. A round is 0.02 s.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            W.Runner.RunFrame();
            W.Engine.RunFrame();
        }
    }
    // Gives the boot's hero a body and asks for his view.
    void DressHero(int32_t resourceId, int32_t characterId, int32_t cur, int32_t max) {
        auto& w = World();
        w.GetComponent<EntityTransform>(Hero) = {{2, 3, 0}, platform::engine::quaternion::identity(), 1};
        w.AddComponent(Hero, platform::ecs::WorldMatrix{});
        CreatureProperties c{};
        c.CurHp = cur;
        c.MaxHp = max;
        w.AddComponent(Hero, c);
        w.AddComponent(Hero, CreatureForward{{0, 1, 0}, {0, 1, 0}, false});
        w.AddComponent(Hero, CreatureMove{});
        // The link tag is the request for the view. It carries the character id too, from which
        // the aim sector's angle is looked up.
        w.AddComponent(Hero, HybridLinkTag{resourceId, HybridType::Player, characterId, 1, false, 1, false, Entity::Null()});
    }
    Entity Servant(int32_t monsterId, float3 at) {
        auto& w = World();
        const Entity e = w.CreateEntity();
        w.AddComponent(e, EntityTransform{at, platform::engine::quaternion::identity(), 1});
        w.AddComponent(e, platform::ecs::WorldMatrix{});
        // The field that holds the hero's character row holds the monster id here, and the chat
        // rows are found by it.
        w.AddComponent(e, HybridLinkTag{PetRow, HybridType::Servant, monsterId, 1, false, 1, false, Entity::Null()});
        return e;
    }
    // Up to 60 frames; true once the view's bubble exists.
    bool WaitForBubble(HybridController* c) {
        // Sixty frames are 1.2 s, more than twice the delay of a bubble, so a bubble that never
        // comes ends the wait instead of hanging the test.
        for (int i = 0; c != nullptr && c->Bubble() == nullptr && i < 60; ++i) Frame();
        return c != nullptr && c->Bubble() != nullptr;
    }
    // Null until the view is linked to the entity, and null again once the view is gone, so
    // callers test it.
    HybridController* Controller(Entity e) {
        const auto* c = World().TryGetComponent<HybridEntityController>(e);
        return c != nullptr ? c->Value.Get() : nullptr;
    }
    // Null as well while the view exists but is not yet bound, and for a hero without a view.
    PlayerHud* Hud() {
        HybridController* c = Controller(Hero);
        return c != nullptr ? c->Hud() : nullptr;
    }
    // Adding to the buffer and enabling it are separate steps: the enabled state is not set by the
    // content, so both are done for each action.
    void Act(Entity e, HybridActionType type, float value = 0) {
        HybridActionBuffer a{};
        a.HybridActionType = type;
        a.FloatValue = value;
        World().GetBuffer<HybridActionBuffer>(e).Add(a);
        World().SetBufferEnabled<HybridActionBuffer>(e, true);
    }
};

// The z turn of the aim sector in degrees.
float AimDegrees(const PlayerHud& hud) {
    const auto q = hud.Aim->GetTransform().LocalRotation();
    // A pure turn by a about z has z = sin(a/2) and w = cos(a/2), so the arc tangent gives half
    // the angle; the last factor turns radians into degrees.
    return 2 * std::atan2(q.z, q.w) * 57.29578f;
}

TEST(HybridHud, TheHudComesWithTheHerosBindingAndFollowsHisHitPointsAndPlace) {
    HudBattle b;
    LogCapture log;
    b.DressHero(HeroRow, WideAim, 50, 100);
    // The first frame makes the view and the second binds it; the display comes with the binding.
    b.Frame();
    EXPECT_EQ(b.Hud(), nullptr) << "the view waits parked for its binding";
    b.Frame();
    PlayerHud* hud = b.Hud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->Object().Name(), "PlayerHud");
    EXPECT_FLOAT_EQ(hud->HpFore->FillAmount, 0.5f);
    // Placed late in the frame over the view, in front of the battle.
    const float3 at = hud->GetTransform().Position();
    EXPECT_NEAR(at.x, 2, 1e-5f);
    EXPECT_NEAR(at.y, 3, 1e-5f);
    EXPECT_EQ(at.z, HybridController::SecondaryZ);
    EXPECT_EQ(at.z, -0.5f);
    EXPECT_FALSE(hud->Arrow->ActiveSelf());
    EXPECT_FALSE(hud->ReloadBar->ActiveSelf());

    // The gold circle and the shadow stand under him.
    SceneObject& view = b.Controller(b.Hero)->Object();
    const auto* slot = view.GetComponent<CharacterSlot>();
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->goldCircle->ActiveSelf());
    EXPECT_TRUE(slot->shadow->ActiveSelf());
    // As a child of the view the circle moves with the hero without being placed again.
    EXPECT_EQ(&slot->goldCircle->GetTransform().Parent()->Object(), &view);
    EXPECT_LT(slot->goldCircle->GetTransform().Position().y, view.GetTransform().Position().y);

    struct Hp {
        int32_t Cur, Max;
        float Fill;
    };
    // The last two cases have no maximum: 7/0 would be infinite and 0/0 not a number, and both
    // must show an empty bar.
    for (const Hp h : {Hp{100, 100, 1}, Hp{25, 100, 0.25f}, Hp{0, 100, 0}, Hp{7, 0, 0}, Hp{0, 0, 0}}) {
        // Fetched anew in every round, so no reference into the world is held while a frame runs.
        auto& c = b.World().GetComponent<CreatureProperties>(b.Hero);
        c.CurHp = h.Cur;
        c.MaxHp = h.Max;
        b.Frame();
        ASSERT_NE(b.Hud(), nullptr);
        EXPECT_FALSE(std::isnan(hud->HpFore->FillAmount)) << h.Cur << "/" << h.Max;
        EXPECT_FLOAT_EQ(hud->HpFore->FillAmount, h.Fill) << h.Cur << "/" << h.Max;
    }

    // The display is not moved by hand: one frame has to carry the entity's new place through the
    // view to it.
    b.World().GetComponent<EntityTransform>(b.Hero).Position = {-4, 1, 0};
    b.Frame();
    EXPECT_NEAR(hud->GetTransform().Position().x, -4, 1e-5f);
    EXPECT_NEAR(hud->GetTransform().Position().y, 1, 1e-5f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << ::testing::PrintToString(log.Texts(LogLevel::Error));
}

// A sector of 90 degrees is a quarter fill, centred on the facing.
TEST(HybridHud, TheAimSectorFollowsTheFacing) {
    HudBattle b;
    b.DressHero(HeroRow, WideAim, 10, 10);
    b.Frame(2);
    PlayerHud* hud = b.Hud();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->Aim->Object().ActiveSelf());
    // 90 of 360 degrees.
    EXPECT_FLOAT_EQ(hud->Aim->FillAmount, 0.25f);
    struct Facing {
        float3 Forward;
        float Degrees;
    };
    // The fill runs from one edge of the sector, so the image is turned half a sector, 45 degrees,
    // past the facing to centre it. Up is 0 + 45 = 45, right is -90 + 45 = -45, and down is 180 +
    // 45 = 225, the same turn as -135.
    for (const Facing f : {Facing{{0, 1, 0}, 45}, Facing{{1, 0, 0}, -45}, Facing{{0, -1, 0}, -135}}) {
        b.World().GetComponent<CreatureForward>(b.Hero).FaceForward = f.Forward;
        b.Frame();
        EXPECT_NEAR(AimDegrees(*hud), f.Degrees, 1e-3f) << f.Forward.x << "," << f.Forward.y;
    }
}

TEST(HybridHud, WithoutASectorOrARowTheAimIsHidden) {
    // One character has a row with an angle of 0, the other has no row; both end in the same
    // hidden sector.
    for (const int32_t character : {NoAim, 99}) {
        HudBattle b;
        b.DressHero(HeroRow, character, 10, 10);
        b.Frame(2);
        PlayerHud* hud = b.Hud();
        ASSERT_NE(hud, nullptr);
        EXPECT_FALSE(hud->Aim->Object().ActiveSelf()) << character;
        // A new facing would turn a visible sector to -45 degrees.
        b.World().GetComponent<CreatureForward>(b.Hero).FaceForward = {1, 0, 0};
        b.Frame();
        EXPECT_NEAR(AimDegrees(*hud), 0, 1e-6f) << "a hidden sector is not turned";
    }
}

// Shown on the skill's request, filled with the cool-down run so far, kept full, hidden on request;
// it stands still while the battle is paused.
TEST(HybridHud, TheReloadBarShowsFillsAndHidesOnTheSkillsRequests) {
    HudBattle b;
    b.DressHero(HeroRow, WideAim, 10, 10);
    b.Frame(2);
    PlayerHud* hud = b.Hud();
    ASSERT_NE(hud, nullptr);
    // The value is the length of the reload, 2 s here.
    b.Act(b.Hero, HybridActionType::ShowReload, 2);
    b.Frame();
    EXPECT_TRUE(hud->ReloadBar->ActiveSelf());
    EXPECT_EQ(hud->ReloadProgress->FillAmount, 0);
    // Fifty frames of 0.02 s are 1 s, half of the reload.
    b.Frame(50);
    EXPECT_NEAR(hud->ReloadProgress->FillAmount, 0.5f, 1e-4f);

    // Ten paused frames would add 0.1 to the fill if the bar went on counting.
    b.Global().SetInPause(true);
    b.Frame(10);
    EXPECT_NEAR(hud->ReloadProgress->FillAmount, 0.5f, 1e-4f) << "paused";
    b.Global().SetInPause(false);

    // One second is left, 50 frames, so these 60 run past the end of the reload.
    b.Frame(60);
    EXPECT_GT(hud->ReloadProgress->FillAmount, 0.98f);
    // A frame adds 0.01 to the fill, and the last value written lies just under 1: the bar is not
    // set to exactly full when the time is up.
    EXPECT_LT(hud->ReloadProgress->FillAmount, 1.0f);
    const float last = hud->ReloadProgress->FillAmount;
    b.Frame(10);
    EXPECT_EQ(hud->ReloadProgress->FillAmount, last) << "a full bar stays";
    EXPECT_TRUE(hud->ReloadBar->ActiveSelf());

    b.Act(b.Hero, HybridActionType::HideReload);
    b.Frame();
    EXPECT_FALSE(hud->ReloadBar->ActiveSelf());
    // A different length from the first reload, and the old bar was nearly full, so a fill left
    // over from it would show at once.
    b.Act(b.Hero, HybridActionType::ShowReload, 1);
    b.Frame();
    EXPECT_TRUE(hud->ReloadBar->ActiveSelf());
    EXPECT_EQ(hud->ReloadProgress->FillAmount, 0) << "a new reload starts empty";
}

TEST(HybridHud, AHeroTemplateWithoutItsSlotIsLoggedAndPlaysOn) {
    HudBattle b;
    LogCapture log;
    b.DressHero(BareRow, WideAim, 10, 10);
    // Three frames reach past the binding, so an error repeated in each frame would be counted
    // more than once below.
    b.Frame(3);
    EXPECT_NE(b.Hud(), nullptr);
    const auto errors = log.Texts(LogLevel::Error);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Character缺少 CharacterSlot脚本"), 1);
}

// Monster and servant views ignore the display's operations; the display goes with the hero's view.
TEST(HybridHud, OnlyTheHerosViewHasADisplayAndItGoesWithIt) {
    HudBattle b;
    b.DressHero(HeroRow, WideAim, 10, 10);
    const Entity pet = b.Servant(Talker, {0, 0, 0});
    b.Frame(2);
    HybridController* petView = b.Controller(pet);
    ASSERT_NE(petView, nullptr);
    EXPECT_EQ(petView->Hud(), nullptr);
    // The view has no display to pass these to, so the calls must come back without doing
    // anything.
    petView->ShowReload(1);
    petView->SetHp(1, 2);

    // This reference turns null when its object is destroyed; a plain pointer kept across the
    // destruction could not be tested.
    const auto hud = platform::engine::RefTo(b.Hud());
    ASSERT_NE(hud.Get(), nullptr);
    // Destroying the entity is enough: the view follows it, and the display follows the view.
    b.World().DestroyEntity(b.Hero);
    b.Frame(2);
    EXPECT_EQ(hud.Get(), nullptr);
}

// ---- the servant's bubble ----

TEST(HybridHud, AServantsBubbleComesHalfASecondAfterItsBindingAndSaysItsLine) {
    HudBattle b;
    LogCapture log;
    const Entity pet = b.Servant(Talker, {5, -2, 0});
    // Two frames make and bind the view; the delay of the bubble counts from the binding, so
    // frames are counted from here.
    b.Frame(2);
    HybridController* c = b.Controller(pet);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->BubbleDelayRunning());
    int frames = 0;
    while (c->Bubble() == nullptr && frames < 60) b.Frame(), ++frames;
    ServantBubble* bubble = c->Bubble();
    ASSERT_NE(bubble, nullptr);
    // Half a second is 25 frames of 0.02 s; one frame either way allows for rounding and for the
    // frame in which the delay starts.
    EXPECT_GE(frames, 24);
    EXPECT_LE(frames, 26);
    EXPECT_FALSE(c->BubbleDelayRunning());
    // Only the row of type 1 is said; its text comes from the scripts by its id.
    EXPECT_EQ(bubble->ChosenId(), 12);
    // One request for one bubble: the text is asked for once and then kept.
    ASSERT_EQ(b.Asked.size(), 1u);
    EXPECT_EQ(b.Asked[0], R"({"func":"GetServantChatFunc","args":12})");
    EXPECT_EQ(bubble->chat->Text, "Stay close.");
    // The time comes from the chosen row.
    EXPECT_FLOAT_EQ(bubble->ContTime(), 3);
    const float3 at = bubble->GetTransform().Position();
    EXPECT_NEAR(at.x, 5, 1e-5f);
    EXPECT_NEAR(at.y, -2, 1e-5f);
    EXPECT_EQ(at.z, -0.5f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << ::testing::PrintToString(log.Texts(LogLevel::Error));
}

// Hidden, opening for 0.2 s, shown, closing 0.2 s before its time is up and gone 0.1 s later.
TEST(HybridHud, TheBubbleOpensStaysItsTimeClosesAndDestroysItself) {
    HudBattle b;
    const Entity pet = b.Servant(Talker, {0, 0, 0});
    b.Frame(2);
    HybridController* c = b.Controller(pet);
    ASSERT_TRUE(b.WaitForBubble(c));
    // Held as a reference that becomes null, since the bubble destroys itself before the test
    // ends.
    const auto bubble = platform::engine::RefTo(c->Bubble());
    const float full = 0.01f;  // the template's scale
    EXPECT_EQ(bubble->GetTransform().LocalScale().x, 0) << "hidden until it opens";
    b.Frame(5);  // 0.1 s
    // After five frames the scale stands at 0.08 s of the 0.2 s opening: four of the five have
    // moved it.
    EXPECT_NEAR(bubble->GetTransform().LocalScale().x, full * 0.4f, 1e-6f);
    b.Frame(6);
    EXPECT_FLOAT_EQ(bubble->GetTransform().LocalScale().x, full);
    EXPECT_FALSE(bubble->Opening());
    // Starts at 11 because 5 + 6 frames have already run since the bubble appeared.
    int frames = 11;
    while (!bubble->Closing() && frames < 200) b.Frame(), ++frames;
    // The row's 3 s less the 0.2 s closing, about 140 frames.
    EXPECT_NEAR(frames * 0.02f, 2.8f, 0.03f);
    EXPECT_FLOAT_EQ(bubble->GetTransform().LocalScale().x, full);
    while (bubble.Get() != nullptr && frames < 200) b.Frame(), ++frames;
    // The bubble goes 0.1 s after the closing starts, about 145 frames in all and before its full
    // 3 s are up.
    EXPECT_NEAR(frames * 0.02f, 2.9f, 0.05f);
    // The controller does not keep a dangling pointer: it reports no bubble once the object is
    // gone.
    EXPECT_EQ(c->Bubble(), nullptr);
}

TEST(HybridHud, TheBubbleGoesWithTheServantsView) {
    HudBattle b;
    const Entity pet = b.Servant(Talker, {0, 0, 0});
    b.Frame(2);
    HybridController* c = b.Controller(pet);
    ASSERT_TRUE(b.WaitForBubble(c));
    const auto bubble = platform::engine::RefTo(c->Bubble());
    // The bubble has most of its 3 s left here, so its own end cannot be the cause of its going.
    b.World().DestroyEntity(pet);
    b.Frame(2);
    EXPECT_EQ(bubble.Get(), nullptr);
}

// Destroyed before the half second is up, the view stops the routine and no bubble is ever made.
TEST(HybridHud, AViewGoneBeforeTheDelayMakesNoBubble) {
    HudBattle b;
    const Entity pet = b.Servant(Talker, {0, 0, 0});
    b.Frame(2);
    // With the two frames above this is at most 0.24 s, less than half of the delay.
    b.Frame(10);
    const size_t objects = b.W.Engine.ObjectCount();
    b.World().DestroyEntity(pet);
    // Another 0.8 s, well past the moment at which the bubble would have been made.
    b.Frame(40);
    EXPECT_TRUE(b.Asked.empty()) << "a bubble would have asked for its line";
    // The view's objects are gone and none has taken their place.
    EXPECT_LT(b.W.Engine.ObjectCount(), objects);
}

// A servant without chat rows, or whose text the scripts cannot give: one error, no bubble, and
// nothing more in the frames after.
TEST(HybridHud, AServantWithoutALineGetsNoBubbleAndOneError) {
    struct Case {
        int32_t Servant;
        bool ScriptsFail;
        const char* Error;
    };
    // The first servant fails at the table and the second at the script call, whose own message
    // ends up at the end of the error.
    for (const Case k : {Case{Mute, false, "找不到英灵的对话气泡配置, servantId:402  type:1"},
                         Case{Talker, true, "英灵的对话气泡配置异常, servantId:401  type:1 no such function"}}) {
        HudBattle b;
        b.ScriptsFail = k.ScriptsFail;
        LogCapture log;
        const Entity pet = b.Servant(k.Servant, {0, 0, 0});
        // These 0.8 s include the binding and the delay, so the attempt to make the bubble has
        // been made.
        b.Frame(40);
        HybridController* c = b.Controller(pet);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Bubble(), nullptr) << k.Servant;
        // Two more seconds show that a failed bubble is not tried again.
        b.Frame(100);
        // The boot fixture's battle logs its own errors; the bubble's come once.
        const auto errors = log.Texts(LogLevel::Error);
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [](const std::string& t) { return t.find("对话气泡") != std::string::npos; }),
                  1)
            << k.Servant;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string(k.Error)), 1) << k.Servant;
    }
}

// The rows lie end to end on the weight line; the earlier row wins a shared end.
TEST(HybridHud, TheChatRowIsDrawnByWeight) {
    auto row = [](int32_t id, float prob) {
        auto r = std::make_shared<app::ServantChatDeploy>();
        r->id = id;
        r->prob = prob;
        return std::shared_ptr<const app::ServantChatDeploy>(r);
    };
    struct Case {
        std::vector<float> Weights;
        float Draw;
        int32_t Chosen;  // 0: none
    };
    // With weights 1 and 3 row 1 ends at 1 and row 2 at 4, and the first row whose end is not
    // below the draw wins. So 1 picks row 1, 1.0001 picks row 2 and 4.5 lies past the end and
    // picks none. A row of weight 0 still wins a draw of 0, while with -1 and 1 the ends are -1
    // and 0, and a draw of 0 goes to row 2.
    const Case cases[] = {
        {{1, 3}, 0, 1},     {{1, 3}, 0.5f, 1}, {{1, 3}, 1, 1},   {{1, 3}, 1.0001f, 2},
        {{1, 3}, 4, 2},     {{0, 0}, 0, 1},    {{0, 2}, 0, 1},   {{0, 2}, 0.1f, 2},
        {{1, 3}, 4.5f, 0},  {{-1, 1}, 0, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::shared_ptr<const app::ServantChatDeploy>> rows;
        for (size_t i = 0; i < c.Weights.size(); ++i) rows.push_back(row(static_cast<int32_t>(i + 1), c.Weights[i]));
        std::vector<ServantBubble::ServantChatRandom> line;
        float total = 0;
        for (float w : c.Weights) total += w;
        // LayOut fills the line and returns its length. The exact comparison holds because the sum
        // above adds the weights in the same order.
        EXPECT_EQ(ServantBubble::LayOut(rows, line), total);
        const auto* picked = ServantBubble::Pick(line, c.Draw);
        // A draw past the end gives null, which is turned into the table's 0 for no row.
        EXPECT_EQ(picked != nullptr ? picked->Deploy->id : 0, c.Chosen) << c.Draw;
    }
}

// The draw is the engine's: with the same seed the bubble picks what the engine's source gives.
TEST(HybridHud, TheBubblesDrawComesFromTheEnginesRandomSource) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        HudBattle b;
        // Replaces the fixture's chat rows by two of type 1 with weights 1 and 3, so that either
        // can be drawn.
        app::TableDatabase::SetHotTableText("Servant/ServantChat", "id\tservantId\ttype\ttime\tprob\tsz_chat\n"
                                                                   "12\t401\t1\t3\t1\ta\n13\t401\t1\t3\t3\tb\n");
        platform::engine::EngineRandom::Seed(seed);
        const float r = platform::engine::EngineRandom::Range(0.0f, 4.0f);
        // Seeded again after the trial draw, so the bubble's draw starts from the same state and
        // gets the same number as r.
        platform::engine::EngineRandom::Seed(seed);
        SceneObject* object = b.W.Engine.Instantiate(*b.W.Engine.Templates().Find(HybridController::BubblePath));
        auto* bubble = object->GetComponent<ServantBubble>();
        // This bubble has no view to start it, so it is initialised by hand and skips the delay.
        bubble->Init(Talker);
        // Row 12 covers the line up to 1, its end included, and row 13 the rest up to 4.
        EXPECT_EQ(bubble->ChosenId(), r <= 1 ? 12 : 13) << seed << " drew " << r;
    }
    // The source is shared by the whole process, so the default seed is put back for the tests
    // that follow.
    platform::engine::EngineRandom::Seed(platform::engine::EngineRandom::DefaultSeed);
}

// A long line makes the background taller; a short one leaves it as the template has it.
TEST(HybridHud, TheBackgroundGrowsWithTheText) {
    HudBattle b;
    auto* object = b.W.Engine.Instantiate(*b.W.Engine.Templates().Find(HybridController::BubblePath));
    auto* bubble = object->GetComponent<ServantBubble>();
    // Taken before Init, which may already change the height.
    const float before = bubble->bg->Size.y;
    bubble->Init(Talker);
    // The background takes the height of the text plus 20, but does not shrink below the
    // template's height.
    EXPECT_EQ(bubble->bg->Size.y, std::max(before, bubble->chat->PreferredSize().y + 20));
    // The handler reads the answer at each request, so the next bubble gets three lines while the
    // first keeps its text.
    b.Answer = "one\ntwo\nthree";
    auto* tall = b.W.Engine.Instantiate(*b.W.Engine.Templates().Find(HybridController::BubblePath))
                     ->GetComponent<ServantBubble>();
    tall->Init(Talker);
    // Makes sure that three lines really need more than the template's height; otherwise the next
    // check would say nothing about growing.
    EXPECT_GT(tall->chat->PreferredSize().y + 20, before);
    EXPECT_EQ(tall->bg->Size.y, tall->chat->PreferredSize().y + 20);
}

}  // namespace
