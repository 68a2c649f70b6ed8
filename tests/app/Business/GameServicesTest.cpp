/*
 * Checks the Google Play, Game Center and Steam wrappers; the first two share one LocalGameService
 * held by GameServiceBackend, so a slot saved through one can be loaded through the other. A text
 * is stored as a serialized string and comes back as an optional, where nullopt stands for an
 * empty or missing slot. The service's Force fields make a chosen step fail, so the error
 * callbacks and log lines can be checked. The login flags are static and are cleared after each
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Business/AppleGameCenter.h"
#include "app/Business/GPGS.h"
#include "app/Business/GameServiceBackend.h"
#include "app/Business/SteamSdk.h"
#include "platform/engine/EngineLog.h"
#include "tests/app/Resource/StoreFolder.h"

namespace app {
namespace {

using platform::engine::LogLevel;
using platform::services::LocalGameService;
using platform::services::SavedGameStatus;
using platform::services::SignInStatus;

// Text is nullopt both before any callback and after loading an empty slot, so tests check the
// count of successes as well to tell the two apart.
struct Loaded {
    int Successes = 0;
    std::optional<std::string> Text;
    std::vector<std::string> Errors;
};

class GameServicesTest : public testing::Test {
protected:
    void SetUp() override { Use(R"({"Achievements": ["first_boss", "ten_waves"]})"); }
    void TearDown() override {
        GameServiceBackend::Use(nullptr);
        GPGS::GP_LOGIN = false;
        AppleGameCenter::GAMECENTER_LOGIN = false;
    }
    LocalGameService& Use(const char* settings) {
        GameServiceBackend::Use(std::make_unique<LocalGameService>(Folder.Root + "/gameservice",
                                                                   nlohmann::json::parse(settings)));
        return GameServiceBackend::Get();
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on without a
    // login.
    void SignIn() {
        GPGS::TryLogin({});
        ASSERT_TRUE(GPGS::GP_LOGIN);
    }
    using Loader = void (*)(const std::string&, const GPGS::LoadSuccess&, const GPGS::LoadError&);
    // Both callbacks write to the local result by reference. This works only because the service
    // calls back before load returns; a later callback would write to a dead object.
    Loaded Load(Loader load, const std::string& slot) {
        Loaded out;
        load(slot, [&](const std::optional<std::string>& text) { ++out.Successes, out.Text = text; },
             [&](const std::string& error) { out.Errors.push_back(error); });
        return out;
    }
    // Reads the stored bytes directly from the service, past the wrappers, so a test can check the
    // format itself.
    std::vector<uint8_t> SlotBytes(const std::string& slot) const {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(GameServiceBackend::Get().Read(slot, bytes), SavedGameStatus::Success);
        return bytes;
    }

    testing_support::StoreFolder Folder{"gameservice"};
    platform::engine::LogCapture Log;
};

// The callback reports that the attempt is over, not that it succeeded: it also runs after a
// cancelled sign-in, and the caller has to look at GP_LOGIN. Clearing ForceSignIn lets the manual
// login succeed.
TEST_F(GameServicesTest, SignInSetsTheLoginStaticsAndAFailedOneStillCallsBack) {
    GameServiceBackend::Get().ForceSignIn = SignInStatus::Canceled;
    int calls = 0;
    GPGS::TryLogin([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(GPGS::GP_LOGIN);
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "登录google play, Auto Auth Result:Canceled"));
    GameServiceBackend::Get().ForceSignIn.reset();
    GPGS::TryManualLogin([&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(GPGS::GP_LOGIN);
    EXPECT_EQ(GPGS::GP_USER_ID, "local-player");
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "登录google play, Manually Auth Result:Success"));
    AppleGameCenter::TryLogin([&] { ++calls; });
    EXPECT_TRUE(AppleGameCenter::GAMECENTER_LOGIN);
    EXPECT_EQ(AppleGameCenter::GAMECENTER_USER_NAME, "Player");
}

TEST_F(GameServicesTest, AchievementsAreKeptAndTheOpenOnesListed) {
    Log.Clear();
    // Nobody is signed in yet, so this call only logs an error. The first_boss entry is completed
    // by the GPGS call after SignIn.
    AppleGameCenter::SetAchievement("first_boss");
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "## Error, SetAchievement, Social.localUser.authenticated = false"));
    SignIn();
    GPGS::SetAchievement("first_boss");
    std::vector<std::string> open;
    GPGS::GetNotCompleteAchievements([&](const std::vector<std::string>& ids) { open = ids; });
    EXPECT_EQ(open, (std::vector<std::string>{"ten_waves"}));
    // Only GPGS has signed in, yet this call succeeds, because both wrappers use the same service
    // and its sign-in state.
    AppleGameCenter::SetAchievement("ten_waves");
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "GameCenter SetAchievement:ten_waves"));
    GPGS::GetNotCompleteAchievements([&](const std::vector<std::string>& ids) { open = ids; });
    // The list still held "ten_waves" from the call before, so finding it empty shows that the
    // callback also runs when nothing is left open.
    EXPECT_TRUE(open.empty());
}

TEST_F(GameServicesTest, ASavedTextIsItsSerializedStringAndLoadsBack) {
    SignIn();
    for (auto save : {&GPGS::SaveGame, &AppleGameCenter::SaveGame}) {
        int saved = 0;
        save("best", "0123456789", [&] { ++saved; });
        EXPECT_EQ(saved, 1);
        // The text is preceded by its length in two bytes, low byte first: 10 is 0x0A, 0x00. With
        // the ten characters that makes the 12 bytes named in the log check below.
        const std::vector<uint8_t> expected{0x0A, 0x00, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
        EXPECT_EQ(SlotBytes("best"), expected);
    }
    for (Loader load : {&GPGS::LoadGame, &AppleGameCenter::LoadGame}) {
        Loaded got = Load(load, "best");
        EXPECT_EQ(got.Successes, 1);
        EXPECT_EQ(got.Text, "0123456789");
        EXPECT_TRUE(got.Errors.empty());
    }
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "IOS LoadGame Success, bytes length:12"));
}

TEST_F(GameServicesTest, EmptyAndOversizedTextsAreNeverSaved) {
    SignIn();
    int saved = 0;
    // The two-byte length holds at most 65535, so this text is one byte too long. The same slot
    // takes 65535 bytes at the end of the test, which pins the limit exactly.
    const std::string tooLong(65536, 'x');
    for (auto save : {&GPGS::SaveGame, &AppleGameCenter::SaveGame}) {
        save("slot", "", [&] { ++saved; });
        save("slot", tooLong, [&] { ++saved; });
    }
    EXPECT_EQ(saved, 0);
    std::vector<std::string> slots;
    // Listing the slots shows that a refused save does not even leave an empty slot behind.
    EXPECT_EQ(GameServiceBackend::Get().Fetch(slots), SavedGameStatus::Success);
    EXPECT_TRUE(slots.empty());
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "[GPGS] save to cloud refused"));
    int fits = 0;
    GPGS::SaveGame("slot", std::string(65535, 'y'), [&] { ++fits; });
    EXPECT_EQ(fits, 1);
}

// The order of the loads matters. The GPGS load opens "never" and thereby creates it empty, so the
// Game Center load finds a slot without bytes. "other" was never opened and takes the not-found
// path. All three count as one success without text, not as an error.
TEST_F(GameServicesTest, EmptyAndMissingSlotsLoadAsNone) {
    SignIn();
    Loaded android = Load(&GPGS::LoadGame, "never");  // the open makes the slot, empty
    EXPECT_EQ(android.Successes, 1);
    EXPECT_EQ(android.Text, std::nullopt);
    Loaded empty = Load(&AppleGameCenter::LoadGame, "never");
    EXPECT_EQ(empty.Successes, 1);
    EXPECT_EQ(empty.Text, std::nullopt);
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "IOS LoadGame Success, no bytes"));
    Loaded missing = Load(&AppleGameCenter::LoadGame, "other");
    EXPECT_EQ(missing.Successes, 1);
    EXPECT_EQ(missing.Text, std::nullopt);
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "IOS LoadGame, not find save save."));
}

TEST_F(GameServicesTest, FailedRequestsReachTheFailurePaths) {
    SignIn();
    // This text must survive the failing requests below; the last line of the test loads it again.
    GPGS::SaveGame("best", "progress", {});
    auto& service = GameServiceBackend::Get();
    // Force is a pointer to the service field that makes one step fail, so a single loop can cover
    // the open, read and fetch steps of both wrappers.
    struct Case {
        std::optional<SavedGameStatus> LocalGameService::*Force;
        SavedGameStatus Status;
        Loader Load;
        std::string Error;
    } cases[] = {
        {&LocalGameService::ForceOpen, SavedGameStatus::TimeoutError, &GPGS::LoadGame,
         "OpenWithAutomaticConflictResolution error, code:TimeoutError"},
        {&LocalGameService::ForceRead, SavedGameStatus::InternalError, &GPGS::LoadGame,
         "ReadBinaryData error, code:InternalError"},
        {&LocalGameService::ForceFetch, SavedGameStatus::TimeoutError, &AppleGameCenter::LoadGame,
         "IOS LoadGame, fetch saved games error, code:TimeoutError"},
    };
    for (const Case& c : cases) {
        // The field is cleared again after each round. If ForceOpen stayed set, the read case
        // would already fail at the open step and report the wrong message.
        service.*c.Force = c.Status;
        Loaded got = Load(c.Load, "best");
        EXPECT_EQ(got.Successes, 0) << c.Error;
        EXPECT_EQ(got.Errors, std::vector<std::string>{c.Error});
        (service.*c.Force).reset();
    }
    // A save can fail when the slot is opened or when the data is committed. Each step logs its
    // own message, and neither runs the saved callback.
    int saved = 0;
    service.ForceOpen = SavedGameStatus::InternalError;
    GPGS::SaveGame("best", "lost?", [&] { ++saved; });
    service.ForceOpen.reset();
    service.ForceCommit = SavedGameStatus::InternalError;
    GPGS::SaveGame("best", "lost?", [&] { ++saved; });
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "[GPGS] save to cloud error, open:best code:InternalError"));
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "[GPGS] save to cloud error:best"));
    service.ForceCommit.reset();
    EXPECT_EQ(Load(&GPGS::LoadGame, "best").Text, "progress");
}

// The slot name contains path steps that would lead out of the service folder if it were used as a
// file name. No such file may appear, yet the same name must still find its text again.
TEST_F(GameServicesTest, SlotNamesNeverLeaveTheServiceFolder) {
    SignIn();
    GPGS::SaveGame("../../escape", "x", {});
    EXPECT_FALSE(std::filesystem::exists(Folder.Root + "/escape"));
    EXPECT_EQ(Load(&GPGS::LoadGame, "../../escape").Text, "x");
}

// With null settings the login still calls back once but sets no flag, and a load reports an error
// from its open step instead of an empty success.
TEST_F(GameServicesTest, WithoutSettingsTheServiceIsNotAvailable) {
    GameServiceBackend::Use(std::make_unique<LocalGameService>(Folder.Root + "/gameservice", nullptr));
    int calls = 0;
    GPGS::TryLogin([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(GPGS::GP_LOGIN);
    Loaded got = Load(&GPGS::LoadGame, "best");
    EXPECT_EQ(got.Errors, std::vector<std::string>{"OpenWithAutomaticConflictResolution error, code:InternalError"});
}

// The stubs run the callback before Init returns and answer with false, 0 or empty values. No
// instance exists even after Init.
TEST_F(GameServicesTest, TheDesktopStoreStubsAnswerAtOnce) {
    int calls = 0;
    SteamSdk::Init([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(SteamSdk::SetAchievement("a"));
    EXPECT_FALSE(SteamSdk::SetAchievementProgress("a", 5));
    EXPECT_EQ(SteamSdk::GetAchievementProgress("a"), 0);
    EXPECT_EQ(SteamSdk::GetLanguage(), "");
    EXPECT_FALSE(SteamManager::Initialized());
    EXPECT_EQ(SteamSdk::Inst, nullptr);
}

}  // namespace
}  // namespace app
