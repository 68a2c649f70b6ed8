// The template description readers of the view pieces: "PlayerHud", "ServantBubble" and
// "CharacterSlot". Each names its references by relative path under its own object ("." for the
// object itself), for example {"type": "CharacterSlot", "goldCircle": "GoldCircle", "shadow": "Shadow"}.
#pragma once

namespace platform::engine {
class TemplateRegistry;
}

namespace battle {

void RegisterViewTemplateReaders(platform::engine::TemplateRegistry& registry);

}  // namespace battle
