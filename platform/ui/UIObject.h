// One object of the retained UI: a rectangle in its parent's pixels (top-left origin, y down) with
// children, looks (colour, alpha, sprite, text, a value bar), visibility, click listeners and, for
// lists, items made from a template. Objects are shared: the tree owns its children, handles
// held elsewhere (scripts) are weak and read null once the object is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/VectorTypes.h"

namespace platform::ui {

using engine::Color;
using engine::float2;

enum class UIKind : uint8_t { Component, Group, Image, Text, Button, ProgressBar, List, Loader };

// How an edge follows the parent when the parent is resized after layout.
enum class HAnchor : uint8_t { Left, Center, Right, Stretch };
enum class VAnchor : uint8_t { Top, Middle, Bottom, Stretch };

enum class UIFill : uint8_t { None, Horizontal, Radial360 };
enum class TextAlign : uint8_t { Left, Center, Right };
enum class ListDirection : uint8_t { Vertical, Horizontal };

struct UIRectF {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
    friend bool operator==(const UIRectF&, const UIRectF&) = default;
};

// A named set of pages; objects of the component that name it in their gear are shown only on
// their pages.
struct UIController {
    std::string Name;
    std::vector<std::string> Pages;
    int32_t Selected = 0;
};

struct UIGear {
    std::string Controller;  // empty: no gear
    std::vector<std::string> Pages;
};

class UIObject;
using UIObjectPtr = std::shared_ptr<UIObject>;
// The (index, object) callback kind: list items as they are filled and as they are clicked.
using UIItemCallback = std::function<void(int32_t, UIObject&)>;

class UIObject : public std::enable_shared_from_this<UIObject> {
public:
    UIObject(UIKind kind, std::string name);
    // Children held elsewhere (a script's handle, a running click) lose their parent.
    virtual ~UIObject();

    UIKind Kind() const { return Kind_; }
    const std::string& Name() const { return Name_; }
    void SetName(std::string name) { Name_ = std::move(name); }

    // --- tree ---
    UIObject* Parent() const { return Parent_; }
    const std::vector<UIObjectPtr>& Children() const { return Children_; }
    void AddChild(UIObjectPtr child);
    void RemoveChild(UIObject* child);
    void RemoveChildren();
    // The first direct child of that name, or null.
    UIObjectPtr GetChild(std::string_view name) const;
    // A path of names separated by '.', each a direct child of the one before ("panel.start").
    UIObjectPtr GetChildByPath(std::string_view path) const;
    // The first object of that name anywhere below, depth first in child order.
    UIObjectPtr FindChild(std::string_view name) const;

    // --- layout ---
    float2 Position() const { return Position_; }
    void SetPosition(float2 p) { Position_ = p; }
    float2 Size() const { return Size_; }
    // Children follow by their anchors (a stretched child grows with its parent).
    void SetSize(float2 size);
    float2 Scale() const { return Scale_; }
    void SetScale(float2 s) { Scale_ = s; }
    HAnchor AnchorX = HAnchor::Left;
    VAnchor AnchorY = VAnchor::Top;
    // The rectangle on the stage: the parent chain's positions, scaled about each object's centre.
    UIRectF StageRect() const;

    // --- looks ---
    bool Visible = true;
    float Alpha = 1;
    // The rectangle's colour; transparent by default but for images, buttons and bars.
    Color color{1, 1, 1, 1};
    std::string Sprite;  // empty: a plain rectangle (none at all when color.a is 0)
    std::string Text;    // text objects, and a button's title
    float FontSize = 20;
    Color TextColor{1, 1, 1, 1};
    TextAlign Align = TextAlign::Left;
    // Value bars: the part of the bar drawn in BarColor is (Value - Min) / (Max - Min).
    float Value = 0, Min = 0, Max = 100;
    UIFill Fill = UIFill::Horizontal;
    Color BarColor{0.2f, 0.8f, 0.3f, 1};
    float FillAmount() const;

    // Shown: visible itself and by its gear, and so is every ancestor.
    bool IsShown() const;
    // Alpha times every ancestor's alpha.
    float StageAlpha() const;

    // --- controllers and gears ---
    std::vector<UIController> Controllers;
    UIGear Gear;
    // Selects a page of a controller of this object (the nearest component owns its controllers).
    // False when there is no such controller or page.
    bool SetPage(std::string_view controller, std::string_view page);
    bool SetPageIndex(std::string_view controller, int32_t index);
    const UIController* GetController(std::string_view name) const;

    // --- input ---
    // Hit by the stage's hit test (when shown). Buttons and list items are by default.
    bool Touchable = false;
    // Listeners run in the order added; a listener may remove its object.
    void OnClick(std::function<void()> listener) { ClickListeners_.push_back(std::move(listener)); }
    void ClearClick() { ClickListeners_.clear(); }
    bool HasClickListeners() const { return !ClickListeners_.empty(); }
    // Runs the click listeners; on a list item it also runs the list's item-click callback.
    void Click();
    // The topmost shown, touchable object under the stage point in this subtree, or null.
    UIObject* HitTest(float2 stagePoint);

    // --- lists ---
    std::shared_ptr<const UIObject> ItemTemplate;  // copied for each item
    ListDirection Direction = ListDirection::Vertical;
    float Gap = 0;
    UIItemCallback ItemRenderer;  // called for each item as it is filled
    UIItemCallback OnClickItem;   // called when an item is clicked
    // Makes exactly n items from the template, laid out in the list's direction, and fills each.
    void SetNumItems(int32_t n);
    int32_t NumItems() const { return static_cast<int32_t>(Children_.size()); }
    // The list's index of this item, or -1 when it is not an item of a list.
    int32_t ItemIndex() const;

    // A deep copy without listeners (a list's items are made this way).
    UIObjectPtr Clone() const;

private:
    void Resized(float2 delta);
    UIController* FindController(std::string_view name, UIObject*& owner);
    void ApplyGears(const UIController& controller);

    UIKind Kind_;
    std::string Name_;
    UIObject* Parent_ = nullptr;
    std::vector<UIObjectPtr> Children_;
    float2 Position_;
    float2 Size_;
    float2 Scale_{1, 1};
    bool GearShown_ = true;
    std::vector<std::function<void()>> ClickListeners_;
};

}  // namespace platform::ui
