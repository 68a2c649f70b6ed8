/*
 * Turns JSON descriptions of UI components into trees of UIObject. Parse checks the components of
 * a description first and yields either a package or an error text, so the building code can rely
 * on the shapes checked there. UIPackages owns the packages by name; its Build makes a component,
 * BuildElement makes each element in it, and the two call each other for loaders and list items.
 * Built objects copy what they need from the JSON, so they do not depend on the package staying
 * loaded. Sprites are resolved separately, across the packages held.
 */
#include "platform/ui/UIPackage.h"

#include <array>
#include <utility>

#include "platform/engine/EngineLog.h"

namespace platform::ui {

using nlohmann::json;

namespace {

// Loaders inside loaders beyond this depth are a loop in the description.
constexpr int MaxDepth = 16;

constexpr std::array<std::pair<std::string_view, UIKind>, 7> KindNames = {{
    {"group", UIKind::Group},
    {"image", UIKind::Image},
    {"text", UIKind::Text},
    {"button", UIKind::Button},
    {"progress", UIKind::ProgressBar},
    {"list", UIKind::List},
    {"loader", UIKind::Loader},
}};

std::optional<UIKind> KindOf(std::string_view type) {
    for (const auto& [name, kind] : KindNames)
        if (name == type) return kind;
    return std::nullopt;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] with channels 0..1.
bool ReadColor(const json& v, Color& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float channels[4] = {0, 0, 0, 1};
        // Each pass reads two digits: "#ff8000" holds ff = 255, 80 = 128 and 00, giving 1, 0.502
        // and 0. Seven characters end the loop after three passes, so alpha stays 1; nine run it a
        // fourth time.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float channels[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return false;
            channels[i] = v[i].get<float>();
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    return false;
}

bool ReadPair(const json& v, float2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

std::string Where(const std::string& path, const json& element) {
    // An element without a name adds nothing, so its faults are reported under the nearest named
    // ancestor, as in "main/panel: ...".
    const auto name = element.find("name");
    return path + (name != element.end() && name->is_string() ? "/" + name->get<std::string>() : "");
}

// Checks one element and its children; the first fault found is the error.
bool CheckElement(const json& e, const std::string& path, std::string& error) {
    if (!e.is_object()) return error = path + ": an element must be an object", false;
    const std::string at = Where(path, e);
    const auto type = e.find("type");
    // BuildElement dereferences the result of KindOf without testing it; this check is what makes
    // that valid.
    if (type == e.end() || !type->is_string() || !KindOf(type->get<std::string>()))
        return error = at + ": unknown or missing type", false;
    float2 pair;
    // The value read is thrown away; only its shape matters here. contains comes before e[key],
    // since indexing a const json with an absent key is undefined.
    for (const char* key : {"position", "size", "scale"})
        if (e.contains(key) && !ReadPair(e[key], pair)) return error = at + ": " + key + " must be [x, y]", false;
    Color c;
    for (const char* key : {"color", "textColor", "barColor"})
        if (e.contains(key) && !ReadColor(e[key], c))
            return error = at + ": " + key + " must be \"#rrggbb(aa)\" or [r, g, b, a]", false;
    for (const char* key : {"name", "text", "title", "sprite", "item", "component", "align", "fill", "direction"})
        if (e.contains(key) && !e[key].is_string()) return error = at + ": " + key + " must be a string", false;
    for (const char* key : {"alpha", "fontSize", "value", "min", "max", "gap"})
        if (e.contains(key) && !e[key].is_number()) return error = at + ": " + key + " must be a number", false;
    if (e.contains("children")) {
        if (!e["children"].is_array()) return error = at + ": children must be a list", false;
        for (const json& child : e["children"])
            if (!CheckElement(child, at, error)) return false;
    }
    return true;
}

// CheckElement does not look at anchors, so a missing or unknown word ends up as Left here and as
// Top in ReadAnchorY.
HAnchor ReadAnchorX(std::string_view s) {
    if (s == "center") return HAnchor::Center;
    if (s == "right") return HAnchor::Right;
    if (s == "stretch") return HAnchor::Stretch;
    return HAnchor::Left;
}

VAnchor ReadAnchorY(std::string_view s) {
    if (s == "middle") return VAnchor::Middle;
    if (s == "bottom") return VAnchor::Bottom;
    if (s == "stretch") return VAnchor::Stretch;
    return VAnchor::Top;
}

// A value of the wrong type counts as missing. That covers keys CheckElement leaves out, such as
// the anchors and the gear's controller.
std::string Str(const json& e, const char* key, std::string fallback = {}) {
    const auto it = e.find(key);
    return it != e.end() && it->is_string() ? it->get<std::string>() : fallback;
}

float Num(const json& e, const char* key, float fallback) {
    const auto it = e.find(key);
    return it != e.end() && it->is_number() ? it->get<float>() : fallback;
}

void ReadControllers(const json& owner, UIObject& object) {
    const auto it = owner.find("controllers");
    if (it == owner.end() || !it->is_array()) return;
    for (const json& c : *it) {
        if (!c.is_object()) continue;
        UIController controller{Str(c, "name"), {}, 0};
        if (c.contains("pages") && c["pages"].is_array())
            for (const json& p : c["pages"])
                if (p.is_string()) controller.Pages.push_back(p.get<std::string>());
        // A nameless controller would match the objects without a gear, whose Gear.Controller is
        // empty, and one without pages has nothing to select, so both are dropped.
        if (!controller.Name.empty() && !controller.Pages.empty()) object.Controllers.push_back(std::move(controller));
    }
}

}  // namespace

std::unique_ptr<UIPackage> UIPackage::Parse(std::string name, std::string_view description, ResourceReader resources,
                                            std::string& error) {
    json doc = json::parse(description, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the description is not a JSON object";
        return nullptr;
    }
    const auto components = doc.find("components");
    if (components == doc.end() || !components->is_object()) {
        error = "the description has no \"components\" object";
        return nullptr;
    }
    // Every component is checked, used or not, so a malformed one stops the package at load rather
    // than at first use. Names in loaders and list items are not resolved here; Build logs those
    // that lead nowhere.
    for (const auto& [componentName, component] : components->items()) {
        if (!component.is_object()) {
            error = componentName + ": a component must be an object";
            return nullptr;
        }
        float2 size;
        if (component.contains("size") && !ReadPair(component["size"], size)) {
            error = componentName + ": size must be [x, y]";
            return nullptr;
        }
        if (component.contains("children")) {
            if (!component["children"].is_array()) {
                error = componentName + ": children must be a list";
                return nullptr;
            }
            for (const json& child : component["children"])
                if (!CheckElement(child, componentName, error)) return nullptr;
        }
    }
    // Nothing is created until the checks above have passed. Moving the components out leaves the
    // rest of doc intact, so the atlases can still be read below.
    auto package = std::unique_ptr<UIPackage>(new UIPackage());
    package->Name_ = std::move(name);
    package->Components_ = std::move(*components);
    package->Reader_ = std::move(resources);
    if (const auto atlases = doc.find("atlases"); atlases != doc.end() && atlases->is_object()) {
        for (const auto& [atlasName, a] : atlases->items()) {
            if (!a.is_object()) continue;
            UIAtlas atlas{Str(a, "texture"), {}};
            if (a.contains("cells") && a["cells"].is_object())
                for (const auto& [cellName, r] : a["cells"].items())
                    if (r.is_array() && r.size() == 4 && r[0].is_number() && r[1].is_number() && r[2].is_number() &&
                        r[3].is_number())
                        atlas.Cells[cellName] = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
            package->Atlases_[atlasName] = std::move(atlas);
        }
    }
    return package;
}

bool UIPackage::HasComponent(std::string_view component) const {
    return Components_.contains(std::string(component));
}

std::vector<std::string> UIPackage::ComponentNames() const {
    std::vector<std::string> names;
    for (const auto& [n, c] : Components_.items()) names.push_back(n);
    return names;
}

const Bytes* UIPackage::GetResource(std::string_view name) const {
    // The outcome is kept even when the read fails, so later calls for the name do not ask Reader_
    // again and a missing resource stays missing. The pointer returned points into Loaded_ and
    // must not outlive the package.
    auto it = Loaded_.find(name);
    if (it == Loaded_.end()) {
        std::optional<Bytes> bytes = Reader_ ? Reader_(name) : std::nullopt;
        it = Loaded_.emplace(std::string(name), std::move(bytes)).first;
    }
    return it->second ? &*it->second : nullptr;
}

const UIPackage* UIPackages::AddPackage(std::string name, std::string_view description, ResourceReader resources) {
    // A name already held wins: the new description and reader are ignored, even if they differ.
    // To replace a package, remove it first.
    if (const UIPackage* held = GetByName(name)) return held;
    std::string error;
    std::unique_ptr<UIPackage> package = UIPackage::Parse(name, description, std::move(resources), error);
    if (!package) {
        engine::EngineLog::Error("UI package " + name + ": " + error);
        return nullptr;
    }
    return Packages_.emplace(std::move(name), std::move(package)).first->second.get();
}

const UIPackage* UIPackages::GetByName(std::string_view name) const {
    const auto it = Packages_.find(name);
    return it == Packages_.end() ? nullptr : it->second.get();
}

bool UIPackages::RemovePackage(std::string_view name) {
    const auto it = Packages_.find(name);
    if (it == Packages_.end()) return false;
    // Pointers to this package from AddPackage, GetByName and FindSprite end here. Objects already
    // built remain, but sprites found only in this package no longer resolve.
    Packages_.erase(it);
    return true;
}

void UIPackages::RemoveAllPackages() { Packages_.clear(); }

std::vector<std::string> UIPackages::Names() const {
    std::vector<std::string> names;
    for (const auto& [n, p] : Packages_) names.push_back(n);
    return names;
}

UIObjectPtr UIPackages::CreateObject(std::string_view package, std::string_view component) const {
    const UIPackage* p = GetByName(package);
    if (!p) {
        engine::EngineLog::Error("UI package not found: " + std::string(package));
        return nullptr;
    }
    return Build(*p, component, 0);
}

UIObjectPtr UIPackages::Build(const UIPackage& package, std::string_view component, int depth) const {
    const auto it = package.Components_.find(std::string(component));
    if (it == package.Components_.end()) {
        engine::EngineLog::Error("UI component not found: " + package.Name() + "/" + std::string(component));
        return nullptr;
    }
    // depth rises by one for each loader or list item, not for plain children. Levels 0 to 16 are
    // built and 17 is refused, so a component that loads itself gives a finite tree with the
    // innermost loader left out.
    if (depth > MaxDepth) {
        engine::EngineLog::Error("UI component nested too deep (a loader loop?): " + package.Name() + "/" +
                                 std::string(component));
        return nullptr;
    }
    const json& c = *it;
    auto object = std::make_shared<UIObject>(UIKind::Component, std::string(component));
    float2 size;
    // The size is set while there are no children yet, so their described positions are taken as
    // they stand and no anchor moves them.
    if (c.contains("size") && ReadPair(c["size"], size)) object->SetSize(size);
    ReadControllers(c, *object);
    // An element that cannot be built, such as a loader of an unknown component, is skipped and
    // the rest of the component still appears.
    if (c.contains("children"))
        for (const json& e : c["children"])
            if (UIObjectPtr child = BuildElement(package, e, depth)) object->AddChild(std::move(child));
    // Page 0 is selected only now because ApplyGears walks the children, which must already be
    // attached; until then a geared object counts as shown.
    for (const UIController& controller : std::vector<UIController>(object->Controllers))
        object->SetPageIndex(controller.Name, 0);
    return object;
}

UIObjectPtr UIPackages::BuildElement(const UIPackage& package, const json& e, int depth) const {
    const UIKind kind = *KindOf(Str(e, "type"));
    UIObjectPtr object;
    if (kind == UIKind::Loader) {
        // The loaded component takes the loader's place, name and layout.
        const std::string ref = Str(e, "component");
        // "shop/card" means component card of package shop; without a slash the loader's own
        // package is used. The other package must have been added by the time the object is built,
        // not when this one is parsed.
        const size_t slash = ref.find('/');
        const UIPackage* from = slash == std::string::npos ? &package : GetByName(ref.substr(0, slash));
        const std::string component = slash == std::string::npos ? ref : ref.substr(slash + 1);
        if (!from) {
            engine::EngineLog::Error("UI package not found: " + ref.substr(0, slash));
            return nullptr;
        }
        object = Build(*from, component, depth + 1);
        if (!object) return nullptr;
        object->SetName(Str(e, "name", component));
    } else {
        object = std::make_shared<UIObject>(kind, Str(e, "name"));
    }
    float2 pair;
    if (e.contains("position") && ReadPair(e["position"], pair)) object->SetPosition(pair);
    // For a loader this resizes a component that already has children, so their anchors act: one
    // described 200 wide and loaded at 300 moves its right-anchored children by 100.
    if (e.contains("size") && ReadPair(e["size"], pair)) object->SetSize(pair);
    if (e.contains("scale") && ReadPair(e["scale"], pair)) object->SetScale(pair);
    object->AnchorX = ReadAnchorX(Str(e, "anchorX"));
    object->AnchorY = ReadAnchorY(Str(e, "anchorY"));
    if (e.contains("visible") && e["visible"].is_boolean()) object->Visible = e["visible"].get<bool>();
    if (e.contains("touchable") && e["touchable"].is_boolean()) object->Touchable = e["touchable"].get<bool>();
    // Build gives a component only its name, size, controllers and children, so for a loaded one
    // the looks below replace nothing but defaults.
    object->Alpha = Num(e, "alpha", 1);
    if (e.contains("color")) ReadColor(e["color"], object->color);
    if (e.contains("textColor")) ReadColor(e["textColor"], object->TextColor);
    if (e.contains("barColor")) ReadColor(e["barColor"], object->BarColor);
    object->Sprite = Str(e, "sprite");
    object->Text = Str(e, kind == UIKind::Button ? "title" : "text", Str(e, "text"));
    object->FontSize = Num(e, "fontSize", object->FontSize);
    const std::string align = Str(e, "align", kind == UIKind::Button ? "center" : "left");
    object->Align = align == "center" ? TextAlign::Center : align == "right" ? TextAlign::Right : TextAlign::Left;
    object->Min = Num(e, "min", 0);
    object->Max = Num(e, "max", 100);
    object->Value = Num(e, "value", 0);
    const std::string fill = Str(e, "fill", "horizontal");
    object->Fill = fill == "radial360" ? UIFill::Radial360 : fill == "none" ? UIFill::None : UIFill::Horizontal;
    // Only the names are stored. The object stays shown until SetPage or SetPageIndex applies a
    // controller of that name from an object above it or from itself.
    if (e.contains("gear") && e["gear"].is_object()) {
        object->Gear.Controller = Str(e["gear"], "controller");
        if (e["gear"].contains("pages") && e["gear"]["pages"].is_array())
            for (const json& p : e["gear"]["pages"])
                if (p.is_string()) object->Gear.Pages.push_back(p.get<std::string>());
    }
    if (kind != UIKind::Loader) ReadControllers(e, *object);
    if (kind == UIKind::List) {
        object->Direction = Str(e, "direction") == "horizontal" ? ListDirection::Horizontal : ListDirection::Vertical;
        object->Gap = Num(e, "gap", 0);
        // The template is built once and shared; SetNumItems clones it for each item. The name is
        // looked up in this package only, and if Build fails the template stays null and the list
        // makes no items.
        if (const std::string item = Str(e, "item"); !item.empty()) object->ItemTemplate = Build(package, item, depth + 1);
    }
    // For a loader these are added after the component's own children, so hit tests reach them
    // first. depth is not raised, since nesting written out in the JSON is finite.
    if (e.contains("children"))
        for (const json& child : e["children"])
            if (UIObjectPtr c = BuildElement(package, child, depth)) object->AddChild(std::move(c));
    return object;
}

std::optional<UIPackages::SpriteRef> UIPackages::FindSprite(std::string_view sprite) const {
    const size_t hash = sprite.find('#');
    if (hash == std::string_view::npos) return std::nullopt;
    // "icons#star" asks for cell star of atlas icons. Packages are tried in the map's order, and
    // one that has the atlas but lacks the cell does not end the search.
    const std::string_view atlasName = sprite.substr(0, hash), cellName = sprite.substr(hash + 1);
    for (const auto& [n, p] : Packages_) {
        const auto a = p->Atlases_.find(atlasName);
        if (a == p->Atlases_.end()) continue;
        const auto cell = a->second.Cells.find(cellName);
        if (cell != a->second.Cells.end()) return SpriteRef{p.get(), &a->second, cell->second};
    }
    return std::nullopt;
}

}  // namespace platform::ui
