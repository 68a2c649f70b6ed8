/*
 * Forwards labels, buttons and text fields to the back end held in _current, which is set only
 * while DrawPass runs. DrawPass calls the registered drawers, and they draw back through these
 * static functions. Styles and the drawer list are shared by all callers, while the frame meter
 * keeps its counters with the caller.
 */
#include "app/Debug/GUIHelper.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/NumericCast.h"

namespace app {

GUIStyle& GUIHelper::RedStyle() {
    if (!_redStyle) _redStyle = GUIStyle{{0, 1, 1, 1}, 30};
    return *_redStyle;
}

GUIStyle& GUIHelper::GreenStyle() {
    if (!_greenStyle) _greenStyle = GUIStyle{{0, 1, 0, 1}, 30};
    return *_greenStyle;
}

GUIStyle& GUIHelper::WhiteStyle() {
    if (!_whiteStyle) _whiteStyle = GUIStyle{{1, 1, 1, 1}, 14};
    return *_whiteStyle;
}

void GUIHelper::ResetStyles() {
    _redStyle.reset();
    _greenStyle.reset();
    _whiteStyle.reset();
}

void GUIHelper::GUIString(std::string_view str, float x, float y, float width, float height, EGUIStyle style) {
    GUIStyle* chosen = &WhiteStyle();
    if (style == EGUIStyle::Green || style == EGUIStyle::Cyan) {
        chosen = style == EGUIStyle::Green ? &GreenStyle() : &RedStyle();
        // Changes the shared style, so the size stays for later users of it: a height of 30 leaves
        // FontSize at 30 until the next such call.
        chosen->FontSize = platform::engine::SaturatingCast<int32_t>(height);
    }
    GUIString(str, x, y, width, height, *chosen);
}

void GUIHelper::GUIString(std::string_view str, float x, float y, float width, float height, const GUIStyle& style) {
    if (_current != nullptr) _current->Label(str, {x, y, width, height}, style.TextColor, style.FontSize);
}

void GUIHelper::GUIButton(std::string_view str, float x, float y, float width, float height,
                          const std::function<void()>& callBack) {
    // The callback runs at once, inside the current pass, so it may change the drawer list while
    // DrawPass is walking.
    if (_current != nullptr && _current->Button(str, {x, y, width, height}) && callBack) callBack();
}

std::string GUIHelper::GUITextField(float x, float y, float w, float h, std::string_view str) {
    // Giving the text back unchanged lets a caller assign the result without losing its value
    // outside a pass.
    if (_current == nullptr) return std::string(str);
    return _current->TextField({x, y, w, h}, str);
}

bool GUIHelper::CountFrame(float deltaTime, float& seconds, float& frames, float& fps) {
    frames += 1;
    seconds += deltaTime;
    // Dividing by the time really gathered keeps long frames honest: four frames of 0.25 s give 4,
    // and a single frame of 2 s gives 0.5. Until then fps keeps its last value.
    if (seconds < 1.0f) return false;
    fps = frames / seconds;
    frames = 0;
    seconds = 0;
    return true;
}

std::string GUIHelper::RoundedText(double value, int32_t decimals) {
    if (!std::isfinite(value)) return "0";
    // Scales, rounds to a whole number and scales back: 123.456789 with 2 decimals becomes
    // 12345.6789, then 12346, then 123.46.
    const double scale = std::pow(10.0, decimals);
    // nearbyint rounds half to even in the default rounding mode.
    double rounded = std::nearbyint(value * scale) / scale;
    // Negative zero compares equal to 0, so a value like -0.004 at 2 decimals is caught here.
    if (rounded == 0) rounded = 0;  // no "-0"
    return fmt::format("{}", rounded);
}

float GUIHelper::ScreenWidth() { return _current != nullptr ? _current->ScreenWidth() : 0.0f; }

float GUIHelper::ScreenHeight() { return _current != nullptr ? _current->ScreenHeight() : 0.0f; }

void GUIHelper::AddDrawer(IGuiDrawer* drawer) {
    // A repeated registration is ignored, so a drawer draws once per pass.
    if (std::find(_drawers.begin(), _drawers.end(), drawer) == _drawers.end()) _drawers.push_back(drawer);
}

void GUIHelper::RemoveDrawer(IGuiDrawer* drawer) { std::erase(_drawers, drawer); }

void GUIHelper::DrawPass(platform::devgui::ImmediateGui& gui) {
    // Restored at the end, so a pass started inside another hands drawing back to the outer one.
    platform::devgui::ImmediateGui* before = _current;
    _current = &gui;
    // A drawer may remove itself (a button that restarts); walk a copy.
    const std::vector<IGuiDrawer*> drawers = _drawers;
    // The check against the live list skips a drawer removed earlier in this pass, whose pointer
    // may be dangling. One added during the pass first draws in the next.
    for (IGuiDrawer* drawer : drawers)
        if (std::find(_drawers.begin(), _drawers.end(), drawer) != _drawers.end()) drawer->OnGUI();
    _current = before;
}

}  // namespace app
