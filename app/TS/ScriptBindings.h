// The tables through which the scripts reach the system's classes by name, one per exposed
// class, each in its own file. Installing them is part of starting the script host.
#pragma once

#include "platform/js/ClassBinding.h"
#include "platform/js/JsEnvironment.h"

#include <vector>

namespace platform::engine {
class Engine;
}

namespace app {

class JavaScriptLauncher;

platform::js::ClassBinding DbgBinding();
platform::js::ClassBinding GameEventCenterBinding();
platform::js::ClassBinding GameEventBinding();
platform::js::ClassBinding JSManagerBinding();
platform::js::ClassBinding XPlatformBinding(platform::engine::Engine& engine);
platform::js::ClassBinding XGameSettingBinding(platform::engine::Engine& engine);
platform::js::ClassBinding EnumResolutionBinding();
platform::js::ClassBinding XResourceBinding();
platform::js::ClassBinding TableDatabaseBinding();
// List views are made in env, which must outlive the installed table.
platform::js::ClassBinding FightDataBinding(platform::js::JsEnvironment& env);
platform::js::ClassBinding UIDataTransferBinding(platform::js::JsEnvironment& env);
platform::js::ClassBinding UIEventToCSharpBinding();
platform::js::ClassBinding VirtualMoveJoystickBinding();
platform::js::ClassBinding EMoveJoyModeBinding();
platform::js::ClassBinding GameRunnerBinding();
platform::js::ClassBinding TouchMgrBinding(platform::engine::Engine& engine);
platform::js::ClassBinding BattleUIBinding();
// The UI layer: FUIHelper, UIPackage, UIStage and UITween; handles of UI objects are made in env.
std::vector<platform::js::ClassBinding> UIBindings(platform::js::JsEnvironment& env, platform::engine::Engine& engine);
// The engine's scenes; the listeners the scripts add go with env.
platform::js::ClassBinding SceneManagerBinding(platform::engine::Engine& engine);
// The platform services: adverts, game services, analytics, the room client.
platform::js::ClassBinding AdSdkBinding();
platform::js::ClassBinding AdCodeBinding();
platform::js::ClassBinding GPGSBinding();
platform::js::ClassBinding AppleGameCenterBinding();
platform::js::ClassBinding SteamSdkBinding();
platform::js::ClassBinding SteamManagerBinding();
platform::js::ClassBinding AnalyticsSdkBinding();
platform::js::ClassBinding NetClientBinding();
// Instance objects are made in env, which must outlive the installed table.
platform::js::ClassBinding NetClientInstanceBinding(platform::js::JsEnvironment& env);
platform::js::ClassBinding SoundBinding(platform::engine::Engine& engine);
platform::js::ClassBinding SoundListenterBinding(platform::engine::Engine& engine);
platform::js::ClassBinding PcControllerBinding();
// The host object handed to the bootstrap module.
platform::js::ClassBinding HostBinding(JavaScriptLauncher& host);

// Installs every table as a global object; false when one failed (logged). The engine is the one
// the host runs in; it outlives the environment.
bool InstallScriptBindings(platform::js::JsEnvironment& env, platform::engine::Engine& engine);

}  // namespace app
