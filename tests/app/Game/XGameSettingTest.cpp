/*
 * Exercises the volume, resolution and language settings of XGameSetting, whose state is static
 * and so outlives a single test. The fixture clears that state after each test and captures the
 * log, so a test can check both the stored value and the message. The refresh and language tests
 * feed a local Engine and read the result back from it or from the returned name.
 */
#include "app/Game/XGameSetting.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::Engine;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

class XGameSettingTest : public ::testing::Test {
protected:
    // Writes the static fields directly, because the first test expects zero volumes and the
    // refresh test expects no remembered resolution, whatever ran before.
    void TearDown() override {
        XGameSetting::_audioVolume = 0;
        XGameSetting::_musicVolume = 0;
        XGameSetting::_originResolution = {};
    }
    LogCapture Log;
};

TEST_F(XGameSettingTest, VolumesStartAtZeroAndAreCappedAtOneOnly) {
    EXPECT_EQ(XGameSetting::AudioVolume(), 0.0f);
    EXPECT_EQ(XGameSetting::MusicVolume(), 0.0f);
    XGameSetting::SetMusicVolume(1.5f);
    EXPECT_EQ(XGameSetting::MusicVolume(), 1.0f);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "设置MusicVolume错误，大于1了，当前值:1.5"));
    // There is no lower bound: -0.5 is stored unchanged and logs no error, which the final count
    // of two confirms.
    XGameSetting::SetMusicVolume(-0.5f);
    EXPECT_EQ(XGameSetting::MusicVolume(), -0.5f);
    XGameSetting::SetAudioVolume(2.0f);
    EXPECT_EQ(XGameSetting::AudioVolume(), 1.0f);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "设置音量错误，大于1了，当前值:2"));
    XGameSetting::SetAudioVolume(0.25f);
    EXPECT_EQ(XGameSetting::AudioVolume(), 0.25f);
    EXPECT_EQ(Log.Count(LogLevel::Error), 2u);
}

TEST_F(XGameSettingTest, ResolutionSteps) {
    EXPECT_EQ(XGameSetting::GetXResolution(EnumResolution::Low), 480);
    EXPECT_EQ(XGameSetting::GetXResolution(EnumResolution::Mid), 720);
    EXPECT_EQ(XGameSetting::GetXResolution(EnumResolution::High), 1080);
    // A value outside the enum falls back to the Mid width.
    EXPECT_EQ(XGameSetting::GetXResolution(static_cast<EnumResolution>(7)), 720);
}

TEST_F(XGameSettingTest, RefreshKeepsTheAspectAndRemembersTheFirstResolution) {
    Engine engine;
    engine.SetResolution(1080, 2400, false);
    // The height follows the width: 720 * 2400 / 1080 = 1600.
    XGameSetting::RefreshGameResolutions(engine, EnumResolution::Mid);
    EXPECT_EQ(engine.Display().ScreenWidth, 720);
    EXPECT_EQ(engine.Display().ScreenHeight, 1600);
    EXPECT_TRUE(engine.Display().FullScreen);
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "SetResolution:720 1600"));
    EXPECT_EQ(XGameSetting::_originResolution.width, 1080);
    EXPECT_EQ(XGameSetting::_originResolution.height, 2400);

    // Already there: nothing is set or logged.
    engine.SetResolution(720, 1600, false);
    LogCapture again;
    XGameSetting::RefreshGameResolutions(engine, EnumResolution::Mid);
    // The flag was set to false just above, so a refresh that did set the resolution would have
    // turned it true.
    EXPECT_FALSE(engine.Display().FullScreen);
    EXPECT_EQ(again.Count(LogLevel::Info), 0u);

    XGameSetting::RefreshGameResolutions(engine, EnumResolution::Low);
    EXPECT_EQ(engine.Display().ScreenWidth, 480);
    // 480 * 2400 / 1080 is 1066.67, and the fraction is dropped.
    EXPECT_EQ(engine.Display().ScreenHeight, 1066);
    EXPECT_EQ(XGameSetting::_originResolution.width, 1080);  // the first one stays
}

TEST_F(XGameSettingTest, SystemLanguageComesFromTheDevice) {
    Engine engine;
    platform::engine::DeviceFacts device;
    device.SystemLanguage = platform::engine::DeviceFacts::LanguageOfLocale("zh_TW.UTF-8");
    engine.SetDevice(device);
    EXPECT_EQ(XGameSetting::GetSystemLanguage(engine), "ChineseTraditional");
}

}  // namespace
}  // namespace app
