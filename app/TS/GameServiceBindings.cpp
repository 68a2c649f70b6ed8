// The game-service classes for the scripts: GPGS, AppleGameCenter and the desktop store's
// SteamSdk and SteamManager. The login statics are read-only; callbacks are plain functions.
#include "app/Business/AppleGameCenter.h"
#include "app/Business/GPGS.h"
#include "app/Business/SteamSdk.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::NativeCall;
using platform::js::ScriptFunction;
using platform::js::ScriptValue;
using platform::js::StringList;

namespace {

using Done = ScriptFunction<void()>;
using Loaded = ScriptFunction<void(std::optional<std::string>)>;
using Failed = ScriptFunction<void(std::string)>;

// The wrappers in this group adapt a script function to the native callback type. The lambda
// refers to the callBack parameter, which lives only until the wrapper returns, so it is valid
// just for calls made before then.
void TryLogin(Done callBack) { GPGS::TryLogin([&] { callBack(); }); }
void TryManualLogin(Done callBack) { GPGS::TryManualLogin([&] { callBack(); }); }
void GetNotCompleteAchievements(ScriptFunction<void(StringList)> callBack) {
    // The ids arrive as a plain vector of strings and are passed on as a StringList, the type the
    // script function is declared with.
    GPGS::GetNotCompleteAchievements([&](const std::vector<std::string>& ids) { callBack(ids); });
}
void SaveGame(std::string filename, std::string jsonStr, Done onSuccess) {
    GPGS::SaveGame(filename, jsonStr, [&] { onSuccess(); });
}
// Takes two script functions, one for each outcome. onSuccess may receive an empty optional, which
// keeps a load without text apart both from an empty string and from an error reported through
// onError.
void LoadGame(std::string filename, Loaded onSuccess, Failed onError) {
    GPGS::LoadGame(filename, [&](const std::optional<std::string>& text) { onSuccess(text); },
                   [&](const std::string& error) { onError(error); });
}
// The Game Center wrappers need names of their own, because TryLogin, SaveGame and LoadGame with
// these parameters are already defined above in the same namespace.
void GameCenterLogin(Done callBack) { AppleGameCenter::TryLogin([&] { callBack(); }); }
void GameCenterSave(std::string filename, std::string jsonStr, Done onSuccess) {
    AppleGameCenter::SaveGame(filename, jsonStr, [&] { onSuccess(); });
}
void GameCenterLoad(std::string filename, Loaded onSuccess, Failed onError) {
    AppleGameCenter::LoadGame(filename, [&](const std::optional<std::string>& text) { onSuccess(text); },
                              [&](const std::string& error) { onError(error); });
}
void SteamInit(Done callBack) { SteamSdk::Init([&] { callBack(); }); }

}  // namespace

// Functions that take a callback are bound through the wrappers above, which the unqualified names
// refer to. SetAchievement has no wrapper and is bound directly from GPGS.
ClassBinding GPGSBinding() {
    ClassBinding b("GPGS");
    b.Function("TryLogin", &TryLogin)
        .Function("TryManualLogin", &TryManualLogin)
        .Function("SetAchievement", &GPGS::SetAchievement)
        .Function("GetNotCompleteAchievements", &GetNotCompleteAchievements)
        .Function("SaveGame", &SaveGame)
        .Function("LoadGame", &LoadGame)
        .ReadOnlyField("GP_LOGIN", GPGS::GP_LOGIN)
        .ReadOnlyField("GP_USER_ID", GPGS::GP_USER_ID)
        .ReadOnlyField("GP_USER_NAME", GPGS::GP_USER_NAME);
    return b;
}

// Scripts see the same function names as on GPGS, though the wrappers behind them are named
// differently. There is no counterpart here to TryManualLogin or GetNotCompleteAchievements.
ClassBinding AppleGameCenterBinding() {
    ClassBinding b("AppleGameCenter");
    b.Function("TryLogin", &GameCenterLogin)
        .Function("SetAchievement", &AppleGameCenter::SetAchievement)
        .Function("SaveGame", &GameCenterSave)
        .Function("LoadGame", &GameCenterLoad)
        .ReadOnlyField("GAMECENTER_LOGIN", AppleGameCenter::GAMECENTER_LOGIN)
        .ReadOnlyField("GAMECENTER_USER_ID", AppleGameCenter::GAMECENTER_USER_ID)
        .ReadOnlyField("GAMECENTER_USER_NAME", AppleGameCenter::GAMECENTER_USER_NAME);
    return b;
}

// Only Init goes through a wrapper, for its callback; the other functions are bound straight from
// SteamSdk. Inst reads as null every time, so scripts have to use the functions on the class
// itself and not go through an instance.
ClassBinding SteamSdkBinding() {
    ClassBinding b("SteamSdk");
    b.Function("Init", &SteamInit)
        .Function("SetAchievement", &SteamSdk::SetAchievement)
        .Function("DebugClearAchievement", &SteamSdk::DebugClearAchievement)
        .Function("CheckHasAchievement", &SteamSdk::CheckHasAchievement)
        .Function("GetAchievementProgress", &SteamSdk::GetAchievementProgress)
        .Function("SetAchievementProgress", &SteamSdk::SetAchievementProgress)
        .Function("SyncAchievement", &SteamSdk::SyncAchievement)
        .Function("Update", &SteamSdk::Update)
        .Function("GetLanguage", &SteamSdk::GetLanguage)
        .ReadOnlyField("STEAM_LOGIN", SteamSdk::STEAM_LOGIN)
        .ReadOnlyField("STEAM_USER_ID", SteamSdk::STEAM_USER_ID)
        .Property("Inst", [](NativeCall&) { return ScriptValue::Null(); });
    return b;
}

ClassBinding SteamManagerBinding() {
    ClassBinding b("SteamManager");
    // Scripts read this without parentheses, yet each read calls the native function, so the value
    // is current and not one stored when the binding was made.
    b.Property("Initialized", [](NativeCall&) { return ScriptValue(SteamManager::Initialized()); });
    return b;
}

}  // namespace app
