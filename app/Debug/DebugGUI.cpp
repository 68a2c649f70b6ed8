/*
 * Measures the frame rate and draws the watch list. Update feeds Refresh, which writes its figures
 * into the same static list that Dbg::AddGUIWatch fills; OnGUI reads that list when GUIHelper runs
 * a pass, which requires the registration made in OnCreate.
 */
#include "app/Debug/DebugGUI.h"

#include <malloc.h>

#include <algorithm>

#include "app/Debug/Dbg.h"
#include "platform/engine/Engine.h"

namespace app {

void DebugGUI::TryAddDbgItem(std::string_view keyName, std::string_view value) {
    if (!m_dictGUI) m_dictGUI.emplace();
    auto item = std::find_if(m_dictGUI->begin(), m_dictGUI->end(),
                             [&](const auto& entry) { return entry.first == keyName; });
    if (item != m_dictGUI->end()) {
        item->second = value;
        return;
    }
    m_dictGUI->emplace_back(std::string(keyName), std::string(value));
}

uint64_t DebugGUI::AllocatorBytes() {
    // Large blocks that malloc maps directly are counted in hblkhd and not in uordblks, so the sum
    // needs both.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
}

std::string DebugGUI::MemoryText(uint64_t bytes) {
    // Megabytes are decimal, and trailing zeros are dropped: 2,500,000 bytes read "2.5M".
    return GUIHelper::RoundedText(static_cast<double>(bytes) / 1000000.0, 2) + "M";
}

void DebugGUI::OnCreate() { GUIHelper::AddDrawer(this); }

void DebugGUI::OnDestroy() { GUIHelper::RemoveDrawer(this); }

void DebugGUI::Update() {
    const platform::engine::Engine& engine = GetEngine();
    Refresh(engine.Clock().DeltaTime(), engine.Display().ScreenWidth, engine.Display().ScreenHeight);
}

void DebugGUI::Refresh(float deltaTime, int32_t screenWidth, int32_t screenHeight) {
    // Everything below runs about once a second, which also limits how often the memory count is
    // taken.
    if (!GUIHelper::CountFrame(deltaTime, m_UpdateShowDeltaTime, m_FrameUpdate, m_FPS)) return;
    TryAddDbgItem("FPS:", GUIHelper::RoundedText(m_FPS, 0));
    TryAddDbgItem("MEM:", MemoryText(TotalAllocatedMemory ? TotalAllocatedMemory() : AllocatorBytes()));
    TryAddDbgItem("REZ:", std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
}

void DebugGUI::OnGUI() {
    const float h = GUIHelper::ScreenHeight();
    if (!Dbg::ShowDbg) {
        GUIHelper::GUIString(GUIHelper::RoundedText(m_FPS, 0), 10, h - 35, 200, 30, EGUIStyle::Cyan);
        return;
    }
    if (IsWindowsDebug && IsWindowsDebug()) {
        GUIHelper::GUIButton("Restart", 10, h - 105, 150, 40, [] {
            // Checked at the click, because calling an empty std::function throws.
            if (Restart) Restart();
        });
    }
    if (!m_dictGUI) return;
    // y grows downwards, so subtracting stacks rows upwards: at height 720 they start at 580, 545
    // and 510, above the button at 615.
    float y = h - 140;
    for (const auto& [key, value] : *m_dictGUI) {
        GUIHelper::GUIString(key + value, 10, y, 500, 30, EGUIStyle::Cyan);
        y -= 35;
    }
}

}  // namespace app
