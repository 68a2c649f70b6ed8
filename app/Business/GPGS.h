// The Android game services for the scripts: sign-in, achievements and one cloud save per slot
// name, over the machine's game service (GameServiceBackend). Main thread; every callback runs
// before the call returns.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

class GPGS {
public:
    using Callback = std::function<void()>;
    using ListCallback = std::function<void(const std::vector<std::string>&)>;
    using LoadSuccess = std::function<void(const std::optional<std::string>&)>;
    using LoadError = std::function<void(const std::string&)>;

    static inline bool GP_LOGIN = false;
    static inline std::string GP_USER_ID;
    static inline std::string GP_USER_NAME;

    static void TryLogin(const Callback& callBack);
    static void TryManualLogin(const Callback& callBack);
    static void SetAchievement(const std::string& name);
    static void GetNotCompleteAchievements(const ListCallback& callBack);
    // An empty text, or one of 65,536 UTF-8 bytes or more, is never saved and onSuccess is not
    // called (logged).
    static void SaveGame(const std::string& filename, const std::string& jsonStr, const Callback& onSuccess);
    // onSuccess(none) for a slot never written; a failed open or read reaches onError.
    static void LoadGame(const std::string& filename, const LoadSuccess& onSuccess, const LoadError& onError);

private:
    static void Login(bool interactive, const Callback& callBack);
};

}  // namespace app
