// The immediate-mode GUI as the developer tools draw it: every pass, each caller states its labels,
// buttons and text fields again. A back end turns the calls into pixels (Dear ImGui over the 2D
// renderer) or into a record (tests). Coordinates are screen points, origin top left, y down.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::devgui {

struct GuiRect {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};

struct GuiColor {
    float R = 1;
    float G = 1;
    float B = 1;
    float A = 1;
};

class ImmediateGui {
public:
    virtual ~ImmediateGui() = default;
    virtual float ScreenWidth() const = 0;
    virtual float ScreenHeight() const = 0;
    virtual void Label(std::string_view text, const GuiRect& rect, GuiColor color, int32_t fontSize) = 0;
    // True when the button was clicked in this pass.
    virtual bool Button(std::string_view text, const GuiRect& rect) = 0;
    // A one-line field: its text after this pass's editing.
    virtual std::string TextField(const GuiRect& rect, std::string_view text) = 0;
};

}  // namespace platform::devgui
