/*
 * Keeps the UI tree and answers the questions that depend on it. Parents own their children
 * through shared pointers while Parent_ is a bare back pointer, so every change of Children_ here
 * also updates Parent_. Stage rectangle, alpha and visibility are not cached but worked out by
 * walking up the Parent_ chain. Size changes, page selections and hit tests go down through
 * Children_ instead. Code that calls listeners or renderers works on copies, because those
 * callbacks may change the tree.
 */
#include "platform/ui/UIObject.h"

#include <algorithm>

namespace platform::ui {

UIObject::UIObject(UIKind kind, std::string name) : Kind_(kind), Name_(std::move(name)) {
    Touchable = kind == UIKind::Button;
    // Only images, buttons and bars draw a rectangle of their own unless given a colour.
    if (kind != UIKind::Image && kind != UIKind::Button && kind != UIKind::ProgressBar) color.a = 0;
}

UIObject::~UIObject() {
    for (const UIObjectPtr& c : Children_) c->Parent_ = nullptr;
}

void UIObject::AddChild(UIObjectPtr child) {
    if (!child || child.get() == this) return;
    // Detaching first keeps an object under one parent at a time; adding a child again to its own
    // parent moves it to the end. The by-value pointer keeps it alive in between.
    if (child->Parent_) child->Parent_->RemoveChild(child.get());
    child->Parent_ = this;
    Children_.push_back(std::move(child));
}

void UIObject::RemoveChild(UIObject* child) {
    auto it = std::find_if(Children_.begin(), Children_.end(), [child](const UIObjectPtr& c) { return c.get() == child; });
    if (it == Children_.end()) return;
    UIObjectPtr keep = *it;  // the caller may hold only this reference
    (*it)->Parent_ = nullptr;
    Children_.erase(it);
}

void UIObject::RemoveChildren() {
    for (const UIObjectPtr& c : Children_) c->Parent_ = nullptr;
    Children_.clear();
}

UIObjectPtr UIObject::GetChild(std::string_view name) const {
    for (const UIObjectPtr& c : Children_)
        if (c->Name_ == name) return c;
    return nullptr;
}

UIObjectPtr UIObject::GetChildByPath(std::string_view path) const {
    const UIObject* at = this;
    UIObjectPtr found;
    while (at) {
        const size_t dot = path.find('.');
        // For "panel.start" the first pass looks up "panel" and the second "start". When no dot is
        // left, substr takes the whole rest and the result is returned, found or not.
        found = at->GetChild(path.substr(0, dot));
        if (!found || dot == std::string_view::npos) return found;
        path.remove_prefix(dot + 1);
        at = found.get();
    }
    return nullptr;
}

UIObjectPtr UIObject::FindChild(std::string_view name) const {
    for (const UIObjectPtr& c : Children_) {
        if (c->Name_ == name) return c;
        // A child's whole subtree is searched before its next sibling, so a deep match under the
        // first child wins over the second child itself.
        if (UIObjectPtr below = c->FindChild(name)) return below;
    }
    return nullptr;
}

void UIObject::SetSize(float2 size) {
    const float2 delta = size - Size_;
    Size_ = size;
    if (delta.x != 0 || delta.y != 0) Resized(delta);
}

void UIObject::Resized(float2 delta) {
    // A parent going from 100 to 140 wide gives delta.x = 40: a centred child moves by 20, a
    // right-anchored one by 40, and a stretched one grows by 40.
    for (const UIObjectPtr& c : Children_) {
        float2 pos = c->Position_;
        float2 size = c->Size_;
        switch (c->AnchorX) {
            case HAnchor::Left: break;
            case HAnchor::Center: pos.x += delta.x / 2; break;
            case HAnchor::Right: pos.x += delta.x; break;
            case HAnchor::Stretch: size.x += delta.x; break;
        }
        switch (c->AnchorY) {
            case VAnchor::Top: break;
            case VAnchor::Middle: pos.y += delta.y / 2; break;
            case VAnchor::Bottom: pos.y += delta.y; break;
            case VAnchor::Stretch: size.y += delta.y; break;
        }
        c->Position_ = pos;
        // Going through SetSize passes a stretch on to the grandchildren; an unchanged size stops
        // the descent here.
        c->SetSize(size);
    }
}

UIRectF UIObject::StageRect() const {
    // Offset and scale of the local-to-stage map, built from the root down; each object scales
    // about its own centre.
    float2 offset{0, 0};
    float2 scale{1, 1};
    std::vector<const UIObject*> chain;
    for (const UIObject* o = this; o; o = o->Parent_) chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const UIObject* o = *it;
        const float2 centre = o->Size_ / 2;
        // Scaling about the centre shifts the top-left corner: at x 10, width 100 and scale 0.5 it
        // lands at 10 + 50 * 0.5 = 35 with width 50, so the centre stays at 60.
        const float2 local{o->Position_.x + centre.x * (1 - o->Scale_.x), o->Position_.y + centre.y * (1 - o->Scale_.y)};
        offset = {offset.x + scale.x * local.x, offset.y + scale.y * local.y};
        scale = {scale.x * o->Scale_.x, scale.y * o->Scale_.y};
    }
    return {offset.x, offset.y, Size_.x * scale.x, Size_.y * scale.y};
}

