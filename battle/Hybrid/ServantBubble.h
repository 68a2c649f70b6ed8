// A servant's speech bubble: one of the servant's chat rows drawn by weight, its text asked of the
// scripts, popped open, shown for the row's time and shrunk away, after which the bubble destroys
// itself. Runs on the engine's frame time, so also while the battle is paused. Made and kept over
// the servant by the servant's view controller, which destroys it with the view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/ServantChatDeploy.h"
#include "app/TS/JSCallChannel.h"
#include "battle/Hybrid/ViewRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/UICanvas.h"
#include "platform/engine/UIGroup.h"
#include "platform/engine/UIRect.h"
#include "platform/engine/UIText.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class ServantBubble : public platform::engine::Component {
public:
    static constexpr const char* ComponentName = "ServantBubble";
    static constexpr float OpenAniTime = 0.2f;   // seconds
    static constexpr float CloseAniTime = 0.1f;  // seconds
    static constexpr int32_t ChatType = 1;       // the rows a bubble says

    // A row's range on the line of cumulative weights.
    struct ServantChatRandom {
        std::shared_ptr<const app::ServantChatDeploy> Deploy;
        float StartProb = 0;
        float EndProb = 0;
    };

    ServantBubble() = default;
    ServantBubble(const ServantBubble& other)
        : Component(other), canvas(other.canvas), canvasGroup(other.canvasGroup), chat(other.chat), bg(other.bg) {}

    ViewRef<platform::engine::UICanvas> canvas;
    ViewRef<platform::engine::UIGroup> canvasGroup;
    ViewRef<platform::engine::UIText> chat;
    ViewRef<platform::engine::UIRect> bg;

    // Picks and shows a line of the servant (its monster id); without rows, after a failed draw or
    // when the text cannot be had, the error is logged and the bubble destroys itself.
    void Init(int32_t servantId);
    // The scripts' line for chat row id, through their JSON call function.
    static app::JSCallResult GetChat(int32_t id);
    // The request GetChat sends for row id: {"func":"GetServantChatFunc","args":<id>}.
    static std::string ChatRequest(int32_t id);
    // The group transparency of the whole bubble.
    void SetAlpha(float alpha);

    // Lays the rows on the cumulative weight line in table order; gives the line's length.
    static float LayOut(const std::vector<std::shared_ptr<const app::ServantChatDeploy>>& rows,
                        std::vector<ServantChatRandom>& out);
    // The first row whose range holds r (ends included, so the earlier row wins a shared end); null
    // when none does.
    static const ServantChatRandom* Pick(const std::vector<ServantChatRandom>& line, float r);

    // For the view's own checks and tests.
    float ShowTime() const { return _showTime; }
    float ContTime() const { return _contTime; }
    bool Opening() const { return _bOpenScale; }
    bool Closing() const { return _bCloseScale; }
    int32_t ChosenId() const { return _chosenId; }
    bool ResolveReferences();

protected:
    void OnCreate() override;
    void Update() override;
    void RemapReferences(const platform::engine::ReferenceMap& map) override;

private:
    void Fail();
    void SetScale(float factor);

    platform::engine::Ref<platform::engine::UIRect> _rectTransform;
    platform::engine::float3 _originScale{1, 1, 1};
    float _showTime = 0;
    float _contTime = 0;
    bool _bOpenScale = false;
    float _openTimer = 0;
    bool _closed = false;
    bool _bCloseScale = false;
    float _closeTimer = 0;
    bool _shown = false;  // Init got as far as the show clock
    int32_t _chosenId = 0;
    std::vector<ServantChatRandom> _line;  // scratch of Init
};

}  // namespace battle
