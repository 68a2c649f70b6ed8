// The debug overlay: watched values (frame rate, memory, resolution and whatever other code
// watches through Dbg.AddGUIWatch) listed upwards from the lower left corner, with a "Restart"
// button for a developer start; with the debug display off, only the rounded frame rate.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Debug/GUIHelper.h"
#include "platform/engine/Component.h"

namespace app {

class DebugGUI : public platform::engine::Component, public IGuiDrawer {
public:
    // Watched items, key to value, in the order their keys were first added.
    using WatchList = std::vector<std::pair<std::string, std::string>>;

    // Also when the engine goes without destroying its objects one by one.
    ~DebugGUI() override { GUIHelper::RemoveDrawer(this); }

    float m_UpdateShowDeltaTime = 0;
    float m_FrameUpdate = 0;
    float m_FPS = 0;
    // Made on first use; lives for the process.
    static inline std::optional<WatchList> m_dictGUI;

    // An existing key keeps its place and takes the new value.
    static void TryAddDbgItem(std::string_view keyName, std::string_view value);

    // What the overlay reads of the rest of the application, bound by the start-up: the developer
    // switch, the restart of the script host (after the table cache is emptied) and the process's
    // allocated bytes (the C allocator's count unless bound).
    static inline std::function<bool()> IsWindowsDebug;
    static inline std::function<void()> Restart;
    static inline std::function<uint64_t()> TotalAllocatedMemory;
    static uint64_t AllocatorBytes();

    // One frame of measuring with the frame's time step.
    void Refresh(float deltaTime, int32_t screenWidth, int32_t screenHeight);
    void OnGUI() override;

    // "123.46M" from 123,456,789 bytes.
    static std::string MemoryText(uint64_t bytes);

protected:
    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace app
