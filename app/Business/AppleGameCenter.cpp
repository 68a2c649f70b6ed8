/*
 * Signs in, reports achievements and moves saves between script texts and the shared game service.
 * Sign-in results are copied into the static fields before the callback runs. A save is encoded,
 * opened and committed; a load looks for the slot in the fetched list, reads it and decodes it.
 * Save failures are only logged, whereas load failures reach onError.
 */
#include "app/Business/AppleGameCenter.h"

#include <algorithm>

#include "app/Business/GameServiceBackend.h"
#include "app/Debug/Dbg.h"

namespace app {

using platform::services::SavedGameStatus;
using platform::services::SignInStatus;
using platform::services::StatusName;

// The callback runs whether or not sign-in succeeded, so callers must look at GAMECENTER_LOGIN.
// The id and name are overwritten in both cases, with whatever Authenticate left in user.
void AppleGameCenter::TryLogin(const GPGS::Callback& callBack) {
    platform::services::LocalGameService::User user;
    const SignInStatus status = GameServiceBackend::Get().Authenticate(false, user);
    GAMECENTER_LOGIN = status == SignInStatus::Success;
    GAMECENTER_USER_ID = user.Id;
    GAMECENTER_USER_NAME = user.Name;
    // The local service never has conflicting or modified saved games to report.
    if (callBack) callBack();
}

void AppleGameCenter::SetAchievement(const std::string& name) {
    auto& service = GameServiceBackend::Get();
    // Asks the service itself, not GAMECENTER_LOGIN, which holds only the result of the last
    // TryLogin.
    if (!service.Authenticated()) {
        Dbg::LogError("## Error, SetAchievement, Social.localUser.authenticated = false");
        return;
    }
    Dbg::Log("GameCenter SetAchievement:" + name);
    (void)service.ReportProgress(name, 100);
}

void AppleGameCenter::SaveGame(const std::string& filename, const std::string& jsonStr,
                               const GPGS::Callback& onSuccess) {
    if (jsonStr.empty()) return;
    // Encoding comes before Open, so a text that does not fit never touches the slot.
    std::optional<std::vector<uint8_t>> data = GameServiceBackend::ToSaveData(jsonStr);
    if (!data) {
        Dbg::LogError("IOS SaveGame refused, the text does not fit a saved game:" + filename);
        return;
    }
    auto& service = GameServiceBackend::Get();
    SavedGameStatus status = service.Open(filename);
    // Commit runs only on an opened slot, and status keeps the first failure, so the log below
    // names the step's own code.
    if (status == SavedGameStatus::Success) status = service.Commit(filename, *data);
    if (status != SavedGameStatus::Success) {
        Dbg::LogError("IOS SaveGame error:" + filename + " code:" + std::string(StatusName(status)));
        return;
    }
    if (onSuccess) onSuccess();
}

void AppleGameCenter::LoadGame(const std::string& filename, const GPGS::LoadSuccess& onSuccess,
                               const GPGS::LoadError& onError) {
    auto& service = GameServiceBackend::Get();
    std::vector<std::string> slots;
    if (SavedGameStatus fetched = service.Fetch(slots); fetched != SavedGameStatus::Success) {
        // Not "no save": a script told so would overwrite the player's progress.
        if (onError) onError("IOS LoadGame, fetch saved games error, code:" + std::string(StatusName(fetched)));
        return;
    }
    // The list decides whether a save exists: an unlisted slot is a normal "none" for a new
    // player, not an error.
    if (std::find(slots.begin(), slots.end(), filename) == slots.end()) {
        Dbg::Log("IOS LoadGame, not find save save.");
        if (onSuccess) onSuccess(std::nullopt);
        return;
    }
    Dbg::Log(filename);
    std::vector<uint8_t> bytes;
    const SavedGameStatus read = service.Read(filename, bytes);
    Dbg::Log("Got saved games!");
    if (read != SavedGameStatus::Success) {
        if (onError) onError("IOS LoadGame error, code:" + std::string(StatusName(read)));
        return;
    }
    // A slot without bytes counts as no save and never reaches the decoder, which would have to
    // find a text in it.
    if (bytes.empty()) {
        Dbg::Log("IOS LoadGame Success, no bytes");
        if (onSuccess) onSuccess(std::nullopt);
        return;
    }
    Dbg::Log("IOS LoadGame Success, bytes length:" + std::to_string(bytes.size()));
    std::string error;
    // Bytes that do not decode are reported as an error, not as "none", so a damaged save is not
    // mistaken for a missing one.
    std::optional<std::string> text = GameServiceBackend::FromSaveData(bytes, error);
    if (!text) {
        if (onError) onError("IOS LoadGame error, code:" + error);
        return;
    }
    if (onSuccess) onSuccess(text);
}

}  // namespace app
