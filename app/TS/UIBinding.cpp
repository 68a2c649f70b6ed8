// The UI layer for the scripts: FUIHelper (packages), UIPackage (registry and objects), UIStage
// (the screen) and UITween. A UI object reaches the scripts as a handle object whose properties
// and functions work on the object while it lives; a handle of an object that is gone reads
// defaults, ignores writes and says `isDisposed`. Every handle carries the object's number
// `handle`, the same for every handle of one object.
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

#include "app/Game/FUIHelper.h"
#include "app/Game/UILayer.h"
#include "app/TS/ScriptBindings.h"
#include "platform/engine/Engine.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::JsEnvironment;
using platform::js::Marshal;
using platform::js::NativeCall;
using platform::js::NumberRecord;
using platform::js::ScriptFunction;
using platform::js::ScriptObject;
using platform::js::ScriptValue;
using platform::ui::UIObject;
using platform::ui::UIObjectPtr;

namespace {

// Numbers for live objects, so a handle handed back finds its object, and the one handle object of
// each (made once: every look-up of an object gives the same handle). Dead entries are swept as
// the table grows.
class HandleTable {
public:
    // Object is weak, so the table does not keep a UI object alive. Handle stays empty until Wrap
    // makes the script object for the first time.
    struct Entry {
        std::weak_ptr<UIObject> Object;
        std::optional<ScriptObject> Handle;
    };
    // The entry of the object, made when it has none.
    std::pair<int32_t, Entry*> Of(const UIObjectPtr& object) {
        // Finding the address is not enough, since a new object may sit where a gone one was. The
        // weak pointer then no longer locks to this object, both records are dropped and the
        // object gets a number of its own, so an old handle cannot reach it.
        if (const auto it = Ids_.find(object.get()); it != Ids_.end()) {
            Entry& e = Entries_[it->second];
            if (e.Object.lock() == object) return {it->second, &e};
            Entries_.erase(it->second);  // an object at the address of a gone one
            Ids_.erase(it);
        }
        // The sweep has to come before the insert: a new entry whose Object is not set yet would
        // count as expired. The pointer returned below stays valid while other entries come and
        // go, as an unordered_map does not move its elements.
        if (Entries_.size() >= SweepAt_) Sweep();
        const int32_t id = Next_++;
        Ids_[object.get()] = id;
        Entry& e = Entries_[id];
        e.Object = object;
        return {id, &e};
    }
    // Null both for a number that was never given out or is already swept and for an object that
    // is gone. The result owns a share, so the object lives at least as long as the caller holds
    // it.
    UIObjectPtr Find(int32_t id) const {
        const auto it = Entries_.find(id);
        return it == Entries_.end() ? nullptr : it->second.Object.lock();
    }

private:
    // Walks Ids_ and removes each expired object from both maps.
    void Sweep() {
        for (auto it = Ids_.begin(); it != Ids_.end();) {
            if (Entries_[it->second].Object.expired()) {
                Entries_.erase(it->second);
                it = Ids_.erase(it);
            } else {
                ++it;
            }
        }
        // The next limit is twice what survived, but at least 256, so sweeps stay rare as the
        // table grows. With 256 entries of which 56 are dead, 200 remain and the next sweep comes
        // at 400; with 100 remaining it comes at 256.
        SweepAt_ = std::max<size_t>(256, Entries_.size() * 2);
    }
    // The two maps are kept in step: each address in Ids_ leads to one entry here, and they are
    // added and erased together. Reading an entry with [] relies on this, as a missing number
    // would create an empty entry.
    std::unordered_map<int32_t, Entry> Entries_;
    std::unordered_map<const UIObject*, int32_t> Ids_;
    // Only counts up, so the number in an old handle is not given to a later object.
    int32_t Next_ = 1;
    size_t SweepAt_ = 256;
};

// State shared by the UI tables of one environment. Wrap calls shared_from_this, so a context must
// be owned by a shared_ptr, as UIBindings makes it.
struct UIScriptContext : std::enable_shared_from_this<UIScriptContext> {
    explicit UIScriptContext(JsEnvironment& env) : Env(env) {}
    JsEnvironment& Env;
    HandleTable Handles;
    // Objects the scripts made live until they Dispose them, shown or not (as long as the
    // environment does).
    std::unordered_map<const UIObject*, UIObjectPtr> Made;

