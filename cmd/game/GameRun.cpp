#include "GameRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BattleSession.h"
#include "DeviceSession.h"
#include "EventRecorder.h"
#include "GameDisplay.h"
#include "GameStartUp.h"
#include "RunSummary.h"
#include "SystemProfile.h"
#include "app/BattleUI/MissionCanvas.h"
#include "app/Debug/Dbg.h"
#include "app/EditorPreview/IResourcePreview.h"
#include "app/EditorPreview/TcpClient.h"
#include "app/Game/CharacterDeploy.h"
#include "app/Game/FightData.h"
#include "app/Game/GameRunner.h"
#include "app/Game/MissionDeploy.h"
#include "app/Resource/MaterialDetail.h"
#include "app/Resource/XAssetBundle.h"
#include "app/Resource/XPath.h"
#include "app/TS/JavaScriptLauncher.h"
#include "app/Utility/FileHelper.h"
#include "battle/Hybrid/ViewTemplateReaders.h"
#include "platform/archive/ZipReader.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace game {

namespace {

using Clock = std::chrono::steady_clock;

// Frame-time comparisons allow for the rounding of frames × step.
constexpr double kTimeSlack = 1e-9;
constexpr double kProgressInterval = 10.0;
constexpr double kTimeAfterMission = 60.0;
constexpr size_t kCostliestShown = 10;
// Frame times are kept from the start without growing for runs up to this long.
constexpr double kReservedFramesAtMost = 1 << 20;

std::string MissionTablePath() { return "Tables/" + std::string(app::MissionDeploy::TableName) + ".tab"; }
std::string CharacterTablePath() { return "Tables/" + std::string(app::CharacterDeploy::TableName) + ".tab"; }

// The content the start-up would read, checked before it does: a clear message names the file.
std::optional<std::string> CheckContentSource(const GameOptions& options) {
    namespace fs = std::filesystem;
    const app::ContentSource& content = options.Content;
    std::error_code ec;
    if (options.Platform != app::EPlatform::Editor) {
        const std::string manifest = app::XPath::Combine(platform::engine::AppFolders::PackagePath(),
                                                         app::XAssetBundle::ManifestBundle);
        if (!fs::is_regular_file(manifest, ec)) return "the asset package manifest " + manifest + " is missing";
    }
    if (!content.ContentDir.empty()) {
        if (!fs::is_directory(content.ContentDir, ec)) return "the content folder " + content.ContentDir + " is missing";
        return std::nullopt;
    }
    const std::string archive =
        content.ArchiveFile.empty() ? app::XPath::GetAbPath(app::XPath::TextZipName) : content.ArchiveFile;
    if (!fs::is_regular_file(archive, ec)) return "the content archive " + archive + " is missing";
    std::optional<app::FileHelper::Bytes> bytes = app::FileHelper::GetBytesFromFile(archive);
    if (!bytes) return "the content archive " + archive + " cannot be read";
    const platform::archive::ZipReadResult read = platform::archive::ReadZip(*bytes);
    if (!read.Ok) return "the content archive " + archive + " is broken: " + read.Error;
    if (!read.EntryErrors.empty()) return "the content archive " + archive + " is broken: " + read.EntryErrors.front();
    return std::nullopt;
}

// The tables and templates a battle needs, once the start-up has read the content.
std::optional<std::string> CheckContentTables(const GameOptions& options) {
    if (app::MissionDeploy::GetTable().Count() == 0) return "the content has no readable mission table " + MissionTablePath();
    if (options.MissionId != 0 && !app::MissionDeploy::GetDeploy(options.MissionId))
        return fmt::format("mission {} has no row in the mission table {}", options.MissionId, MissionTablePath());
    if (options.HeroId != 0 && !app::CharacterDeploy::GetDeploy(options.HeroId))
        return fmt::format("hero {} has no row in the character table {}", options.HeroId, CharacterTablePath());
    return std::nullopt;
}

// On the Editor platform the battle's templates are the loose description files of the content
// root; elsewhere they come out of the asset packages as they are loaded.
std::optional<std::string> LoadTemplates(platform::engine::Engine& engine) {
    namespace fs = std::filesystem;
    std::error_code ec;
    app::MaterialDetail::RegisterTemplateReader(engine.Templates());
    battle::RegisterViewTemplateReaders(engine.Templates());
    // The battle overlay's template is built in code on every platform.
    app::MissionCanvas::Register(engine.Templates());
    if (app::XPlatform::Platform != app::EPlatform::Editor) return std::nullopt;
    const std::string root = platform::engine::AppFolders::ContentRoot();
    const std::string folder = root + "/Templates";
    const std::string materials = root + "/AutoMaterial/AutoMaterial.json";
    if (!fs::is_directory(folder, ec)) return "the template folder " + folder + " is missing";
    if (!fs::is_regular_file(materials, ec)) return "the material templates " + materials + " are missing";
    // A template file that does not read is broken content, as a broken table is: the battle
    // would play without what it describes. The registry logs every fault with the file's path.
    platform::engine::LogCapture faults(false);  // the lines still reach stderr
    const size_t loaded = engine.Templates().LoadDescriptionFolder(folder);
    engine.Templates().LoadDescriptionFile(materials);
    for (const platform::engine::LogEntry& line : faults.Entries()) {
        if (line.Level >= platform::engine::LogLevel::Error && line.Text.starts_with("Template description"))
            return "broken template file: " + line.Text;
    }
    if (loaded == 0) return "the template folder " + folder + " has no templates";
    return std::nullopt;
}

void PrintProfile(std::FILE* out, BattleSession& session, const SystemProfile& profile, int64_t frames) {
    const double perFrame = frames > 0 ? 1.0 / static_cast<double>(frames) : 0.0;
    auto ms = [&](int64_t ns) { return static_cast<double>(ns) / 1e6 * perFrame; };
    fmt::print(out, "profile: wall ms per battle frame by system group\n");
    std::vector<const platform::ecs::SystemBase*> groups(session.Frame().Groups().begin(), session.Frame().Groups().end());
    groups.push_back(session.Runner().Steps().FixedStep);
    int64_t total = 0;
    for (const platform::ecs::SystemBase* phase : {static_cast<const platform::ecs::SystemBase*>(
                                                       &session.Runner().InitializationPhase()),
                                                   static_cast<const platform::ecs::SystemBase*>(
                                                       &session.Runner().SimulationPhase()),
                                                   static_cast<const platform::ecs::SystemBase*>(
                                                       &session.Runner().PresentationPhase())})
        if (const SystemProfile::Entry* e = profile.Find(*phase)) total += e->Nanoseconds;
    for (const platform::ecs::SystemBase* group : groups) {
        const SystemProfile::Entry* e = profile.Find(*group);
        fmt::print(out, "  {:<32} {:9.4f}\n", group->Name(), e ? ms(e->Nanoseconds) : 0.0);
    }
    fmt::print(out, "  {:<32} {:9.4f}\n", "(the three phases together)", ms(total));
    fmt::print(out, "profile: the {} costliest systems, wall ms per battle frame\n", kCostliestShown);
    int rank = 0;
    for (const SystemProfile::Entry& e : profile.Costliest(kCostliestShown)) {
        const double share = total > 0 ? 100.0 * static_cast<double>(e.Nanoseconds) / static_cast<double>(total) : 0.0;
        fmt::print(out, "  {:2}. {:<32} {:9.4f}  {:5.1f} %\n", ++rank, e.System->Name(), ms(e.Nanoseconds), share);
    }
}

// Process-wide hooks the run binds, undone on every way out.
struct RunBindings {
    explicit RunBindings(const GameOptions& options, std::string& outcome) {
        app::GameRunner::MissionId = options.MissionId;
        app::GameRunner::HeroId = options.HeroId;
        app::GameRunner::Autopilot = options.Autopilot.value_or(!options.Window);
        app::GameRunner::OnFinish = [&outcome](const std::string& value) {
            if (outcome.empty()) outcome = value;
        };
        if (options.Quiet) platform::engine::EngineLog::SetEchoInfo(false);
        Quiet = options.Quiet;
        app::JavaScriptLauncher::Limits = options.ScriptLimits;
        // "--content DIR" moves the content root for this run only.
        ContentRoot = platform::engine::AppFolders::ContentRoot();
    }
    ~RunBindings() {
        if (platform::engine::AppFolders::ContentRoot() != ContentRoot) {
            platform::engine::AppFolders::SetContentRoot(ContentRoot);
            app::XPath::ReloadRoots();
        }
        app::JavaScriptLauncher::Limits = {};
        if (Quiet) platform::engine::EngineLog::SetEchoInfo(true);
        app::GameRunner::OnFinish = nullptr;
        app::GameRunner::Autopilot = true;
        app::GameRunner::MissionId = 0;
        app::GameRunner::HeroId = 0;
    }
    bool Quiet = false;
    std::string ContentRoot;
};

}  // namespace

