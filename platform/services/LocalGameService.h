// A stand-in phone game service kept in files of one folder: sign-in, achievements and named
// saved-game slots. What sign-in answers and which requests fail come from settings, and each
// status can be forced by a test. Without settings the service is not available: sign-in ends
// with an internal error and every saved-game request fails the same way. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::services {

enum class SignInStatus : int32_t { Success = 0, InternalError = 1, Canceled = 2 };
enum class SavedGameStatus : int32_t {
    Success = 1,
    TimeoutError = -1,
    InternalError = -2,
    AuthenticationError = -3,
    BadInputError = -4
};
std::string_view StatusName(SignInStatus status);
std::string_view StatusName(SavedGameStatus status);

class LocalGameService {
public:
    struct User {
        std::string Id;
        std::string Name;
    };
    struct Achievement {
        std::string Id;
        bool Completed = false;
    };

    // settings: {"SignIn": "Success" | "Canceled" | "InternalError", "UserId": "...", "UserName": "...",
    // "Achievements": ["id", ...], "Open": <status name>, "Read": ..., "Commit": ..., "Fetch": ...}
    // (the four request statuses default to "Success"). Null: not available.
    LocalGameService(std::string folder, const nlohmann::json& settings);

    bool Available() const { return Available_; }
    SignInStatus Authenticate(bool interactive, User& user);
    bool Authenticated() const { return Authenticated_; }

    // Progress 100 or more completes the achievement; the completion is kept in the folder.
    bool ReportProgress(const std::string& id, double progress);
    std::vector<Achievement> LoadAchievements() const;

    // A slot's name may be any text: files are named by its hex form, so no name reaches a path.
    SavedGameStatus Open(const std::string& slot);
    SavedGameStatus Read(const std::string& slot, std::vector<uint8_t>& bytes) const;
    SavedGameStatus Commit(const std::string& slot, const std::vector<uint8_t>& bytes);
    SavedGameStatus Fetch(std::vector<std::string>& slots) const;

    // Forced results, for tests; none: the settings' own.
    std::optional<SignInStatus> ForceSignIn;
    std::optional<SavedGameStatus> ForceOpen, ForceRead, ForceCommit, ForceFetch;

private:
    std::string SlotPath(const std::string& slot) const;
    std::vector<std::string> Completed() const;

    std::string Folder_;
    bool Available_ = false;
    bool Authenticated_ = false;
    SignInStatus SignIn_ = SignInStatus::InternalError;
    User User_;
    std::vector<std::string> Achievements_;
    SavedGameStatus Open_ = SavedGameStatus::Success, Read_ = SavedGameStatus::Success,
                    Commit_ = SavedGameStatus::Success, Fetch_ = SavedGameStatus::Success;
};

}  // namespace platform::services
