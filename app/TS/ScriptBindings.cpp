/*
 * Fills one script environment with the class tables: the fixed list of single tables first, then
 * the group the UI layer returns, folding every outcome into one result.
 */
#include "app/TS/ScriptBindings.h"

namespace app {

bool InstallScriptBindings(platform::js::JsEnvironment& env, platform::engine::Engine& engine) {
    bool ok = true;
    // Install stands left of && so that it runs for every table even after a failure; with ok
    // first, one false would skip all the tables after it.
    for (const platform::js::ClassBinding& binding :
         {DbgBinding(), GameEventCenterBinding(), GameEventBinding(), JSManagerBinding(), XPlatformBinding(engine),
          XGameSettingBinding(engine), EnumResolutionBinding(), XResourceBinding(), TableDatabaseBinding(),
          FightDataBinding(env), UIDataTransferBinding(env), UIEventToCSharpBinding(), VirtualMoveJoystickBinding(),
          EMoveJoyModeBinding(), GameRunnerBinding(), TouchMgrBinding(engine), BattleUIBinding(),
          SceneManagerBinding(engine), AdSdkBinding(), AdCodeBinding(), GPGSBinding(), AppleGameCenterBinding(),
          SteamSdkBinding(), SteamManagerBinding(), AnalyticsSdkBinding(), NetClientBinding(),
          NetClientInstanceBinding(env), SoundBinding(engine), SoundListenterBinding(engine), PcControllerBinding()})
        ok = env.Install(binding) && ok;
    for (const platform::js::ClassBinding& binding : UIBindings(env, engine)) ok = env.Install(binding) && ok;
    return ok;
}

}  // namespace app