float UIObject::FillAmount() const {
    const float range = Max - Min;
    // An empty or reversed range would divide by zero or flip the bar, so it reads as simply full
    // or empty.
    if (!(range > 0)) return Value >= Max ? 1.0f : 0.0f;
    return std::clamp((Value - Min) / range, 0.0f, 1.0f);
}

bool UIObject::IsShown() const {
    for (const UIObject* o = this; o; o = o->Parent_)
        if (!o->Visible || !o->GearShown_) return false;
    return true;
}

float UIObject::StageAlpha() const {
    float a = 1;
    for (const UIObject* o = this; o; o = o->Parent_) a *= o->Alpha;
    return a;
}

UIController* UIObject::FindController(std::string_view name, UIObject*& owner) {
    for (UIObject* o = this; o; o = o->Parent_)
        for (UIController& c : o->Controllers)
            if (c.Name == name) {
                // The caller needs the owner too, because gears are applied from that object down,
                // not from where the search began.
                owner = o;
                return &c;
            }
    return nullptr;
}

const UIController* UIObject::GetController(std::string_view name) const {
    UIObject* owner = nullptr;
    return const_cast<UIObject*>(this)->FindController(name, owner);
}

bool UIObject::SetPage(std::string_view controller, std::string_view page) {
    UIObject* owner = nullptr;
    UIController* c = FindController(controller, owner);
    if (!c) return false;
    auto it = std::find(c->Pages.begin(), c->Pages.end(), page);
    if (it == c->Pages.end()) return false;
    c->Selected = static_cast<int32_t>(it - c->Pages.begin());
    owner->ApplyGears(*c);
    return true;
}

bool UIObject::SetPageIndex(std::string_view controller, int32_t index) {
    UIObject* owner = nullptr;
    UIController* c = FindController(controller, owner);
    if (!c || index < 0 || index >= static_cast<int32_t>(c->Pages.size())) return false;
    c->Selected = index;
    owner->ApplyGears(*c);
    return true;
}

// Selected must already be a valid index, which both page setters check before calling. The walk
// covers this object and nested components too, and leaves objects whose gear names another
// controller as they were.
void UIObject::ApplyGears(const UIController& controller) {
    const std::string& page = controller.Pages[static_cast<size_t>(controller.Selected)];
    std::vector<UIObject*> stack{this};
    while (!stack.empty()) {
        UIObject* o = stack.back();
        stack.pop_back();
        if (o->Gear.Controller == controller.Name)
            o->GearShown_ = std::find(o->Gear.Pages.begin(), o->Gear.Pages.end(), page) != o->Gear.Pages.end();
        for (const UIObjectPtr& c : o->Children_) stack.push_back(c.get());
    }
}

