/*
 * Records GUI calls in order and answers buttons and fields from queued clicks and typed text,
 * each used up once.
 */
#include "platform/devgui/RecordingGui.h"

#include <algorithm>

namespace platform::devgui {

void RecordingGui::Label(std::string_view text, const GuiRect& rect, GuiColor color, int32_t fontSize) {
    Calls_.push_back({Kind::Label, std::string(text), rect, color, fontSize});
}

bool RecordingGui::Button(std::string_view text, const GuiRect& rect) {
    Calls_.push_back({Kind::Button, std::string(text), rect, {}, 0});
    // One queued click serves one call: of two buttons with the same text, the first drawn takes
    // it.
    const auto click = std::find(Clicks_.begin(), Clicks_.end(), text);
    if (click == Clicks_.end()) return false;
    Clicks_.erase(click);
    return true;
}

std::string RecordingGui::TextField(const GuiRect& rect, std::string_view text) {
    std::string result(text);
    // Typed text is matched by the field's exact Y, so the first field called at that height
    // receives it.
    if (auto typed = Typed_.find(rect.Y); typed != Typed_.end()) {
        result = std::move(typed->second);
        Typed_.erase(typed);
    }
    Calls_.push_back({Kind::TextField, result, rect, {}, 0});
    return result;
}

std::vector<const RecordingGui::Call*> RecordingGui::Find(Kind kind) const {
    std::vector<const Call*> found;
    for (const Call& call : Calls_)
        if (call.What == kind) found.push_back(&call);
    return found;
}

const RecordingGui::Call* RecordingGui::FindText(std::string_view text) const {
    for (const Call& call : Calls_)
        if (call.Text == text) return &call;
    return nullptr;
}

}  // namespace platform::devgui
