/*
 * Flattens the object tree into draw items, turns pointer presses into clicks and resolves atlas
 * tags. BuildDrawList walks depth first from Root_, adding a parent's items before its children's,
 * and on the way has FindAtlas request atlases that are not held yet. Requested_ remembers those
 * requests and their answers between frames. PointerDown leaves the pressed object in Pressed_ for
 * the next PointerUp to consume. The tween functions at the end wrap one property setter each and
 * hand it to a TweenRunner.
 */
#include "platform/ui/UIStage.h"

namespace platform::ui {

UIStage::UIStage() : Root_(std::make_shared<UIObject>(UIKind::Group, "stage")) {}

void UIStage::MakeFullScreen(UIObject& object) {
    object.SetPosition({0, 0});
    object.SetSize(Size());
    object.AnchorX = HAnchor::Stretch;
    object.AnchorY = VAnchor::Stretch;
}

bool UIStage::PointerDown(float2 point) {
    UIObject* hit = HitTest(point);
    // Held weakly, so an object destroyed before the release is simply not clicked. A press that
    // hits nothing also clears an earlier one.
    Pressed_ = hit ? hit->weak_from_this() : std::weak_ptr<UIObject>();
    return hit != nullptr;
}

void UIStage::PointerUp(float2 point) {
    UIObjectPtr pressed = Pressed_.lock();
    // Cleared before Click, so a second release without a new press does nothing. The local
    // shared_ptr keeps the object alive while its click runs, even if that removes it from the
    // stage.
    Pressed_.reset();
    if (pressed && HitTest(point) == pressed.get()) pressed->Click();
}

const UIAtlas* UIStage::FindAtlas(std::string_view tag, const UIPackages* packages) {
    if (packages)
        for (const std::string& name : packages->Names()) {
            // Packages are searched on each call before Requested_, so an atlas in a package added
            // later takes over from a requested one.
            const auto& atlases = packages->GetByName(name)->Atlases();
            if (const auto it = atlases.find(tag); it != atlases.end()) return &it->second;
        }
    if (const auto it = Requested_.find(tag); it != Requested_.end()) return it->second.get();
    if (!AtlasRequest_) return nullptr;
    // Entered before asking, so an answer that never comes is not asked again every frame.
    const std::string key(tag);
    Requested_[key] = nullptr;
    // The reply may come at once or later, and a null reply stays recorded as the answer. It
    // writes through this, so the stage must still exist when it comes.
    AtlasRequest_(key, [this, key](std::shared_ptr<const UIAtlas> atlas) { Requested_[key] = std::move(atlas); });
    // Looked up again because the handler may have replied during the call.
    return Requested_[key].get();
}

void UIStage::BuildDrawList(std::vector<UIDrawItem>& out, const UIPackages* packages) {
    out.clear();
    Collect(*Root_, 1, out, packages);
}

void UIStage::Collect(const UIObject& o, float alpha, std::vector<UIDrawItem>& out, const UIPackages* packages) {
    // A hidden object hides its whole subtree, as its children are not visited.
    if (!o.Visible || !o.IsShown()) return;
    // Alpha multiplies down the tree: 0.5 inside 0.5 draws at 0.25.
    alpha *= o.Alpha;
    const UIRectF rect = o.StageRect();
    if (!o.Sprite.empty()) {
        const size_t hash = o.Sprite.find('#');
        // The result is dropped; the call is made so that a missing atlas is requested.
        if (hash != std::string::npos) FindAtlas(std::string_view(o.Sprite).substr(0, hash), packages);
    }
    Color c = o.color;
    c.a *= alpha;
    // A fully transparent object without a sprite adds no rectangle, but its bar, text and
    // children are still collected.
    if (c.a > 0 || !o.Sprite.empty()) {
        UIDrawItem item;
        item.What = UIDrawItem::Type::Rect;
        item.Rect = rect;
        item.color = c;
        item.Sprite = o.Sprite;
        item.Source = &o;
        out.push_back(item);
    }
    if (o.Kind() == UIKind::ProgressBar) {
        UIDrawItem bar;
        bar.What = UIDrawItem::Type::Bar;
        bar.Rect = rect;
        bar.color = o.BarColor;
        bar.color.a *= alpha;
        bar.Fill = o.Fill;
        bar.Amount = o.FillAmount();
        bar.Source = &o;
        out.push_back(bar);
    }
    if (!o.Text.empty() && (o.Kind() == UIKind::Text || o.Kind() == UIKind::Button)) {
        UIDrawItem text;
        text.What = UIDrawItem::Type::Text;
        text.Rect = rect;
        text.color = o.TextColor;
        text.color.a *= alpha;
        text.Text = o.Text;
        // The height on the stage over the object's own height is its vertical scale: font size 20
        // on an object 40 high, shown 80 high, becomes 40.
        text.FontSize = o.FontSize * (o.Size().y > 0 ? rect.h / o.Size().y : 1);
        text.Align = o.Align;
        text.Source = &o;
        out.push_back(text);
    }
    for (const UIObjectPtr& child : o.Children()) Collect(*child, alpha, out, packages);
}

namespace {

engine::float4 Pack(Color c) { return {c.r, c.g, c.b, c.a}; }

// The update callback holds the object weakly, so a running tween does not keep it alive. Once the
// object is gone the callback answers false, which ends the tween.
template <typename Apply>
TweenId TweenObject(TweenRunner& runner, const UIObjectPtr& object, engine::float4 from, engine::float4 to,
                    float duration, Ease ease, Apply apply) {
    std::weak_ptr<UIObject> weak = object;
    TweenSpec spec;
    spec.From = from;
    spec.To = to;
    spec.Duration = duration;
    spec.Curve = ease;
    spec.OnUpdate = [weak, apply](engine::float4 v) {
        UIObjectPtr o = weak.lock();
        if (!o) return false;
        apply(*o, v);
        return true;
    };
    return runner.Start(std::move(spec));
}

}  // namespace

// A null object gives 0, an id that TweenRunner::Start does not hand out.
TweenId TweenColor(TweenRunner& runner, const UIObjectPtr& object, Color to, float duration, Ease ease) {
    if (!object) return 0;
    return TweenObject(runner, object, Pack(object->color), Pack(to), duration, ease,
                       [](UIObject& o, engine::float4 v) { o.color = {v.x, v.y, v.z, v.w}; });
}

TweenId TweenAlpha(TweenRunner& runner, const UIObjectPtr& object, float to, float duration, Ease ease) {
    if (!object) return 0;
    return TweenObject(runner, object, {object->Alpha, 0, 0, 0}, {to, 0, 0, 0}, duration, ease,
                       [](UIObject& o, engine::float4 v) { o.Alpha = v.x; });
}

TweenId TweenPosition(TweenRunner& runner, const UIObjectPtr& object, float2 to, float duration, Ease ease) {
    if (!object) return 0;
    // The start is read now, not at the first Update, so a move made in between is overwritten by
    // the tween.
    const float2 from = object->Position();
    return TweenObject(runner, object, {from.x, from.y, 0, 0}, {to.x, to.y, 0, 0}, duration, ease,
                       [](UIObject& o, engine::float4 v) { o.SetPosition({v.x, v.y}); });
}

TweenId TweenScale(TweenRunner& runner, const UIObjectPtr& object, float2 to, float duration, Ease ease) {
    if (!object) return 0;
    const float2 from = object->Scale();
    return TweenObject(runner, object, {from.x, from.y, 0, 0}, {to.x, to.y, 0, 0}, duration, ease,
                       [](UIObject& o, engine::float4 v) { o.SetScale({v.x, v.y}); });
}

}  // namespace platform::ui