void UIObject::Click() {
    UIObjectPtr keep = shared_from_this();  // a listener may drop the object from its tree
    // Running a copy lets a listener add or clear listeners without upsetting the loop; such
    // changes count from the next click.
    const std::vector<std::function<void()>> listeners = ClickListeners_;
    for (const auto& l : listeners) l();
    // Parent_ is read after the listeners, so an item that one of them removed no longer reports
    // to the list.
    UIObject* list = Parent_;
    if (list && list->Kind_ == UIKind::List && list->OnClickItem) {
        const int32_t index = ItemIndex();
        if (index >= 0) {
            const UIItemCallback callback = list->OnClickItem;
            callback(index, *this);
        }
    }
}

UIObject* UIObject::HitTest(float2 stagePoint) {
    if (!Visible || !GearShown_) return nullptr;
    // Later children lie on top, so they are asked first, and children are asked before their
    // parent. A child sticking out of its parent's rectangle can still be hit.
    for (auto it = Children_.rbegin(); it != Children_.rend(); ++it)
        if (UIObject* hit = (*it)->HitTest(stagePoint)) return hit;
    if (Touchable && StageRect().Contains(stagePoint)) return this;
    return nullptr;
}

void UIObject::SetNumItems(int32_t n) {
    RemoveChildren();
    if (!ItemTemplate || n <= 0) return;
    float at = 0;
    for (int32_t i = 0; i < n; ++i) {
        UIObjectPtr item = ItemTemplate->Clone();
        item->Touchable = true;
        if (Direction == ListDirection::Vertical) {
            item->SetPosition({0, at});
            // With items 30 high and a Gap of 5, the tops fall at 0, 35 and 70.
            at += item->Size().y + Gap;
        } else {
            item->SetPosition({at, 0});
            at += item->Size().x + Gap;
        }
        AddChild(item);
    }
    if (ItemRenderer) {
        const UIItemCallback renderer = ItemRenderer;
        // The renderer may change the list; only the items made here are filled.
        const std::vector<UIObjectPtr> items = Children_;
        for (size_t i = 0; i < items.size(); ++i) renderer(static_cast<int32_t>(i), *items[i]);
    }
}

int32_t UIObject::ItemIndex() const {
    if (!Parent_ || Parent_->Kind_ != UIKind::List) return -1;
    const auto& siblings = Parent_->Children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int32_t>(i);
    return -1;
}

UIObjectPtr UIObject::Clone() const {
    auto copy = std::make_shared<UIObject>(Kind_, Name_);
    copy->AnchorX = AnchorX;
    copy->AnchorY = AnchorY;
    copy->Visible = Visible;
    copy->Alpha = Alpha;
    copy->color = color;
    copy->Sprite = Sprite;
    copy->Text = Text;
    copy->FontSize = FontSize;
    copy->TextColor = TextColor;
    copy->Align = Align;
    copy->Value = Value;
    copy->Min = Min;
    copy->Max = Max;
    copy->Fill = Fill;
    copy->BarColor = BarColor;
    copy->Controllers = Controllers;
    copy->Gear = Gear;
    copy->Touchable = Touchable;
    // The template is shared, not cloned. ItemRenderer and OnClickItem are left out like the click
    // listeners, so a cloned list must be given its own.
    copy->ItemTemplate = ItemTemplate;
    copy->Direction = Direction;
    copy->Gap = Gap;
    copy->Position_ = Position_;
    copy->Size_ = Size_;
    copy->Scale_ = Scale_;
    copy->GearShown_ = GearShown_;
    for (const UIObjectPtr& c : Children_) copy->AddChild(c->Clone());
    return copy;
}

}  // namespace platform::ui
