/*
 * Shows one randomly chosen chat line for a servant in a bubble that grows in, stays for the row's
 * time, shrinks and destroys itself. Init weighs the configured rows, draws one, fetches its text
 * through the script channel and fits the background. It then arms the timers that Update runs
 * through opening, showing and closing. If no row, text or background can be had, Init logs the
 * reason and destroys the object before any animation starts.
 */
#include "battle/Hybrid/ServantBubble.h"

#include <nlohmann/json.hpp>

#include "app/Debug/Dbg.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineRandom.h"
#include "platform/engine/SceneObject.h"

namespace battle {

bool ServantBubble::ResolveReferences() {
    auto& root = Object();
    bool all = canvas.Resolve(root);
    all &= canvasGroup.Resolve(root);
    all &= chat.Resolve(root);
    all &= bg.Resolve(root);
    return all;
}

void ServantBubble::RemapReferences(const platform::engine::ReferenceMap& map) {
    canvas.Remap(map);
    canvasGroup.Remap(map);
    chat.Remap(map);
    bg.Remap(map);
}

void ServantBubble::OnCreate() {
    ResolveReferences();
    _rectTransform = platform::engine::RefTo(Object().GetComponent<platform::engine::UIRect>());
    // Must be taken before Init shrinks the bubble to zero, because both animations are fractions
    // of this scale.
    _originScale = GetTransform().LocalScale();
}

// Lays the weights end to end and returns their sum: weights 30 and 70 become the ranges 0 to 30
// and 30 to 100, with a total of 100.
float ServantBubble::LayOut(const std::vector<std::shared_ptr<const app::ServantChatDeploy>>& rows,
                            std::vector<ServantChatRandom>& out) {
    out.clear();
    float total = 0;
    for (const auto& row : rows) {
        out.push_back({row, total, total + row->prob});
        total += row->prob;
    }
    return total;
}

// Both ends count, so a draw on a shared border goes to the earlier row: with ranges 0 to 30 and
// 30 to 100, 30 picks the first. The result points into the given vector and lasts no longer than
// its elements.
const ServantBubble::ServantChatRandom* ServantBubble::Pick(const std::vector<ServantChatRandom>& line, float r) {
    for (const ServantChatRandom& c : line)
        if (c.StartProb <= r && r <= c.EndProb) return &c;
    return nullptr;
}

std::string ServantBubble::ChatRequest(int32_t id) {
    // The ordered type keeps insertion order, so id 7 gives
    // {"func":"GetServantChatFunc","args":7}.
    nlohmann::ordered_json request;
    request["func"] = "GetServantChatFunc";
    request["args"] = id;
    return request.dump();
}

app::JSCallResult ServantBubble::GetChat(int32_t id) { return app::JSCallChannel::JSCallFunc(ChatRequest(id)); }

void ServantBubble::SetAlpha(float alpha) {
    if (platform::engine::UIGroup* group = canvasGroup.Get()) group->Alpha = alpha;
}

// Ends the bubble; callers return straight after it.
void ServantBubble::Fail() { GetEngine().Destroy(&Object()); }

void ServantBubble::Init(int32_t servantId) {
    ResolveReferences();
    const auto rows = app::ServantChatDeploy::GetListByType(servantId, ChatType);
    if (rows.empty()) {
        app::Dbg::LogError("找不到英灵的对话气泡配置, servantId:{0}  type:1", servantId);
        return Fail();
    }
    const float total = LayOut(rows, _line);
    // The engine's source, not a battle generator: the battle plays the same with and without views.
    const float r = platform::engine::EngineRandom::Range(0.0f, total);
    const ServantChatRandom* picked = Pick(_line, r);
    if (picked == nullptr) {
        app::Dbg::LogError("找不到英灵的对话气泡配置, 随机失败, servantId:{0}  type:1", servantId);
        return Fail();
    }
    // Shares ownership of the row before _line is cleared, since the clear leaves picked dangling.
    const auto row = picked->Deploy;
    _line.clear();
    _chosenId = row->id;

    std::string error;
    platform::engine::UIText* text = chat.Get();
    platform::engine::UIRect* back = bg.Get();
    if (text == nullptr) {
        error = "the bubble has no chat text";
    } else if (back == nullptr) {
        error = "the bubble has no background";
    } else {
        app::JSCallResult line = GetChat(row->id);
        if (!line.Ok) {
            error = line.Error;
        } else {
            text->Text = std::move(line.Value);
            // The background only grows: text 50 high needs 70, so a back of 60 becomes 70 and one
            // of 100 stays.
            const float h = text->PreferredSize().y + 20;
            if (back->Size.y < h) back->Size.y = h;
        }
    }
    if (!error.empty()) {
        app::Dbg::LogError("英灵的对话气泡配置异常, servantId:{0}  type:1 {1}", servantId, error);
        return Fail();
    }

    _showTime = 0;
    _contTime = row->time;
    _shown = true;
    // Starts at zero size, so the bubble is not seen at full size before the first Update.
    SetScale(0);
    _bOpenScale = true;
    _openTimer = 0;
}

void ServantBubble::SetScale(float factor) {
    GetTransform().SetLocalScale({_originScale.x * factor, _originScale.y * factor, _originScale.z * factor});
}

void ServantBubble::Update() {
    const float dt = GetEngine().Clock().DeltaTime();
    if (_bOpenScale) {
        SetScale(_openTimer / OpenAniTime);
        _openTimer += dt;
        if (_openTimer >= OpenAniTime) {
            // Sets the exact scale, as the last fraction drawn falls short of 1.
            GetTransform().SetLocalScale(_originScale);
            _bOpenScale = false;
        }
    }
    if (_bCloseScale) {
        // Runs after the opening step, so closing decides the size if both are active.
        SetScale(1 - _closeTimer / CloseAniTime);
        _closeTimer += dt;
        if (_closeTimer >= CloseAniTime) {
            _bCloseScale = false;
            GetEngine().Destroy(&Object());
            return;
        }
    }
    if (_shown && !_closed) {
        _showTime += dt;
        // The shrink begins 0.2 seconds before the row's time is up, and that time includes the
        // opening: for 3 seconds, once 2.8 have passed. _closed lets this happen once; the first
        // shrink step follows in the next Update.
        if (_showTime > _contTime - 0.2f) {
            _closed = true;
            _bCloseScale = true;
            _closeTimer = 0;
        }
    }
}

}  // namespace battle
