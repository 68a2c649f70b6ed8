/*
 * Ties each start-up scene's content name to a lambda that builds its objects, and asks the engine
 * for the first one. The name passed to LoadScene has to equal the registered one, so both sides
 * go through SceneName.
 */
#include "app/Startup/StartScenes.h"

#include <string>

#include "app/Resource/XPath.h"
#include "app/Startup/FirstStart.h"
#include "app/Startup/GameInit.h"
#include "app/Startup/UILoadingScreen.h"
#include "app/TS/JSManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace app {
namespace {

std::string SceneName(std::string_view path) { return std::string(XPath::ContentURL) + std::string(path); }

}  // namespace

void RegisterStartScenes(platform::engine::Engine& engine, std::function<std::shared_ptr<ILoadingScreen>()> screen) {
    // The lambda keeps its own copy of screen, because it runs when the scene is built, after this
    // function has returned.
    engine.Scenes().Register(SceneName(FirstScene), [screen](platform::engine::Engine& e) {
        FirstStart& first = e.CreateObject("FirstStart").AddComponent<FirstStart>();
        first.Screen = screen ? screen() : std::make_shared<UILoadingScreen>(e);
    });
    engine.Scenes().Register(SceneName(FirstStart::LauncherScene), [](platform::engine::Engine& e) {
        e.CreateObject("GameInit").AddComponent<GameInit>();
        e.CreateObject("main").AddComponent<JSManager>();
    });
}

void LoadFirstScene(platform::engine::Engine& engine) {
    engine.Scenes().LoadScene(SceneName(FirstScene), platform::engine::SceneLoadMode::Single);
}

}  // namespace app
