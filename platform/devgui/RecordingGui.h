// A GUI back end that draws nothing and keeps every call of a pass, so tests can read what a
// window would show. Clicks and typing are arranged beforehand by element text or position.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/devgui/ImmediateGui.h"

namespace platform::devgui {

class RecordingGui final : public ImmediateGui {
public:
    enum class Kind { Label, Button, TextField };
    struct Call {
        Kind What = Kind::Label;
        std::string Text;
        GuiRect Rect;
        GuiColor Color;
        int32_t FontSize = 0;
    };

    RecordingGui(float width, float height) : Width_(width), Height_(height) {}

    float ScreenWidth() const override { return Width_; }
    float ScreenHeight() const override { return Height_; }
    void Label(std::string_view text, const GuiRect& rect, GuiColor color, int32_t fontSize) override;
    bool Button(std::string_view text, const GuiRect& rect) override;
    std::string TextField(const GuiRect& rect, std::string_view text) override;

    // The next pass: the button with this text reports a click (once).
    void Click(std::string text) { Clicks_.push_back(std::move(text)); }
    // The next pass: the text field whose rectangle starts at y holds this text afterwards.
    void Type(float y, std::string text) { Typed_[y] = std::move(text); }

    const std::vector<Call>& Calls() const { return Calls_; }
    std::vector<const Call*> Find(Kind kind) const;
    const Call* FindText(std::string_view text) const;
    void ClearCalls() { Calls_.clear(); }

private:
    float Width_;
    float Height_;
    std::vector<Call> Calls_;
    std::vector<std::string> Clicks_;
    std::map<float, std::string> Typed_;
};

}  // namespace platform::devgui
