/*
 * Records platform facts at start-up and answers questions about the device. Init does its work
 * once until Reset; the batching test inside it can only turn NotSupportBatcher on, so Reset has
 * to clear that flag before another start-up. GetDeviceId looks in memory, then in local storage,
 * then asks the engine, while CheckIsTablet works from the current screen on each call.
 */
#include "app/Game/XPlatform.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/Debug/Dbg.h"
#include "app/Resource/LocalStorage.h"
#include "app/Utility/AsciiCase.h"
#include "platform/engine/Engine.h"

namespace app {

namespace {

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

}  // namespace

void XPlatform::Init(platform::engine::Engine& engine, EPlatform platform) {
    if (_bInit) return;
    _bInit = true;
    Dbg::IsDebugBuild = kDebugBuild;
    Platform = platform;
    engine.SetTargetFrameRate(60);
    TestBatching(engine.Device());
}

void XPlatform::Reset() {
    _bInit = false;
    Platform = static_cast<EPlatform>(0);
    isSteam = false;
    isWindowsDebug = false;
    NotSupportBatcher = false;
    // Drops only the copy in memory; the id in local storage is not touched.
    _deviceId.clear();
}

std::string XPlatform::GetPlatform() { return std::string(EnumName(Platform)); }

void XPlatform::TestBatching(const platform::engine::DeviceFacts& device) {
    const std::string& version = device.GraphicsDeviceVersion;
    Dbg::Log("graphicVersion version:" + version);
    // Tested first, so this graphics family turns the batcher off whatever its API version or
    // instancing support.
    if (AsciiLower(device.GraphicsDeviceName).find("powervr") != std::string::npos) {
        NotSupportBatcher = true;
        Dbg::LogWarning("PowerVR graphics processor (" + device.GraphicsDeviceName + "): the batcher is off");
        return;
    }
    if (AsciiLower(version).starts_with("vulkan")) {
        // "Vulkan 1.0.2": the major and minor version after the word and a blank. A text too
        // short to hold them has no number, which leaves batching on, as for a later version.
        if (version.size() < 10) return;
        // "Vulkan 1.0.2" gives "1.0", which turns the batcher off; "Vulkan 1.1.0" gives "1.1" and
        // leaves it on. Text that is not wholly a number, such as "1.x", also leaves it on.
        const std::string number = version.substr(7, 3);
        Dbg::Log("Vulkan version:" + number);
        float parsed = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), parsed);
        if (ec == std::errc() && end == number.data() + number.size() && parsed <= 1.0f) NotSupportBatcher = true;
        return;
    }
    if (!device.SupportsInstancing) NotSupportBatcher = true;
}

std::string XPlatform::GetDeviceId(const platform::engine::Engine& engine) {
    if (!_deviceId.empty()) return _deviceId;
    std::string stored = LocalStorage::Read<std::string>(storageKey);
    // An id found in storage is returned without being cached; _deviceId holds only one made
    // below.
    if (!stored.empty()) return stored;
    std::string id = engine.Device().DeviceUniqueIdentifier;
    if (id.empty()) id = "unkown";
    LocalStorage::Write(storageKey, id);
    _deviceId = id;
    return id;
}

bool XPlatform::CheckIsTablet(const platform::engine::Engine& engine) {
    const float w = static_cast<float>(engine.Display().ScreenWidth);
    const float h = static_cast<float>(engine.Display().ScreenHeight);
    const float d = engine.Device().Dpi;
    // An unknown density (0) or an empty screen tells no size: never a tablet.
    const float shorter = std::min(w, h);
    const float aspect = shorter > 0 ? std::max(w, h) / shorter : 0.0f;
    const float diagonal = d > 0 ? std::sqrt((w / d) * (w / d) + (h / d) * (h / d)) : 0.0f;
    Dbg::Log("check tablet inch:{0} aspectRadio:{1}", diagonal, aspect);
    // 1600 x 1200 at 200 dpi measures 8 by 6 inches: diagonal 10 and aspect 1.33 make a tablet.
    // 2400 x 1080 has aspect 2.22 and fails at any density.
    return shorter > 0 && aspect < 2.0f && diagonal > 6.5f;
}

}  // namespace app