    ScriptValue Wrap(const UIObjectPtr& object);
    // The way back from Wrap: goes by the number in the "handle" property alone, so any script
    // object carrying the number of a live object is accepted. Null for a value that is not an
    // object, has no numeric handle, or names an object that is gone.
    UIObjectPtr Unwrap(const ScriptValue& v) const {
        const ScriptObject* o = v.AsObject();
        if (!o) return nullptr;
        const ScriptValue id = o->Get("handle");
        return id.IsNumber() ? Handles.Find(id.ToInt32()) : nullptr;
    }
};

using Context = std::shared_ptr<UIScriptContext>;

// These names are what the scripts see as `kind`, so changing one changes the script interface. A
// value outside the listed kinds reads as "group".
const char* KindName(platform::ui::UIKind kind) {
    switch (kind) {
        case platform::ui::UIKind::Component: return "component";
        case platform::ui::UIKind::Group: return "group";
        case platform::ui::UIKind::Image: return "image";
        case platform::ui::UIKind::Text: return "text";
        case platform::ui::UIKind::Button: return "button";
        case platform::ui::UIKind::ProgressBar: return "progress";
        case platform::ui::UIKind::List: return "list";
        case platform::ui::UIKind::Loader: return "loader";
    }
    return "group";
}

// Both fields must be numbers; {x: 3} alone gives nullopt, not a y of 0. No error text is set
// here, so callers supply their own.
std::optional<platform::ui::float2> ReadXY(const ScriptValue& v) {
    const ScriptObject* o = v.AsObject();
    if (!o) return std::nullopt;
    const ScriptValue x = o->Get("x"), y = o->Get("y");
    if (!x.IsNumber() || !y.IsNumber()) return std::nullopt;
    return platform::ui::float2{x.ToFloat(), y.ToFloat()};
}

ScriptValue XY(platform::ui::float2 v) { return NumberRecord{{"x", v.x}, {"y", v.y}}; }

// A (index, item) callback of the scripts as the list's callback kind.
platform::ui::UIItemCallback ItemCallback(const Context& ctx, const ScriptValue& fn) {
    // A value that cannot be called gives an empty callback, which clears the slot it is assigned
    // to.
    if (!fn.IsCallable()) return {};
    ScriptFunction<void(int32_t, ScriptValue)> call(*fn.AsObject());
    // The callback is stored in a UI object that the context may own through Made. A strong
    // pointer back would form a cycle and keep both alive, so the context is locked for each call
    // and a call after its end does nothing.
    std::weak_ptr<UIScriptContext> weak = ctx;
    return [call, weak](int32_t index, UIObject& item) {
        Context c = weak.lock();
        if (!c) return;
        call(index, c->Wrap(item.shared_from_this()));
    };
}

// A property of the object under the handle: read gives `fallback` once the object is gone.
template <typename Get, typename Set>
void ObjectProperty(ClassBinding& b, std::weak_ptr<UIObject> weak, const std::string& name, ScriptValue fallback,
                    Get get, Set set) {
    const std::string where = "UIObject." + name;
    b.Property(
        name,
        [weak, get, fallback](NativeCall&) -> ScriptValue {
            // The lock keeps the object alive while get runs, so the getters can take a plain
            // reference.
            UIObjectPtr o = weak.lock();
            return o ? get(*o) : fallback;
        },
        [weak, set, where](NativeCall& call) -> ScriptValue {
            UIObjectPtr o = weak.lock();
            if (!o) return {};
            std::string error;
            // The set functions return false after filling error, which gives the script a text
            // such as "UIObject.x: " and the reason. A gone object has returned above, so a write
            // to it is ignored without even checking the value.
            if (!set(*o, call.Arg(0), error)) return call.Fail(where + ": " + error);
            return {};
        });
}

// Builds the set function of a plain data member. The value is converted first, so a failed
// conversion leaves the member untouched. Properties whose change must go through a method of the
// object, such as its position, have their own set functions instead.
template <typename T>
auto Assign(T UIObject::*member) {
    return [member](UIObject& o, const ScriptValue& v, std::string& error) {
        std::optional<T> value = Marshal<T>::From(v, error);
        if (!value) return false;
        o.*member = *value;
        return true;
    };
}

// Builds the script side of one object. Its functions hold the object weakly, so a handle kept by
// a script does not keep the object alive. The constants are copied now: they can still be read
// after the object is gone, and do not follow a later change of name.
ClassBinding HandleBinding(const Context& ctx, const UIObjectPtr& object, int32_t id) {
    ClassBinding b("UIObject");
    std::weak_ptr<UIObject> weak = object;
    b.Constant("handle", id);
    b.Constant("name", object->Name());
    b.Constant("kind", KindName(object->Kind()));
    b.Property("isDisposed", [weak](NativeCall&) -> ScriptValue { return weak.expired(); });

    // Makes the read function for a float member, the counterpart of Assign for the numeric
    // properties below.
    auto number = [](float UIObject::*m) { return [m](const UIObject& o) -> ScriptValue { return o.*m; }; };
    // Position and size are set as pairs, so writing one part passes the other back as it stands:
    // with the object at (10, 20), writing x = 5 sets (5, 20). The same holds for y, width and
    // height.
    ObjectProperty(b, weak, "x", 0.0, [](const UIObject& o) -> ScriptValue { return o.Position().x; },
                   [](UIObject& o, const ScriptValue& v, std::string& e) {
                       auto f = Marshal<float>::From(v, e);
                       if (f) o.SetPosition({*f, o.Position().y});
                       return f.has_value();
                   });
    ObjectProperty(b, weak, "y", 0.0, [](const UIObject& o) -> ScriptValue { return o.Position().y; },
                   [](UIObject& o, const ScriptValue& v, std::string& e) {
                       auto f = Marshal<float>::From(v, e);
                       if (f) o.SetPosition({o.Position().x, *f});
                       return f.has_value();
                   });
    ObjectProperty(b, weak, "width", 0.0, [](const UIObject& o) -> ScriptValue { return o.Size().x; },
                   [](UIObject& o, const ScriptValue& v, std::string& e) {
                       auto f = Marshal<float>::From(v, e);
                       if (f) o.SetSize({*f, o.Size().y});
                       return f.has_value();
                   });
    ObjectProperty(b, weak, "height", 0.0, [](const UIObject& o) -> ScriptValue { return o.Size().y; },
                   [](UIObject& o, const ScriptValue& v, std::string& e) {
                       auto f = Marshal<float>::From(v, e);
                       if (f) o.SetSize({o.Size().x, *f});
                       return f.has_value();
                   });
    // A read gives a new record of the two numbers, so changing a field of that record does not
    // scale the object; the script has to assign a whole {x, y}. A gone object reads as {1, 1},
    // not zero.
    ObjectProperty(b, weak, "scale", XY({1, 1}), [](const UIObject& o) { return XY(o.Scale()); },
                   [](UIObject& o, const ScriptValue& v, std::string& e) {
                       auto s = ReadXY(v);
                       // The comma expression stores the error text and then returns false.
                       if (!s) return e = "expected {x, y}", false;
                       o.SetScale(*s);
                       return true;
                   });
    ObjectProperty(b, weak, "visible", false, [](const UIObject& o) -> ScriptValue { return o.Visible; },
                   Assign(&UIObject::Visible));
    ObjectProperty(b, weak, "touchable", false, [](const UIObject& o) -> ScriptValue { return o.Touchable; },
                   Assign(&UIObject::Touchable));
    ObjectProperty(b, weak, "alpha", 0.0, number(&UIObject::Alpha), Assign(&UIObject::Alpha));
    ObjectProperty(b, weak, "value", 0.0, number(&UIObject::Value), Assign(&UIObject::Value));
    ObjectProperty(b, weak, "min", 0.0, number(&UIObject::Min), Assign(&UIObject::Min));
    ObjectProperty(b, weak, "max", 0.0, number(&UIObject::Max), Assign(&UIObject::Max));
    ObjectProperty(b, weak, "fontSize", 0.0, number(&UIObject::FontSize), Assign(&UIObject::FontSize));
    // Takes any value, since ToText gives a text for it; unlike the other setters this one cannot
    // fail.
    ObjectProperty(b, weak, "text", "", [](const UIObject& o) -> ScriptValue { return o.Text; },
                   [](UIObject& o, const ScriptValue& v, std::string&) {
                       o.Text = v.ToText();  // numbers show as the scripts write them
                       return true;
                   });
    ObjectProperty(b, weak, "sprite", "", [](const UIObject& o) -> ScriptValue { return o.Sprite; },
                   Assign(&UIObject::Sprite));
    // Both colours read as null once the object is gone, so a script can tell that from a real
    // colour.
    ObjectProperty(b, weak, "color", ScriptValue::Null(),
                   [](const UIObject& o) { return Marshal<platform::engine::Color>::To(o.color); },
                   Assign(&UIObject::color));
    ObjectProperty(b, weak, "textColor", ScriptValue::Null(),
                   [](const UIObject& o) { return Marshal<platform::engine::Color>::To(o.TextColor); },
                   Assign(&UIObject::TextColor));
    ObjectProperty(b, weak, "numItems", 0, [](const UIObject& o) -> ScriptValue { return o.NumItems(); },
                   [](UIObject& o, const ScriptValue& v, std::string& e) {
                       auto n = Marshal<int32_t>::From(v, e);
                       if (n) o.SetNumItems(*n);
                       return n.has_value();
                   });
    // Has no setter; a gone object counts as not shown.
    b.Property("shown", [weak](NativeCall&) -> ScriptValue {
        UIObjectPtr o = weak.lock();
        return o && o->IsShown();
    });
    b.Property("numChildren", [weak](NativeCall&) -> ScriptValue {
        UIObjectPtr o = weak.lock();
        return o ? static_cast<int32_t>(o->Children().size()) : 0;
    });

    // The context owns the handle objects through its table, and their functions hold this
    // pointer. Were it strong, context and handles would keep each other alive, so each function
    // locks it when called.
    std::weak_ptr<UIScriptContext> wctx = ctx;
    // Turns one of the object's three finders into a script function. The text made from the
    // argument is a temporary that lasts until the whole return expression is done, so the
    // string_view passed to the finder stays valid. Finding nothing gives null through Wrap.
    auto lookup = [weak, wctx](UIObjectPtr (UIObject::*find)(std::string_view) const) {
        return [weak, wctx, find](NativeCall& call) -> ScriptValue {
            UIObjectPtr o = weak.lock();
            Context c = wctx.lock();
            if (!o || !c) return ScriptValue::Null();
            return c->Wrap(((*o).*find)(call.Arg(0).ToText()));
        };
    };
    b.Function("GetChild", 1, lookup(&UIObject::GetChild));
    b.Function("GetChildByPath", 1, lookup(&UIObject::GetChildByPath));
    b.Function("FindChild", 1, lookup(&UIObject::FindChild));
    b.Function("GetChildAt", 1, [weak, wctx](NativeCall& call) -> ScriptValue {
        UIObjectPtr o = weak.lock();
        Context c = wctx.lock();
        const int32_t i = call.Arg(0).ToInt32();
        // The lower bound is tested before the cast to size_t, which would turn -1 into a huge
        // index. With three children, 0 to 2 give a handle while -1 and 3 give null.
        if (!o || !c || i < 0 || i >= static_cast<int32_t>(o->Children().size())) return ScriptValue::Null();
        return c->Wrap(o->Children()[static_cast<size_t>(i)]);
    });
    b.Function("AddChild", 1, [weak, wctx](NativeCall& call) -> ScriptValue {
        UIObjectPtr o = weak.lock();
        Context c = wctx.lock();
        // The child is checked before the parent: a bad or gone child is an error even on a handle
        // whose own object is gone, while a good child on such a handle is ignored.
        UIObjectPtr child = c ? c->Unwrap(call.Arg(0)) : nullptr;
        if (!child) return call.Fail("UIObject.AddChild: argument 1: expected a UI object");
        if (o) o->AddChild(child);
        return {};
    });
    // Lets go of the object on the script side. The local pointer keeps it alive through all the
    // steps, since leaving the parent may drop another owner. It is gone, and `isDisposed` true,
    // only when no owner is left. Children the scripts made themselves have their own entries in
    // Made and need their own Dispose.
    b.Function("Dispose", 0, [weak, wctx](NativeCall&) -> ScriptValue {
        if (UIObjectPtr o = weak.lock()) {
            o->ClearClick();
            if (o->Parent()) o->Parent()->RemoveChild(o.get());
            if (Context c = wctx.lock()) c->Made.erase(o.get());
        }
        return {};
    });
    b.Function("SetPosition", 2, [weak](NativeCall& call) -> ScriptValue {
        if (UIObjectPtr o = weak.lock()) o->SetPosition({call.Arg(0).ToFloat(), call.Arg(1).ToFloat()});
        return {};
    });
    b.Function("SetSize", 2, [weak](NativeCall& call) -> ScriptValue {
        if (UIObjectPtr o = weak.lock()) o->SetSize({call.Arg(0).ToFloat(), call.Arg(1).ToFloat()});
        return {};
    });
    b.Function("SetPage", 2, [weak](NativeCall& call) -> ScriptValue {
        UIObjectPtr o = weak.lock();
        if (!o) return false;
        // A number chooses the page by index, anything else by its name as text, so 1 is the index
        // 1 while "1" is a page called "1". The result is false when the object is gone.
        if (call.Arg(1).IsNumber()) return o->SetPageIndex(call.Arg(0).ToText(), call.Arg(1).ToInt32());
        return o->SetPage(call.Arg(0).ToText(), call.Arg(1).ToText());
    });
    b.Function("GetPage", 1, [weak](NativeCall& call) -> ScriptValue {
        UIObjectPtr o = weak.lock();
        // Null covers both a gone object and a controller name it does not have. The read below
        // relies on Selected being a valid index into Pages.
        const platform::ui::UIController* c = o ? o->GetController(call.Arg(0).ToText()) : nullptr;
        if (!c) return ScriptValue::Null();
        return c->Pages[static_cast<size_t>(c->Selected)];
    });
    b.Function("OnClick", 1, [weak](NativeCall& call) -> ScriptValue {
        // Checked before the object is locked, so a wrong argument is reported even on a handle
        // whose object is gone.
        if (!call.Arg(0).IsCallable()) return call.Fail("UIObject.OnClick: argument 1: expected a function");
        ScriptFunction<void()> fn(*call.Arg(0).AsObject());
        if (UIObjectPtr o = weak.lock()) o->OnClick([fn] { fn(); });
        return {};
    });
    b.Function("ClearClick", 0, [weak](NativeCall&) -> ScriptValue {
        if (UIObjectPtr o = weak.lock()) o->ClearClick();
        return {};
    });
    b.Function("Click", 0, [weak](NativeCall&) -> ScriptValue {
        if (UIObjectPtr o = weak.lock()) o->Click();
        return {};
    });
    // Makes the setter for either callback slot of a list. Assigning replaces the earlier
    // callback, and null or undefined passes the check and empties the slot.
    auto itemCallback = [weak, wctx](platform::ui::UIItemCallback UIObject::*slot, const char* where) {
        return [weak, wctx, slot, where](NativeCall& call) -> ScriptValue {
            if (!call.Arg(0).IsNullish() && !call.Arg(0).IsCallable())
                return call.Fail(std::string(where) + ": argument 1: expected a function");
            UIObjectPtr o = weak.lock();
            Context c = wctx.lock();
            if (o && c) (*o).*slot = ItemCallback(c, call.Arg(0));
            return {};
        };
    };
    b.Function("SetItemRenderer", 1, itemCallback(&UIObject::ItemRenderer, "UIObject.SetItemRenderer"));
    b.Function("SetOnClickItem", 1, itemCallback(&UIObject::OnClickItem, "UIObject.SetOnClickItem"));
    b.Property("itemIndex", [weak](NativeCall&) -> ScriptValue {
        UIObjectPtr o = weak.lock();
        // -1 marks a gone object, since 0 could be a real index.
        return o ? o->ItemIndex() : -1;
    });
    return b;
}

// Gives the one handle object of a UI object, making it on first use and again if the script
// object is no longer alive; the number stays the same either way. The caller's pointer keeps the
// object alive meanwhile, so its entry cannot be swept. Null goes in and out as null, and a handle
// that could not be made is null too.
ScriptValue UIScriptContext::Wrap(const UIObjectPtr& object) {
    if (!object) return ScriptValue::Null();
    auto [id, entry] = Handles.Of(object);
    if (!entry->Handle || !entry->Handle->IsAlive())
        entry->Handle = Env.NewObject(HandleBinding(shared_from_this(), object, id));
    return entry->Handle ? ScriptValue(*entry->Handle) : ScriptValue::Null();
}

// A missing or null ease means linear and leaves ok untouched, so the caller has to set ok to true
// first. Any other value must be a known name: the number 3 sets ok to false, and the linear it
// returns is then not to be used.
platform::ui::Ease EaseArg(const ScriptValue& v, bool& ok) {
    if (v.IsNullish()) return platform::ui::Ease::Linear;
    std::optional<platform::ui::Ease> e = v.IsString() ? platform::ui::EaseFromName(*v.AsString()) : std::nullopt;
    ok = e.has_value();
    return e.value_or(platform::ui::Ease::Linear);
}

}  // namespace

