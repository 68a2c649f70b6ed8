/*
 * Checks loading and unloading of scenes. A scene is registered as a name with a function that
 * builds its objects; LoadScene and UnloadScene only queue an operation, and the next RunFrame
 * carries it out. The recorders write their callbacks into one journal, which shows the order of
 * teardown, building and the first frame.
 */
#include "platform/engine/SceneManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "tests/platform/engine/CallbackRecorder.h"

namespace {

using namespace platform::engine;
using enginetest::CallbackRecorder;
using enginetest::Journal;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct SceneFixture : ::testing::Test {
    Engine E;
    Journal J;
    LogCapture Log;
    SceneFixture() {
        E.Scenes().Register("Scenes/Menu.scene", [this](Engine& e) {
            e.CreateObject("MenuRoot").AddComponent<CallbackRecorder>(&J);
        });
        E.Scenes().Register("Scenes/Fight.scene", [this](Engine& e) {
            e.CreateObject("FightRoot").AddComponent<CallbackRecorder>(&J);
        });
    }
    // Lists root objects scene by scene in the order the scenes were opened, then those under
    // scene id 0, where kept-alive objects live. The "(kept)" suffix tells the two groups apart.
    std::vector<std::string> RootNames() {
        std::vector<std::string> names;
        for (const SceneInfo& s : E.Scenes().OpenScenes())
            for (SceneObject* o : E.RootObjects(s.Id)) names.push_back(o->Name());
        for (SceneObject* o : E.RootObjects(0)) names.push_back(o->Name() + "(kept)");
        return names;
    }
};

TEST_F(SceneFixture, ASingleLoadDestroysAllButKeptAliveObjectsAtTheNextFrameBoundary) {
    SceneObject& kept = E.CreateObject("Kept");
    kept.SetKeptAlive(true);
    kept.AddComponent<CallbackRecorder>(&J);
    SceneObject& doomed = E.CreateObject("Doomed");
    doomed.AddComponent<CallbackRecorder>(&J);
    SceneObject& keptChild = E.CreateObject("KeptChild", &doomed.GetTransform());
    // A kept object below a doomed one: it must be saved from its parent's destruction and turn up
    // as a root of its own.
    keptChild.SetKeptAlive(true);
    E.CreateObject("UnderKept", &kept.GetTransform());
    // Gets the first callbacks of these objects over with, so that they do not mix with those of
    // the load.
    E.RunFrame();

    int completions = 0;
    auto op = E.Scenes().LoadScene("Scenes/Menu.scene", SceneLoadMode::Single);
    ASSERT_NE(op, nullptr);
    // The callback runs once the new scene is already the active one, so it may look up the
    // scene's objects.
    op->OnCompleted([&](const SceneOperation& done) {
        ++completions;
        EXPECT_EQ(done.SceneName(), "Scenes/Menu.scene");
        EXPECT_EQ(E.Scenes().ActiveScene(), done.Scene());
    });
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(E.ObjectCount(), 4u) << "nothing happens before the boundary";
    // From here the journal holds only what the boundary frame does: the old objects end, the new
    // ones are created, and then both take part in the frame.
    J.clear();
    E.RunFrame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(completions, 1);
    // The boundary opens the frame: the new scene's objects start in that same frame.
    EXPECT_THAT(J, ElementsAre("Doomed.OnDisable", "Doomed.OnDestroy", "MenuRoot.OnCreate", "MenuRoot.OnEnable",
                               "MenuRoot.Start", "Kept.FixedUpdate", "MenuRoot.FixedUpdate", "Kept.Update",
                               "MenuRoot.Update", "Kept.LateUpdate", "MenuRoot.LateUpdate"));
    EXPECT_THAT(RootNames(), ElementsAre("MenuRoot", "Kept(kept)", "KeptChild(kept)"));
    EXPECT_EQ(E.Scenes().OpenScenes().size(), 1u);
    E.RunFrame();
    EXPECT_EQ(completions, 1) << "reported once";
}

TEST_F(SceneFixture, AnAdditiveLoadKeepsWhatIsOpen) {
    E.CreateObject("Before");
    const SceneId first = E.Scenes().ActiveScene();
    int completions = 0;
    auto op = E.Scenes().LoadScene("Scenes/Fight.scene", SceneLoadMode::Additive);
    op->OnCompleted([&](const SceneOperation&) { ++completions; });
    E.RunFrame();
    // A second frame shows that the completion is not reported again.
    E.RunFrame();
    EXPECT_EQ(completions, 1);
    EXPECT_THAT(RootNames(), ElementsAre("Before", "FightRoot"));
    // An additive load adds its scene beside the others but leaves the active scene as it was, so
    // new objects still go to the first one.
    EXPECT_EQ(E.Scenes().ActiveScene(), first);
    EXPECT_EQ(E.Scenes().FindOpen("Scenes/Fight.scene"), op->Scene());
    // A completion asked for after the fact runs at once.
    op->OnCompleted([&](const SceneOperation&) { ++completions; });
    EXPECT_EQ(completions, 2);

    auto unload = E.Scenes().UnloadScene("Scenes/Fight.scene");
    ASSERT_NE(unload, nullptr);
    // Like a load, an unload takes effect only with the next frame.
    E.RunFrame();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_THAT(RootNames(), ElementsAre("Before"));
}

TEST_F(SceneFixture, LoadsRequestedInOneFrameFinishInRequestOrder) {
    std::vector<std::string> order;
    auto a = E.Scenes().LoadScene("Scenes/Menu.scene", SceneLoadMode::Single);
    // The order shows in the result as well: if the single load ran second, it would close the
    // Fight scene and FightRoot would be missing.
    auto b = E.Scenes().LoadScene("Scenes/Fight.scene", SceneLoadMode::Additive);
    a->OnCompleted([&](const SceneOperation& s) { order.push_back(s.SceneName()); });
    b->OnCompleted([&](const SceneOperation& s) { order.push_back(s.SceneName()); });
    E.RunFrame();
    EXPECT_THAT(order, ElementsAre("Scenes/Menu.scene", "Scenes/Fight.scene"));
    EXPECT_THAT(RootNames(), ElementsAre("MenuRoot", "FightRoot"));
}

TEST_F(SceneFixture, BadRequestsAreLoggedAndGiveNothing) {
    EXPECT_FALSE(E.Scenes().Register("Scenes/NoExtension", [](Engine&) {}));
    EXPECT_EQ(E.Scenes().LoadScene("Scenes/Unknown.scene", SceneLoadMode::Single), nullptr);
    EXPECT_EQ(E.Scenes().UnloadScene("Scenes/Unknown.scene"), nullptr);
    EXPECT_EQ(E.Scenes().UnloadScene(""), nullptr) << "the only open scene stays";
    // One error for each of the four refused calls above. Loads and unloads report a refusal by a
    // null operation, so callers have to check for it.
    EXPECT_EQ(Log.Count(LogLevel::Error), 4u);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "Scene 'Scenes/Unknown.scene' cannot be loaded"));
}

TEST_F(SceneFixture, ARoutineWaitsForALoadFrameByFrame) {
    struct Loader : Component {
        std::vector<uint64_t> DoneAt;
        Routine Load() {
            // The operation is held in the coroutine's frame, so it stays valid across the waits.
            auto op = GetEngine().Scenes().LoadScene("Scenes/Fight.scene", SceneLoadMode::Additive);
            while (!op->IsDone()) co_await NextFrame();
            DoneAt.push_back(GetEngine().FrameCount());
        }
    };
    SceneObject& host = E.CreateObject("Host");
    host.SetKeptAlive(true);
    auto& loader = host.AddComponent<Loader>();
    E.RunFrame();
    // Started after frame 1: the request is made at once, the load happens at the start of frame
    // 2, and the routine sees it done when it is resumed later in that same frame. The last frame
    // adds no second entry.
    loader.StartRoutine(loader.Load());
    E.RunFrame();
    E.RunFrame();
    EXPECT_THAT(loader.DoneAt, ElementsAre(2u));
}

}  // namespace
