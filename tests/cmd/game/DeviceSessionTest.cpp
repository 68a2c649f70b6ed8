// A run of the demo with devices: the music and the battle's effects reach SDL's disk audio
// driver, which writes what was mixed to a file.
#include "DeviceSession.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "GameRun.h"
#include "app/Controller/PcController.h"
#include "app/Sound/Sound.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/input/Gamepads.h"
#include "platform/window/Window.h"
#include "tests/support/DiskAudio.h"
#include "app/Resource/XResource.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// SDL is pointed at its disk driver through the environment, the demo runs with devices on, and
// the file is read back once the engine is gone.
TEST(DeviceSessionTest, ARunOfTheDemoWithDevicesMixesMusicAndEffects) {
    // Other test programs (and other checkouts' suites) may run at the same time.
    const fs::path out = fs::temp_directory_path() / ("game_devices_disk_audio_" + std::to_string(getpid()) + ".raw");
    // Process ids are reused, so a file left by an earlier run could have this name; removing it
    // ensures that the samples counted below come from this run.
    fs::remove(out);
    // Has to be set before the run, because SDL picks its driver when audio is opened.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.string().c_str(), 1);
    GameOptions options;
    options.Devices = true;
    options.Quiet = true;
    options.MaxSeconds = 20;
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    int status = -1;
    {
        // Declared before the engine and so destroyed after it, which keeps the capture active
        // while the engine shuts down.
        platform::engine::LogCapture log;
        platform::engine::Engine engine;
        status = RunGame(engine, options, o, e);
        EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Info, "audio: disk"));
        EXPECT_FALSE(log.Contains(platform::engine::LogLevel::Error, "加载声音失败:"));
    }
    std::fclose(o);
    std::fclose(e);
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // disk driver.
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    EXPECT_EQ(status, kExitOk);
    // This record is static and outlives the run, so it can be checked after the engine is
    // destroyed.
    EXPECT_FALSE(app::Sound::PrevPlayTime.empty()) << "the battle played no effect";
    EXPECT_EQ(app::PcController::Pads, nullptr);
    EXPECT_EQ(&app::Sound::Device(), app::Sound::SetDevice(nullptr));  // the silent device is back

    const testing_support::DiskAudio audio = testing_support::ReadDiskAudio(out);
    // The disk driver writes silence too, so the file's size alone would not prove that anything
    // was heard.
    EXPECT_GT(audio.Loud, 1000u) << audio.Bytes << " bytes written";
    fs::remove(out);
}

// Leaves Devices at its default and looks for traces that a device session would leave: the audio
// log line and the controller.
TEST(DeviceSessionTest, AHeadlessRunOpensNoDevice) {
    GameOptions options;
    options.Quiet = true;
    options.MaxSeconds = 1;
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    platform::engine::LogCapture log;
    {
        platform::engine::Engine engine;
        EXPECT_EQ(RunGame(engine, options, o, e), kExitOk);
    }
    std::fclose(o);
    std::fclose(e);
    // The bare prefix matches whatever driver name follows, such as the "audio: disk" of the test
    // above.
    EXPECT_FALSE(log.Contains(platform::engine::LogLevel::Info, "audio: "));
    EXPECT_FALSE(app::PcController::Instance);
}

// The window's raw-event hook carries SDL's events to the devices: a pad plugged in is opened, and
// the window losing the focus cancels the mouse's finger 0.
TEST(DeviceSessionTest, TheWindowsRawEventsReachThePadsAndAFocusLossCancelsTheTouches) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::engine::Engine engine;
    // RunGame is not used here, so the test does this setup itself.
    app::XResource::Init(engine);
    std::string error;
    platform::window::WindowOptions windowOptions;
    windowOptions.Hidden = true;
    std::unique_ptr<platform::window::Window> window = platform::window::Window::Open(windowOptions, error);
    ASSERT_TRUE(window) << error;
    {
        DeviceSession devices(engine);
        // The hook holds devices by reference, so the window must not deliver events after this
        // block ends.
        window->AddRawEventHook([&devices](const SDL_Event& e) { devices.HandleEvent(e); });
        ASSERT_NE(devices.Pads(), nullptr);
        // The baseline for the counts below: 0, then 1 after attaching, then 0 again.
        EXPECT_EQ(devices.Pads()->Count(), 0u);
        EXPECT_TRUE(app::PcController::Instance);  // the desktop build makes its controller
        EXPECT_EQ(devices.AudioDriver(), "dummy");

        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Window Pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        // Attaching the pad only makes SDL queue an event. The session learns of it when the
        // window pumps the queue and calls the hook; the same holds for the removal below.
        window->PumpEvents(engine);
        ASSERT_EQ(devices.Pads()->Count(), 1u);
        EXPECT_EQ(devices.Pads()->At(0).Name(), "Window Pad");
        SDL_JoystickDetachVirtual(index);
        window->PumpEvents(engine);
        EXPECT_EQ(devices.Pads()->Count(), 0u);

        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        press.button.x = 40;
        press.button.y = 30;
        // Given to the window directly, without SDL's queue. The press creates the touch that the
        // focus loss then has to cancel.
        window->HandleEvent(press, engine);
        ASSERT_NE(engine.Input().FindTouch(0), nullptr);  // the mouse is finger 0
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        window->HandleEvent(focus, engine);
        // A cancelled touch can still be found, so the test checks its phase and not its absence.
        ASSERT_NE(engine.Input().FindTouch(0), nullptr);
        EXPECT_EQ(engine.Input().FindTouch(0)->Phase, platform::engine::TouchPhase::Canceled);
        engine.Quit();
    }
    // The session is already gone here, and the window closes before the driver settings are
    // removed.
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace game
