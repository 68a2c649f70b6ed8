/*
 * Carries sign-in, achievements and saves from the scripts to the shared game service and answers
 * through callbacks. Saving and loading both open the slot first, then commit or read, with
 * GameServiceBackend converting between text and bytes. A load that fails calls onError, but a
 * save that fails is only logged, so its caller hears nothing.
 */
#include "app/Business/GPGS.h"

#include "app/Business/GameServiceBackend.h"
#include "app/Debug/Dbg.h"

namespace app {

using platform::services::SavedGameStatus;
using platform::services::SignInStatus;
using platform::services::StatusName;

// Both public sign-ins end here. The fields are set before callBack so that it can read them, and
// it runs after a failure too: GP_LOGIN is what tells the outcome.
void GPGS::Login(bool interactive, const Callback& callBack) {
    platform::services::LocalGameService::User user;
    const SignInStatus status = GameServiceBackend::Get().Authenticate(interactive, user);
    Dbg::Log(std::string(interactive ? "登录google play, Manually Auth Result:" : "登录google play, Auto Auth Result:") +
             std::string(StatusName(status)));
    GP_LOGIN = status == SignInStatus::Success;
    GP_USER_ID = user.Id;
    GP_USER_NAME = user.Name;
    if (callBack) callBack();
}

void GPGS::TryLogin(const Callback& callBack) { Login(false, callBack); }
void GPGS::TryManualLogin(const Callback& callBack) { Login(true, callBack); }

// The result is dropped and there is no callback, so a caller cannot tell whether the service
// accepted the report.
void GPGS::SetAchievement(const std::string& name) { (void)GameServiceBackend::Get().ReportProgress(name, 100); }

// The list holds ids only. It is empty when every achievement is completed and also when the
// service lists none, and the callback runs in both cases.
void GPGS::GetNotCompleteAchievements(const ListCallback& callBack) {
    std::vector<std::string> ids;
    for (const auto& a : GameServiceBackend::Get().LoadAchievements())
        if (!a.Completed) ids.push_back(a.Id);
    if (callBack) callBack(ids);
}

void GPGS::SaveGame(const std::string& filename, const std::string& jsonStr, const Callback& onSuccess) {
    if (jsonStr.empty()) return;
    // Done before Open, so a refused text leaves an existing save as it was.
    std::optional<std::vector<uint8_t>> data = GameServiceBackend::ToSaveData(jsonStr);
    if (!data) {
        Dbg::LogError("[GPGS] save to cloud refused, the text does not fit a saved game:" + filename);
        return;
    }
    auto& service = GameServiceBackend::Get();
    if (SavedGameStatus open = service.Open(filename); open != SavedGameStatus::Success) {
        Dbg::LogError("[GPGS] save to cloud error, open:" + filename + " code:" + std::string(StatusName(open)));
        return;
    }
    // onSuccess means the commit itself succeeded, not merely that the slot was opened.
    if (service.Commit(filename, *data) == SavedGameStatus::Success) {
        if (onSuccess) onSuccess();
    } else {
        Dbg::LogError("[GPGS] save to cloud error:" + filename);
    }
}

void GPGS::LoadGame(const std::string& filename, const LoadSuccess& onSuccess, const LoadError& onError) {
    auto& service = GameServiceBackend::Get();
    // A failed open ends the load here; reporting it as "none" would let a script treat existing
    // progress as absent.
    if (SavedGameStatus open = service.Open(filename); open != SavedGameStatus::Success) {
        if (onError) onError("OpenWithAutomaticConflictResolution error, code:" + std::string(StatusName(open)));
        return;
    }
    std::vector<uint8_t> bytes;
    if (SavedGameStatus read = service.Read(filename, bytes); read != SavedGameStatus::Success) {
        if (onError) onError("ReadBinaryData error, code:" + std::string(StatusName(read)));
        return;
    }
    // No bytes means the slot holds no save. It cannot be confused with a saved empty text,
    // because SaveGame refuses those.
    if (bytes.empty()) {
        if (onSuccess) onSuccess(std::nullopt);
        return;
    }
    std::string error;
    // Fails when the bytes end before the text's declared count; the reason is passed on in error.
    std::optional<std::string> text = GameServiceBackend::FromSaveData(bytes, error);
    if (!text) {
        if (onError) onError("ReadBinaryData error, code:" + error);
        return;
    }
    if (onSuccess) onSuccess(text);
}

}  // namespace app
