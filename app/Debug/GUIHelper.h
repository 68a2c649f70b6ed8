// The immediate-mode drawing the debug overlay shares with the preview panel: three label styles,
// buttons and one-line text fields, drawn into the back end of the GUI pass that is running.
// Outside a pass every call draws nothing. Components that draw in every pass register here and
// are called in the order they registered. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devgui/ImmediateGui.h"

namespace app {

enum class EGUIStyle : int32_t { Cyan = 1, Green = 2, Small = 3 };

struct GUIStyle {
    platform::devgui::GuiColor TextColor;
    int32_t FontSize = 14;
};

// What draws in every GUI pass (the engine's GUI callback of a component).
class IGuiDrawer {
public:
    virtual ~IGuiDrawer() = default;
    virtual void OnGUI() = 0;
};

class GUIHelper {
public:
    // Made on first use, then the same style every time (font sizes set on it stay).
    static GUIStyle& RedStyle();  // cyan text
    static GUIStyle& GreenStyle();
    static GUIStyle& WhiteStyle();

    // Green and Cyan set their style's font size to the height (whole part) first; every other
    // style value draws with WhiteStyle unchanged.
    static void GUIString(std::string_view str, float x, float y, float width, float height, EGUIStyle style);
    static void GUIString(std::string_view str, float x, float y, float width, float height, const GUIStyle& style);
    static void GUIButton(std::string_view str, float x, float y, float width, float height,
                          const std::function<void()>& callBack);
    static std::string GUITextField(float x, float y, float w, float h, std::string_view str);
    // One frame of a frame-rate meter: once a second has gathered, fps = frames / seconds and both
    // counters start again; true then.
    static bool CountFrame(float deltaTime, float& seconds, float& frames, float& fps);
    // The value rounded to that many decimals, ties to even, in the shortest invariant form
    // ("60", "123.46", "0").
    static std::string RoundedText(double value, int32_t decimals);
    // The GUI pass's screen size in points (0 outside a pass).
    static float ScreenWidth();
    static float ScreenHeight();

    static void AddDrawer(IGuiDrawer* drawer);
    static void RemoveDrawer(IGuiDrawer* drawer);
    // One GUI pass: every registered drawer draws into gui.
    static void DrawPass(platform::devgui::ImmediateGui& gui);

    // Forgets the styles (tests).
    static void ResetStyles();

private:
    static inline std::optional<GUIStyle> _redStyle;
    static inline std::optional<GUIStyle> _greenStyle;
    static inline std::optional<GUIStyle> _whiteStyle;
    static inline platform::devgui::ImmediateGui* _current = nullptr;
    static inline std::vector<IGuiDrawer*> _drawers;
};

}  // namespace app
