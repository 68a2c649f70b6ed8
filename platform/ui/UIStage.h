// The screen-space stage: the root of every shown UI object, the size of the screen, in screen
// pixels with the origin top left. It hit-tests pointer presses, turns a press and release on the
// same object into a click, runs the UI tweens, and flattens what is shown into a draw list that a
// renderer draws after the battle. Sprites name atlas cells ("atlas#cell"); an atlas that no
// package holds is asked for once through the atlas request handler.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UIObject.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UITween.h"

namespace platform::ui {

struct UIDrawItem {
    enum class Type : uint8_t { Rect, Bar, Text };
    Type What = Type::Rect;
    UIRectF Rect;  // stage pixels
    Color color;   // alpha already multiplied by the objects' alphas
    std::string_view Sprite;
    UIFill Fill = UIFill::None;  // bars: how the filled part grows
    float Amount = 1;            // bars: the filled fraction
    std::string_view Text;
    float FontSize = 0;
    TextAlign Align = TextAlign::Left;
    const UIObject* Source = nullptr;
};

class UIStage {
public:
    using AtlasReply = std::function<void(std::shared_ptr<const UIAtlas>)>;
    using AtlasRequestHandler = std::function<void(const std::string& tag, AtlasReply reply)>;

    UIStage();

    UIObject& Root() { return *Root_; }
    float2 Size() const { return Root_->Size(); }
    // Root objects made full-screen follow by their anchors.
    void SetSize(float2 size) { Root_->SetSize(size); }

    void AddChild(UIObjectPtr object) { Root_->AddChild(std::move(object)); }
    void RemoveChild(UIObject* object) { Root_->RemoveChild(object); }
    // Sizes the object to the stage and places it at the origin.
    void MakeFullScreen(UIObject& object);

    // The topmost touchable object under the point, or null.
    UIObject* HitTest(float2 point) { return Root_->HitTest(point); }
    // A press that lands on the UI; false when it falls through to the game.
    bool PointerDown(float2 point);
    // Clicks the object pressed when the release is still over it.
    void PointerUp(float2 point);

    TweenRunner& Tweens() { return Tweens_; }
    void Update(float dt) { Tweens_.Update(dt); }

    // Everything shown, back to front. Reuses the vector's room; the views stay valid until the
    // objects change.
    void BuildDrawList(std::vector<UIDrawItem>& out, const UIPackages* packages = nullptr);

    void SetAtlasRequestHandler(AtlasRequestHandler handler) { AtlasRequest_ = std::move(handler); }
    // The atlas of that tag: held by a package, or answered by the request handler (null when the
    // answer was null or has not come yet).
    const UIAtlas* FindAtlas(std::string_view tag, const UIPackages* packages);

private:
    void Collect(const UIObject& object, float alpha, std::vector<UIDrawItem>& out, const UIPackages* packages);

    UIObjectPtr Root_;
    std::weak_ptr<UIObject> Pressed_;
    TweenRunner Tweens_;
    AtlasRequestHandler AtlasRequest_;
    std::map<std::string, std::shared_ptr<const UIAtlas>, std::less<>> Requested_;
};

// Tweens of an object's looks; each stops when the object is gone. The ease is the curve of the
// whole move.
TweenId TweenColor(TweenRunner& runner, const UIObjectPtr& object, Color to, float duration, Ease ease);
TweenId TweenAlpha(TweenRunner& runner, const UIObjectPtr& object, float to, float duration, Ease ease);
TweenId TweenPosition(TweenRunner& runner, const UIObjectPtr& object, float2 to, float duration, Ease ease);
TweenId TweenScale(TweenRunner& runner, const UIObjectPtr& object, float2 to, float duration, Ease ease);

}  // namespace platform::ui
