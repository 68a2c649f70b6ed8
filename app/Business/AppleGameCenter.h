// The iOS game center for the scripts: sign-in, achievements and cloud saves, over the machine's
// game service (GameServiceBackend). Main thread; every callback runs before the call returns.
#pragma once

#include <string>

#include "app/Business/GPGS.h"

namespace app {

class AppleGameCenter {
public:
    static inline bool GAMECENTER_LOGIN = false;
    static inline std::string GAMECENTER_USER_ID;
    static inline std::string GAMECENTER_USER_NAME;

    static void TryLogin(const GPGS::Callback& callBack);
    static void SetAchievement(const std::string& name);
    // As GPGS.SaveGame.
    static void SaveGame(const std::string& filename, const std::string& jsonStr, const GPGS::Callback& onSuccess);
    // A missing or empty slot gives onSuccess(none); a failed list fetch or read reaches onError.
    static void LoadGame(const std::string& filename, const GPGS::LoadSuccess& onSuccess,
                         const GPGS::LoadError& onError);
};

}  // namespace app
