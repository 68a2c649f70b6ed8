// The desktop store build's service: no store binding exists, so these stubs give the results the
// scripts rely on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace app {

class SteamManager {
public:
    static bool Initialized() { return false; }
};

class SteamSdk {
public:
    static inline bool STEAM_LOGIN = false;
    static inline std::string STEAM_USER_ID;
    // Nothing sets it.
    static inline SteamManager* Inst = nullptr;

    static void Init(const std::function<void()>& callBack) {
        if (callBack) callBack();
    }
    static bool SetAchievement(const std::string&) { return false; }
    static bool DebugClearAchievement(const std::string&) { return false; }
    static bool CheckHasAchievement(const std::string&) { return false; }
    static int32_t GetAchievementProgress(const std::string&) { return 0; }
    static bool SetAchievementProgress(const std::string&, int32_t) { return false; }
    static void SyncAchievement() {}
    // Called every frame by the start-up chain.
    static void Update() {}
    static std::string GetLanguage() { return ""; }
};

}  // namespace app
