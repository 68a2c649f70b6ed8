/*
 * Checks how view components get their references from template descriptions and keep them through
 * instantiation. Readers registered with the engine's template library turn path texts into
 * references, and each copy must then point at its own objects, not at the template's. The shipped
 * demo descriptions are tried first, then descriptions that must be refused, and last a template
 * built in code without any reader.
 */
#include "battle/Hybrid/ViewTemplateReaders.h"

#include <gtest/gtest.h>

#include <string>

#include "app/Resource/MaterialDetail.h"
#include "battle/Hybrid/CharacterSlot.h"
#include "battle/Hybrid/HybridController.h"
#include "battle/Hybrid/PlayerHud.h"
#include "battle/Hybrid/ServantBubble.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

using namespace battle;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

namespace {

// An engine with the readers already registered. They have to be in place before any description
// is loaded, since loading is what calls on them for the component types.
struct Readers {
    platform::engine::Engine E;
    Readers() {
        app::MaterialDetail::RegisterTemplateReader(E.Templates());
        RegisterViewTemplateReaders(E.Templates());
    }
};

TEST(ViewTemplateReaders, TheDemoContentsDescriptionsLoadCleanly) {
    Readers r;
    LogCapture log;
    // The count matters as much as the clean log: an empty or missing folder might log nothing and
    // would otherwise pass.
    EXPECT_GT(r.E.Templates().LoadDescriptionFolder(std::string(GAME_CONTENT_DIR) + "/Templates"), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << ::testing::PrintToString(log.Texts(LogLevel::Error));
    EXPECT_NE(r.E.Templates().Find("Common/Shadow.prefab"), nullptr);
}

// Every reference of the demo's pieces points at an object of its copy.
TEST(ViewTemplateReaders, TheDemoPiecesFindEveryReferenceInTheirCopies) {
    Readers r;
    r.E.Templates().LoadDescriptionFolder(std::string(GAME_CONTENT_DIR) + "/Templates");
    auto copy = [&](const char* path) { return r.E.Instantiate(*r.E.Templates().Find(path)); };

    auto* hudObject = copy(HybridController::HudPath);
    auto* hud = hudObject->GetComponent<PlayerHud>();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->ResolveReferences());
    // The canvas sits on the root of the HUD, so its reference must lead back to the very object
    // that was instantiated.
    EXPECT_EQ(&hud->Canvas->Object(), hudObject);
    EXPECT_EQ(hud->HpFore->Fill, platform::engine::FillMethod::Horizontal);
    EXPECT_EQ(hud->ReloadProgress->Fill, platform::engine::FillMethod::Horizontal);
    EXPECT_EQ(hud->Aim->Fill, platform::engine::FillMethod::Radial360);
    // A reference left pointing into the template would also be non-null; this check tells the two
    // apart.
    EXPECT_FALSE(hud->Aim->Object().IsTemplate());

    auto* bubble = copy(HybridController::BubblePath)->GetComponent<ServantBubble>();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->ResolveReferences());

    auto* hero = copy("Character/Warden.prefab");
    auto* slot = hero->GetComponent<CharacterSlot>();
    ASSERT_NE(slot, nullptr);
    // The result is not tested here; the two references needed are checked one by one before they
    // are followed.
    slot->ResolveReferences();
    ASSERT_NE(slot->goldCircle.Get(), nullptr);
    ASSERT_NE(slot->shadow.Get(), nullptr);
    EXPECT_FALSE(slot->goldCircle->ActiveSelf()) << "shown by the view controller";
    EXPECT_EQ(&slot->shadow->GetTransform().Parent()->Object(), hero);
}

// One wrong component is enough to refuse its whole template, and the message has to name the key.
// The cases are a key in the wrong case, a number and a list where a path text belongs.
TEST(ViewTemplateReaders, BadReferencesAreRefused) {
    struct Case {
        const char* Component;
        const char* Message;
    };
    const Case cases[] = {
        {R"({"type": "CharacterSlot", "goldcircle": "A"})", "unknown key \"goldcircle\""},
        {R"({"type": "PlayerHud", "HpFore": 3})", "\"HpFore\" is not a path text"},
        {R"({"type": "ServantBubble", "chat": ["Bg", "Chat"]})", "\"chat\" is not a path text"},
    };
    for (const Case& c : cases) {
        // A new engine and log for each case, because every case loads the same path "A.prefab"
        // and must not find another's template or messages.
        Readers r;
        LogCapture log;
        // Wraps the component in the smallest description around it, so that the component is the
        // only thing that can be refused.
        const std::string text =
            std::string(R"({"templates": [{"path": "A.prefab", "root": {"name": "A", "components": [)") + c.Component + "]}}]}";
        EXPECT_EQ(r.E.Templates().LoadDescriptions(text, "case.json"), 0u) << c.Component;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.Message)) << ::testing::PrintToString(log.Texts(LogLevel::Error));
    }
}

// A template built in code sets its references directly; the copy's point at the copy's objects.
TEST(ViewTemplateReaders, ReferencesSetInCodeFollowTheCopy) {
    platform::engine::Engine e;
    auto& root = e.Templates().Create("Tests/Slot.prefab", "Slot");
    auto& circle = e.CreateObject("Circle", &root.GetTransform());
    auto& slot = root.AddComponent<CharacterSlot>();
    // The reference is set straight to the object, so no path is involved and ResolveReferences()
    // is not called in this test.
    slot.goldCircle.Value = platform::engine::RefTo(&circle);
    auto* copy = e.Instantiate(root);
    auto* copied = copy->GetComponent<CharacterSlot>();
    ASSERT_NE(copied->goldCircle.Get(), nullptr);
    // Not being the template's circle is half of the proof; the parent check below adds that it
    // belongs to this copy.
    EXPECT_NE(copied->goldCircle.Get(), &circle);
    EXPECT_EQ(&copied->goldCircle->GetTransform().Parent()->Object(), copy);
    // A reference that was never set stays null in the copy.
    EXPECT_EQ(copied->shadow.Get(), nullptr);
}

}  // namespace