int RunGame(platform::engine::Engine& engine, const GameOptions& options, std::FILE* out, std::FILE* err) {
    std::string finished;
    RunBindings bindings(options, finished);
    if (std::optional<std::string> error = CheckContentSource(options)) {
        fmt::print(err, "game: {}\n", *error);
        return kExitBadContent;
    }

    if (options.NotBatched) {
        // As a device without instancing reports itself: the battle then draws through views only.
        platform::engine::DeviceFacts device = engine.Device();
        device.SupportsInstancing = false;
        engine.SetDevice(device);
    }
    StartUp(engine, options);
    // Made after the start-up (the controller's template comes through the resource host), and
    // gone after the engine's quit.
    std::unique_ptr<DeviceSession> devices;
    if (options.Devices) devices = std::make_unique<DeviceSession>(engine);
    // Without the preview the developer channel runs beside the mission, and the commands it
    // receives are answered in the log; the preview holds a channel of its own.
    app::AbsentResourcePreview preview;
    std::unique_ptr<app::TcpClient> channel;
    if (options.DeveloperPort != 0 && !options.ResourceView) {
        app::Dbg::LogWarning("-port:{0}: the developer channel connects to its tool on this port; the resource preview "
                             "is not built yet, so its commands are only logged; the mission is played",
                             options.DeveloperPort);
        channel = std::make_unique<app::TcpClient>(
            preview, std::vector<std::string>{fmt::format("-port:{}", options.DeveloperPort)},
            platform::engine::AppFolders::DataPath());
        channel->Start();
    }
    // From here on the engine holds objects and must quit before the battle world goes.
    BattleSession session(engine);
    {
        // Any number of threads plays the same battle; the pool only decides how fast.
        const uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
        const uint32_t threads = options.Workers > 0 ? static_cast<uint32_t>(options.Workers) : cores;
        session.World().SetWorkerCount(threads - 1);
    }
    auto leave = [&](int status) {
        engine.Quit();
        ShutDown();
        return status;
    };
    std::optional<std::string> error = CheckContentTables(options);
    if (!error) error = LoadTemplates(engine);
    if (error) {
        fmt::print(err, "game: {}\n", *error);
        return leave(kExitBadContent);
    }

    std::string displayError;
    std::unique_ptr<GameDisplay> display = GameDisplay::Create(engine, options, session.World(), displayError);
    if (!display) {
        fmt::print(err, "game: {}\n", displayError);
        return leave(kExitBadArguments);
    }
    if (devices) display->AddRawEventHook([&devices](const SDL_Event& event) { devices->HandleEvent(event); });
    // A window without --dt plays in real time: each frame steps the wall time the last one took.
    const bool realTime = display->Windowed() && !options.FixedStep;
    Clock::time_point lastFrame = Clock::now();
    double realSeconds = 0;

    SystemProfile profile;
    if (options.Profile) {
        profile.Track(session.World());
        session.World().SetResource<platform::ecs::UpdateObserver>(&profile);
    }
    const double dt = options.FrameStep;
    platform::engine::WorldClock& clock = engine.Clock();
    clock.SetFrameStep(dt);
    clock.SetFixedDeltaTime(dt);
    const platform::engine::WorldClock::Ticks fixedTicks = clock.FixedDeltaTicks();

    EventRecorder recorder;
    RunSummary summary;
    std::vector<double> frameMs;
    double limit = 0;
    int64_t runFrames = 0;
    int64_t nextProgress = 1;
    while (!engine.QuitRequested()) {
        display->PumpEvents();
        if (display->CloseRequested()) {
            if (finished.empty()) finished = "quit";
            break;
        }
        if (options.BeforeFrame) options.BeforeFrame(engine);
        const Clock::time_point begin = Clock::now();
        double stepDt = dt;
        if (realTime) {
            stepDt = std::clamp(std::chrono::duration<double>(begin - lastFrame).count(), 0.001, 0.1);
            lastFrame = begin;
            clock.SetFrameStep(stepDt);
            clock.SetFixedDeltaTime(stepDt);
        }
        engine.RunFrame();
        if (channel) channel->Update();
        const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        ++runFrames;
        recorder.Ensure();
        // The battle's set-up sets its own physics step; every frame here takes exactly one.
        if (!realTime && clock.FixedDeltaTicks() != fixedTicks) clock.SetFixedDeltaTime(dt);

        if (!session.Started()) {
            display->AfterFrame(0, false);
            if (!finished.empty()) break;
            // The preview waits for its developer; --max-seconds bounds a run without one.
            if (options.ResourceView) {
                if (options.MaxSeconds > 0 && static_cast<double>(runFrames) * dt + kTimeSlack >= options.MaxSeconds)
                    break;
                continue;
            }
            // A person at the menu takes the time they need.
            if (app::GameRunner::Autopilot && static_cast<double>(runFrames) * dt + kTimeSlack >= kBattleStartSeconds) {
                fmt::print(err, "game: no script started a battle within {} s of frame time (is {} in the content?)\n",
                           kBattleStartSeconds, app::JavaScriptLauncher::BootstrapModule);
                return leave(kExitBadContent);
            }
            continue;
        }
        if (summary.Frames == 0) {
            const auto mission = app::MissionDeploy::GetDeploy(app::FightData::MissionId);
            // A person plays until they close the window (or the time they asked for).
            const double missionLimit = app::GameRunner::Autopilot
                                            ? (mission ? static_cast<double>(mission->Time) : 0.0) + kTimeAfterMission
                                            : kReservedFramesAtMost * dt;
            limit = options.MaxSeconds > 0 ? options.MaxSeconds : missionLimit;
            frameMs.reserve(static_cast<size_t>(std::min(std::ceil(limit / dt) + 2, kReservedFramesAtMost)));
        }
        ++summary.Frames;
        if (options.AfterBattleFrame) options.AfterBattleFrame(session.World());
        frameMs.push_back(wallMs);
        const BattleSession::Counts alive = session.CountAlive();
        summary.MaxMonsters = std::max(summary.MaxMonsters, alive.Monsters);
        summary.MaxBullets = std::max(summary.MaxBullets, alive.Bullets);
        realSeconds += stepDt;
        const double battleSeconds = realTime ? realSeconds : static_cast<double>(summary.Frames) * dt;
        display->AfterFrame(battleSeconds, session.Open());
        if (!options.Quiet && battleSeconds + kTimeSlack >= static_cast<double>(nextProgress) * kProgressInterval) {
            fmt::print(err, "[game] {:.0f} s: {} kills, bosses {} of {}, level {}, {} monsters and {} bullets alive\n",
                       static_cast<double>(nextProgress) * kProgressInterval, recorder.Kills, session.KilledBossCount(),
                       session.TotalBossCount(), session.HeroLevel(), alive.Monsters, alive.Bullets);
            std::fflush(err);
            ++nextProgress;
        }
        if (!finished.empty() || battleSeconds + kTimeSlack >= limit) break;
    }

    summary.Outcome = finished.empty() ? "timeout" : finished;
    summary.BattleSeconds = realTime ? realSeconds : static_cast<double>(summary.Frames) * dt;
    display->Finish(summary.BattleSeconds, err);
    summary.Kills = recorder.Kills;
    summary.Exp = recorder.Exp;
    summary.Gold = recorder.Gold;
    summary.BossesKilled = session.KilledBossCount();
    summary.BossesTotal = session.TotalBossCount();
    summary.Level = session.HeroLevel();
    summary.SetFrameTimes(frameMs);
    session.World().SetResource<platform::ecs::UpdateObserver>(nullptr);
    const int status = leave(kExitOk);

    if (options.Profile) PrintProfile(out, session, profile, summary.Frames);
    fmt::print(out, "{}", options.Json ? summary.Json() + "\n" : summary.Text());
    std::fflush(out);
    return status;
}

}  // namespace game
