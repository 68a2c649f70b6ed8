// AtlasMgr: the UI layer's late atlas requests answered from "Atlas/<tag>.spriteatlas", cached per
// tag, misses included.
#include "app/Game/AtlasMgr.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/Game/UILayer.h"
#include "app/Resource/XResource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UISpriteAtlas.h"

namespace app {
namespace {

using platform::engine::LogCapture;
using platform::engine::LogLevel;

// AtlasMgr and UILayer keep their state in statics, so every test starts and ends by resetting it.
// The engine, by contrast, is new for each test.
class AtlasMgrTest : public testing::Test {
protected:
    void SetUp() override {
        XResource::Init(Engine);
        // With the flag left set by an earlier test, Init could take itself for done and never
        // hook up this test's engine.
        AtlasMgr::_bInit = false;
        AtlasMgr::SpriteCache.clear();
        UILayer::Clear();
        auto atlas = std::make_shared<platform::ui::UIAtlas>();
        atlas->Texture = "heroes.png";
        atlas->Cells["knight"] = {0, 0, 32, 32};
        Engine.Templates().Create("Atlas/heroes.spriteatlas", "heroes").AddComponent<platform::ui::UISpriteAtlas>().Atlas =
            atlas;
        // A template that exists but carries no UISpriteAtlas component, for the case of a found
        // object of the wrong kind.
        Engine.Templates().Create("Atlas/junk.spriteatlas", "junk");
    }
    void TearDown() override {
        // The stage is static and outlives this fixture's Engine, so a handler left on it could be
        // called after that engine is gone.
        UILayer::Stage.SetAtlasRequestHandler(nullptr);
        AtlasMgr::_bInit = false;
        AtlasMgr::SpriteCache.clear();
        UILayer::Clear();
    }
    std::shared_ptr<platform::ui::UIObject> ShowSprite(const char* sprite) {
        auto image = std::make_shared<platform::ui::UIObject>(platform::ui::UIKind::Image, "img");
        image->Sprite = sprite;
        UILayer::Stage.AddChild(image);
        return image;
    }
    LogCapture Quiet;
    platform::engine::Engine Engine;
};

TEST_F(AtlasMgrTest, InitHooksTheStagesAtlasRequests) {
    AtlasMgr::Init(Engine);
    // A second Init must be harmless.
    AtlasMgr::Init(Engine);
    Engine.RunFrame();
    ShowSprite("heroes#knight");
    std::vector<platform::ui::UIDrawItem> items;
    // Building the draw list is what makes the stage ask for the missing atlas, so it has to come
    // before FindAtlas.
    UILayer::Stage.BuildDrawList(items);
    const platform::ui::UIAtlas* atlas = UILayer::Stage.FindAtlas("heroes", nullptr);
    ASSERT_NE(atlas, nullptr) << "the renderer's request was answered";
    EXPECT_EQ(atlas->Texture, "heroes.png");
}

TEST_F(AtlasMgrTest, AFailedTagIsAnsweredFromTheCacheWithoutASecondLoad) {
    {
        // The inner scope ends this capture before the next one starts, so the errors of the first
        // load are not counted again below.
        LogCapture log;
        EXPECT_EQ(AtlasMgr::LoadSprite("ghost"), nullptr);
        // The package layer below names its own miss first; the atlas line comes last.
        const std::vector<std::string> errors = log.Texts(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back(), "load atlas emptyghost  Atlas/ghost.spriteatlas");
        EXPECT_EQ(std::count(errors.begin(), errors.end(), errors.back()), 1);
    }
    // The template exists from here on, so a second lookup would find it. The silent null shows
    // that the remembered miss answered instead.
    Engine.Templates().Create("Atlas/ghost.spriteatlas", "ghost").AddComponent<platform::ui::UISpriteAtlas>();
    LogCapture log;
    EXPECT_EQ(AtlasMgr::LoadSprite("ghost"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(AtlasMgr::SpriteCache.contains("ghost"));
}

TEST_F(AtlasMgrTest, AnObjectThatIsNoAtlasIsKeptAsNull) {
    LogCapture log;
    EXPECT_EQ(AtlasMgr::LoadSprite("junk"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // The key is tested with contains because a null result alone cannot tell a kept null from an
    // entry that was never made.
    ASSERT_TRUE(AtlasMgr::SpriteCache.contains("junk"));
    EXPECT_NE(AtlasMgr::LoadSprite("heroes"), nullptr);
    // The line above has already filled this entry. Without it, operator[] could add a null of its
    // own.
    EXPECT_EQ(AtlasMgr::LoadSprite("heroes"), AtlasMgr::SpriteCache["heroes"]);
}

}  // namespace
}  // namespace app
