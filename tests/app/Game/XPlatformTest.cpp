/*
 * Checks what XPlatform derives from an Engine and its DeviceFacts: the batching switch, the
 * platform, the tablet decision and the device id. The results live in static members, so the
 * fixture resets them before and after each test. The device id test also works against a
 * StoreFolder, because the id has to survive the loss of its cached copy.
 */
#include "app/Game/XPlatform.h"

#include <gtest/gtest.h>

#include "app/Debug/Dbg.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "tests/app/Resource/StoreFolder.h"

namespace app {
namespace {

using platform::engine::DeviceFacts;
using platform::engine::Engine;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

class XPlatformTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() { XPlatform::Reset(); }
    LogCapture Log;
};

// One row: the device name, version and instancing flag go in, and Off is the expected
// NotSupportBatcher.
struct BatchingCase {
    const char* Name;
    const char* Version;
    bool Instancing;
    bool Off;
};

TEST_F(XPlatformTest, BatchingTestFollowsTheGraphicsFacts) {
    // In these rows PowerVR and Vulkan 1.0 turn batching off even with instancing. Missing
    // instancing turns it off for OpenGL ES but not for Vulkan 1.3.
    const BatchingCase cases[] = {
        {"PowerVR Rogue GE8320", "Vulkan 1.1.0", true, true},
        {"Mali-G76", "Vulkan 1.0.2", true, true},
        {"Mali-G76", "Vulkan 1.1.0", true, false},
        {"Mali-G76", "vulkan 1.3.204", false, false},
        {"Mali-G76", "Vulkan 1", false, false},  // too short to hold a version: no number
        {"Adreno 640", "OpenGL ES 3.2", false, true},
        {"Adreno 640", "OpenGL ES 3.2", true, false},
    };
    for (const BatchingCase& c : cases) {
        // Cleared for each row, so a true left by the row before cannot pass as this row's result.
        XPlatform::NotSupportBatcher = false;
        DeviceFacts device;
        device.GraphicsDeviceName = c.Name;
        device.GraphicsDeviceVersion = c.Version;
        device.SupportsInstancing = c.Instancing;
        XPlatform::TestBatching(device);
        EXPECT_EQ(XPlatform::NotSupportBatcher, c.Off) << c.Name << " / " << c.Version;
        EXPECT_TRUE(Log.Contains(LogLevel::Info, std::string("graphicVersion version:") + c.Version));
    }
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "Vulkan version:1.0"));
    // The capture spans the whole loop, so this is one warning for all seven rows together.
    EXPECT_EQ(Log.Count(LogLevel::Warning), 1u);
}

TEST_F(XPlatformTest, InitRunsOncePerProcessWithTheDesktopDefault) {
    Engine engine;
    // Differs from the 60 expected below, which shows that Init sets the rate.
    engine.SetTargetFrameRate(30);
    EXPECT_EQ(XPlatform::GetPlatform(), "");
    XPlatform::Init(engine);
    EXPECT_TRUE(XPlatform::_bInit);
    EXPECT_EQ(XPlatform::GetPlatform(), "Standalone");
    EXPECT_FALSE(XPlatform::isMobile());
    EXPECT_EQ(engine.Display().TargetFrameRate, 60);
    XPlatform::Init(engine, EPlatform::Android);  // already done
    EXPECT_EQ(XPlatform::Platform, EPlatform::Standalone);

    // Clears the done mark, so the next Init takes its platform argument.
    Reset();
    XPlatform::Init(engine, EPlatform::Android);
    EXPECT_EQ(XPlatform::GetPlatform(), "Android");
    EXPECT_TRUE(XPlatform::isMobile());
}

TEST_F(XPlatformTest, TabletTest) {
    struct Case {
        int32_t W, H;
        float Dpi;
        bool Tablet;
    };
    // The first row has a diagonal of 2560 pixels, and 2560 / 264 is about 9.7 inches at a ratio
    // of 1.33. The second is about 6.6 inches at 2.22, the third about 5 inches at 1.6. A Dpi of 0
    // gives no usable size and must not count as a tablet.
    const Case cases[] = {{2048, 1536, 264, true}, {2400, 1080, 400, false}, {1280, 800, 300, false},
                          {1280, 720, 0, false}};
    for (const Case& c : cases) {
        Engine engine;
        engine.SetResolution(c.W, c.H, true);
        DeviceFacts device;
        device.Dpi = c.Dpi;
        engine.SetDevice(device);
        EXPECT_EQ(XPlatform::CheckIsTablet(engine), c.Tablet) << c.W << "x" << c.H;
    }
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "check tablet inch:9.69"));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, " aspectRadio:1.33"));
}

TEST_F(XPlatformTest, DeviceIdIsStoredOnFirstUseAndReadBackAfterARestart) {
    testing_support::StoreFolder store("xplatform");
    Engine engine;
    DeviceFacts device;
    device.DeviceUniqueIdentifier = "abc123";
    engine.SetDevice(device);
    EXPECT_EQ(XPlatform::GetDeviceId(engine), "abc123");
    EXPECT_EQ(XPlatform::_deviceId, "abc123");

    // Only the cached copy goes; the stored id remains and wins over the device's new identifier.
    XPlatform::_deviceId.clear();  // a new process
    device.DeviceUniqueIdentifier = "other";
    engine.SetDevice(device);
    EXPECT_EQ(XPlatform::GetDeviceId(engine), "abc123");
    // An id read from the store is returned without being cached again.
    EXPECT_EQ(XPlatform::_deviceId, "");
}

TEST_F(XPlatformTest, DeviceWithoutIdentifierIsUnknown) {
    testing_support::StoreFolder store("xplatform");
    Engine engine;
    EXPECT_EQ(XPlatform::GetDeviceId(engine), "unkown");
}

}  // namespace
}  // namespace app