std::vector<ClassBinding> UIBindings(JsEnvironment& env, platform::engine::Engine& engine) {
    UILayer::EnsureDriver(engine);
    // The package, stage and tween functions share this context and own it together, so it lives
    // as long as one of them does. It refers to env without owning it, so env must outlive them.
    auto ctx = std::make_shared<UIScriptContext>(env);
    std::vector<ClassBinding> out;

    ClassBinding helper("FUIHelper");
    helper.Function("AddPackage", &FUIHelper::AddPackage);
    out.push_back(std::move(helper));

    ClassBinding packages("UIPackage");
    packages.Function("CreateObject", 2, [ctx](NativeCall& call) -> ScriptValue {
        UIObjectPtr made = UILayer::Packages.CreateObject(call.Arg(0).ToText(), call.Arg(1).ToText());
        // Without this entry the local pointer could be the last owner, and the object would be
        // gone before the script put it on the stage. Dispose removes the entry.
        if (made) ctx->Made[made.get()] = made;
        return ctx->Wrap(made);
    });
    packages.Function("GetByName", 1, [](NativeCall& call) -> ScriptValue {
        // Tells only whether the package is registered; the package itself is not handed to the
        // script.
        return UILayer::Packages.GetByName(call.Arg(0).ToText()) != nullptr;
    });
    packages.Function("RemovePackage", 1, [](NativeCall& call) -> ScriptValue {
        return UILayer::Packages.RemovePackage(call.Arg(0).ToText());
    });
    packages.Function("RemoveAllPackages", 0, [](NativeCall&) -> ScriptValue {
        UILayer::Packages.RemoveAllPackages();
        return {};
    });
    out.push_back(std::move(packages));

    ClassBinding stage("UIStage");
    // Also refuses a handle whose object is gone, so the stage functions report an error where the
    // handle's own functions would stay silent. Fail has been called when the result is null, so
    // callers just skip their work.
    auto objectArg = [ctx](NativeCall& call, const char* where) -> UIObjectPtr {
        UIObjectPtr o = ctx->Unwrap(call.Arg(0));
        if (!o) call.Fail(std::string(where) + ": argument 1: expected a UI object");
        return o;
    };
    stage.Function("AddChild", 1, [objectArg](NativeCall& call) -> ScriptValue {
        if (UIObjectPtr o = objectArg(call, "UIStage.AddChild")) UILayer::Stage.AddChild(o);
        return {};
    });
    stage.Function("RemoveChild", 1, [objectArg](NativeCall& call) -> ScriptValue {
        // Made is left alone, so an object the scripts created survives this and can be added
        // again; Dispose is what gives it up.
        if (UIObjectPtr o = objectArg(call, "UIStage.RemoveChild")) UILayer::Stage.RemoveChild(o.get());
        return {};
    });
    stage.Function("MakeFullScreen", 1, [objectArg](NativeCall& call) -> ScriptValue {
        if (UIObjectPtr o = objectArg(call, "UIStage.MakeFullScreen")) UILayer::Stage.MakeFullScreen(*o);
        return {};
    });
    stage.Function("HitTest", 2, [ctx](NativeCall& call) -> ScriptValue {
        UIObject* hit = UILayer::Stage.HitTest({call.Arg(0).ToFloat(), call.Arg(1).ToFloat()});
        // The hit test gives a plain pointer, so a shared one is taken from the object itself
        // before wrapping.
        return hit ? ctx->Wrap(hit->shared_from_this()) : ScriptValue::Null();
    });
    platform::engine::Engine* screen = &engine;
    // Width and height are read from the display at each access, so they follow a change of screen
    // size.
    stage.Property("width", [screen](NativeCall&) -> ScriptValue { return screen->Display().ScreenWidth; });
    stage.Property("height", [screen](NativeCall&) -> ScriptValue { return screen->Display().ScreenHeight; });
    out.push_back(std::move(stage));

    ClassBinding tween("UITween");
    // Wraps what the four tweens have in common: the arguments are object, target, seconds and
    // ease, and run converts the target and starts the tween. Object and ease are checked before
    // run is called, so a bad one starts nothing.
    auto start = [ctx](const char* where, auto run) {
        return [ctx, where, run](NativeCall& call) -> ScriptValue {
            UIObjectPtr o = ctx->Unwrap(call.Arg(0));
            if (!o) return call.Fail(std::string(where) + ": argument 1: expected a UI object");
            bool ok = true;
            const platform::ui::Ease ease = EaseArg(call.Arg(3), ok);
            if (!ok) return call.Fail(std::string(where) + ": argument 4: unknown ease " + call.Arg(3).ToText());
            std::string error;
            // An empty id means run refused the target and filled error, hence the report under
            // argument 2. Otherwise the number returned to the script is the one Kill and
            // IsRunning take.
            const std::optional<int32_t> id = run(o, call.Arg(1), call.Arg(2).ToFloat(), ease, error);
            if (!id) return call.Fail(std::string(where) + ": argument 2: " + error);
            return *id;
        };
    };
    // The functions keep this address, so the stage's runner has to stay in place as long as they
    // can be called.
    platform::ui::TweenRunner* tweens = &UILayer::Stage.Tweens();
    tween.Function("Color", 4, start("UITween.Color", [tweens](const UIObjectPtr& o, const ScriptValue& to, float secs,
                                                               platform::ui::Ease ease, std::string& error) -> std::optional<int32_t> {
        std::optional<platform::engine::Color> c = Marshal<platform::engine::Color>::From(to, error);
        if (!c) return std::nullopt;
        return static_cast<int32_t>(platform::ui::TweenColor(*tweens, o, *c, secs, ease));
    }));
    tween.Function("Alpha", 4, start("UITween.Alpha", [tweens](const UIObjectPtr& o, const ScriptValue& to, float secs,
                                                               platform::ui::Ease ease, std::string& error) -> std::optional<int32_t> {
        std::optional<float> a = Marshal<float>::From(to, error);
        if (!a) return std::nullopt;
        return static_cast<int32_t>(platform::ui::TweenAlpha(*tweens, o, *a, secs, ease));
    }));
    tween.Function("Move", 4, start("UITween.Move", [tweens](const UIObjectPtr& o, const ScriptValue& to, float secs,
                                                             platform::ui::Ease ease, std::string& error) -> std::optional<int32_t> {
        std::optional<platform::ui::float2> p = ReadXY(to);
        // Sets the error text and returns an empty id before any tween is made; Scale does the
        // same.
        if (!p) return error = "expected {x, y}", std::nullopt;
        return static_cast<int32_t>(platform::ui::TweenPosition(*tweens, o, *p, secs, ease));
    }));
    tween.Function("Scale", 4, start("UITween.Scale", [tweens](const UIObjectPtr& o, const ScriptValue& to, float secs,
                                                               platform::ui::Ease ease, std::string& error) -> std::optional<int32_t> {
        std::optional<platform::ui::float2> s = ReadXY(to);
        if (!s) return error = "expected {x, y}", std::nullopt;
        return static_cast<int32_t>(platform::ui::TweenScale(*tweens, o, *s, secs, ease));
    }));
    tween.Function("Kill", 1, [tweens](NativeCall& call) -> ScriptValue {
        // The number came from a TweenId cast to int32_t when the tween was started, and is cast
        // back here.
        tweens->Kill(static_cast<platform::ui::TweenId>(call.Arg(0).ToInt32()));
        return {};
    });
    tween.Function("IsRunning", 1, [tweens](NativeCall& call) -> ScriptValue {
        return tweens->IsRunning(static_cast<platform::ui::TweenId>(call.Arg(0).ToInt32()));
    });
    out.push_back(std::move(tween));
    return out;
}

}  // namespace app
