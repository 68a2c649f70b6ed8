/*
 * Turns JSON descriptions into trees of template objects and keeps them by path. A folder load
 * feeds files to LoadDescriptions, which hands each entry's root to ReadObject; that recurses
 * through the children and picks a reader from Readers_ by the component's type name. Reading is
 * strict: an unknown member or a wrongly typed value ends the entry, its message travels up
 * through the error string to be logged, and the remaining entries carry on. The built-in readers
 * check everything before they call AddComponent, so a refused component is never attached.
 * Readers for further types must be registered before a description using them is loaded.
 */
#include "platform/engine/TemplateRegistry.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/UICanvas.h"
#include "platform/engine/UIGroup.h"
#include "platform/engine/UIImage.h"
#include "platform/engine/UIText.h"

namespace platform::engine {
namespace {

using Json = nlohmann::ordered_json;
// Bounds the recursion of ReadObject. The root is depth 0, so an object at depth 64 still reads
// and one at depth 65 fails its whole template.
constexpr int kMaxDepth = 64;

// Whole numbers count as floats too. On failure out keeps its value, which lets callers pass a
// field that already holds its default.
bool ReadFloat(const Json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The range is checked on the double because converting a value beyond float's range is
    // undefined. 1e39 is refused here, while 1e-50 passes and becomes 0.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// N comes from the caller's array and the list must match it exactly: [1, 2] is refused for a
// position. A failure at a later element leaves the earlier ones written, so out is only usable
// after true.
template <size_t N>
bool ReadFloats(const Json& v, float (&out)[N]) {
    if (!v.is_array() || v.size() != N) return false;
    for (size_t i = 0; i < N; ++i)
        if (!ReadFloat(v[i], out[i])) return false;
    return true;
}

// Goes through a local array so that a bad fourth number cannot leave the caller's colour half
// changed.
bool ReadColor(const Json& v, Color& out) {
    float c[4];
    if (!ReadFloats(v, c)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Refuses members outside the known list, so a misspelt optional member is reported and not
// silently left at its default. Missing members are not noticed here; each reader decides which
// ones it needs. The object must already be known to be a JSON object.
bool CheckKeys(const Json& object, std::initializer_list<std::string_view> known, std::string& error) {
    for (const auto& [key, value] : object.items()) {
        (void)value;
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            error = fmt::format("unknown member \"{}\"", key);
            return false;
        }
    }
    return true;
}

// Every member is optional, and those left out keep the defaults of a new Material. The caller's
// pointer is set only at the end, so a failure part way leaves it as it was.
bool ReadMaterial(const Json& d, std::shared_ptr<Material>& out, std::string& error) {
    // An explicit null means no material and is no error: out stays as the caller passed it, which
    // for ReadRenderer is an empty pointer.
    if (d.is_null()) return true;
    if (!d.is_object()) {
        error = "\"material\" is not an object";
        return false;
    }
    if (!CheckKeys(d, {"name", "shader", "texture", "grid", "floats", "colors"}, error)) return false;
    auto m = std::make_shared<Material>();
    if (d.contains("name")) {
        // The comma operator stores the message and then yields false, so one statement both
        // reports and fails. The readers below use the same form.
        if (!d["name"].is_string()) return error = "material \"name\" is not a text", false;
        m->Name = d["name"].get<std::string>();
    }
    if (d.contains("shader")) {
        if (!d["shader"].is_string()) return error = "material \"shader\" is not a text", false;
        m->Shader = d["shader"].get<std::string>();
    }
    if (d.contains("texture")) {
        if (!d["texture"].is_string()) return error = "material \"texture\" is not a text", false;
        m->Texture = d["texture"].get<std::string>();
    }
    if (d.contains("grid")) {
        const Json& g = d["grid"];
        // The checks run left to right: the size before the elements are indexed, the integer test
        // before get. [4, 8] gives 4 columns and 8 rows; [4.0, 8] is refused because 4.0 is not an
        // integer in JSON terms. The limit of 256 also makes the later casts to int32_t lossless.
        if (!g.is_array() || g.size() != 2 || !g[0].is_number_integer() || !g[1].is_number_integer() ||
            g[0].get<int64_t>() < 1 || g[1].get<int64_t>() < 1 || g[0].get<int64_t>() > 256 || g[1].get<int64_t>() > 256)
            return error = "material \"grid\" is not two whole numbers from 1 to 256", false;
        m->Columns = static_cast<int32_t>(g[0].get<int64_t>());
        m->Rows = static_cast<int32_t>(g[1].get<int64_t>());
    }
    if (d.contains("floats")) {
        if (!d["floats"].is_object()) return error = "material \"floats\" is not an object", false;
        for (const auto& [name, value] : d["floats"].items()) {
            float f;
            if (!ReadFloat(value, f)) return error = fmt::format("material float \"{}\" is not a float", name), false;
            m->SetFloat(name, f);
        }
    }
    if (d.contains("colors")) {
        if (!d["colors"].is_object()) return error = "material \"colors\" is not an object", false;
        for (const auto& [name, value] : d["colors"].items()) {
            Color c;
            if (!ReadColor(value, c))
                return error = fmt::format("material colour \"{}\" is not four floats", name), false;
            m->SetColor(name, c);
        }
    }
    out = std::move(m);
    return true;
}

bool ReadRenderer(SceneObject& object, const Json& d, std::string& error) {
    // "enabled" is let through but not read: ReadObject checks and applies it for every component
    // type. The other component readers list it for the same reason.
    if (!CheckKeys(d, {"type", "enabled", "material"}, error)) return false;
    std::shared_ptr<Material> material;
    if (d.contains("material") && !ReadMaterial(d["material"], material, error)) return false;
    object.AddComponent<Renderer>(std::move(material));
    return true;
}

bool ReadAnimator(SceneObject& object, const Json& d, std::string& error) {
    if (!CheckKeys(d, {"type", "enabled", "states", "parameters"}, error)) return false;
    // Filled as a local and moved into the object at the end, so a bad state or parameter leaves
    // no half-built animator behind.
    Animator a;
    if (d.contains("states")) {
        if (!d["states"].is_array()) return error = "animator \"states\" is not a list", false;
        for (const Json& s : d["states"]) {
            if (!s.is_string()) return error = "an animator state is not a text", false;
            a.AddState(s.get<std::string>());
        }
    }
    if (d.contains("parameters")) {
        if (!d["parameters"].is_array()) return error = "animator \"parameters\" is not a list", false;
        for (const Json& p : d["parameters"]) {
            // Name and type are checked ahead of the unknown members because the branches below,
            // and their messages, depend on both being texts.
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("type") ||
                !p["type"].is_string())
                return error = "an animator parameter needs a \"name\" and a \"type\"", false;
            if (!CheckKeys(p, {"name", "type", "value"}, error)) return false;
            const std::string name = p["name"].get<std::string>();
            const std::string type = p["type"].get<std::string>();
            // Stays 0 when a float parameter gives no value.
            float value = 0;
            if (type == "bool") {
                if (p.contains("value") && !p["value"].is_boolean())
                    return error = fmt::format("bool parameter \"{}\" has a value that is not true or false", name), false;
                // Parameters share one float value, so true is stored as 1 and false or a missing
                // value as 0.
                value = p.value("value", false) ? 1.0f : 0.0f;
                a.AddParameter(name, AnimatorParameterType::Bool, value);
            } else if (type == "float") {
                if (p.contains("value") && !ReadFloat(p["value"], value))
                    return error = fmt::format("float parameter \"{}\" has a value that is not a float", name), false;
                a.AddParameter(name, AnimatorParameterType::Float, value);
            } else if (type == "trigger") {
                // Refused even when the value is false or null, since the test is for the member's
                // presence.
                if (p.contains("value")) return error = fmt::format("trigger \"{}\" takes no value", name), false;
                a.AddParameter(name, AnimatorParameterType::Trigger);
            } else {
                return error = fmt::format("parameter \"{}\" has the unknown type \"{}\" (bool, float, trigger)", name, type),
                       false;
            }
        }
    }
    object.AddComponent<Animator>(std::move(a));
    return true;
}

// A missing key is a success that leaves out alone. The same holds for ReadText, ReadNumber and
// ReadColorKey, so a component's own defaults apply wherever the description is silent.
bool ReadBool(const Json& d, const char* key, bool& out, std::string& error) {
    if (!d.contains(key)) return true;
    if (!d[key].is_boolean()) return error = fmt::format("\"{}\" is not true or false", key), false;
    out = d[key].get<bool>();
    return true;
}

bool ReadText(const Json& d, const char* key, std::string& out, std::string& error) {
    if (!d.contains(key)) return true;
    if (!d[key].is_string()) return error = fmt::format("\"{}\" is not a text", key), false;
    out = d[key].get<std::string>();
    return true;
}

bool ReadNumber(const Json& d, const char* key, float& out, std::string& error) {
    // The conversion runs only when the key is there; a key holding null is present and therefore
    // an error.
    if (d.contains(key) && !ReadFloat(d[key], out)) return error = fmt::format("\"{}\" is not a float", key), false;
    return true;
}

bool ReadColorKey(const Json& d, const char* key, Color& out, std::string& error) {
    if (d.contains(key) && !ReadColor(d[key], out)) return error = fmt::format("\"{}\" is not four floats", key), false;
    return true;
}

// The rectangle's own members: "size" [w, h] and "raycastTarget".
bool ReadRectMembers(const Json& d, UIRect& rect, std::string& error) {
    if (d.contains("size")) {
        float size[2];
        if (!ReadFloats(d["size"], size)) return error = "\"size\" is not two floats", false;
        rect.Size = {size[0], size[1]};
    }
    // Run last, so its result is also the result of the whole function; a missing "raycastTarget"
    // still counts as success.
    return ReadBool(d, "raycastTarget", rect.RaycastTarget, error);
}

bool ReadUICanvas(SceneObject& object, const Json& d, std::string& error) {
    if (!CheckKeys(d, {"type", "enabled"}, error)) return false;
    object.AddComponent<UICanvas>();
    return true;
}

bool ReadUIRect(SceneObject& object, const Json& d, std::string& error) {
    if (!CheckKeys(d, {"type", "enabled", "size", "raycastTarget"}, error)) return false;
    UIRect rect;
    if (!ReadRectMembers(d, rect, error)) return false;
    object.AddComponent<UIRect>(rect);
    return true;
}

bool ReadUIImage(SceneObject& object, const Json& d, std::string& error) {
    if (!CheckKeys(d, {"type", "enabled", "size", "raycastTarget", "color", "fill", "fillAmount", "sprite"}, error))
        return false;
    UIImage image;
    // The chain stops at the first failure, so error holds the message of the first bad member and
    // is not overwritten by a later one.
    if (!ReadRectMembers(d, image, error) || !ReadColorKey(d, "color", image.color, error) ||
        !ReadNumber(d, "fillAmount", image.FillAmount, error) || !ReadText(d, "sprite", image.Sprite, error))
        return false;
    // Starts as "None", so a missing "fill" takes the same path as a written one. Names match
    // exactly: "horizontal" is refused.
    std::string fill = "None";
    if (!ReadText(d, "fill", fill, error)) return false;
    if (fill == "None")
        image.Fill = FillMethod::None;
    else if (fill == "Horizontal")
        image.Fill = FillMethod::Horizontal;
    else if (fill == "Radial360")
        image.Fill = FillMethod::Radial360;
    else
        return error = fmt::format("\"fill\" is \"{}\" (None, Horizontal, Radial360)", fill), false;
    object.AddComponent<UIImage>(image);
    return true;
}

bool ReadUIText(SceneObject& object, const Json& d, std::string& error) {
    if (!CheckKeys(d, {"type", "enabled", "size", "raycastTarget", "text", "fontSize", "color"}, error)) return false;
    UIText text;
    if (!ReadRectMembers(d, text, error) || !ReadText(d, "text", text.Text, error) ||
        !ReadNumber(d, "fontSize", text.FontSize, error) || !ReadColorKey(d, "color", text.color, error))
        return false;
    object.AddComponent<UIText>(text);
    return true;
}

bool ReadUIGroup(SceneObject& object, const Json& d, std::string& error) {
    if (!CheckKeys(d, {"type", "enabled", "alpha", "blocksRaycasts", "interactable"}, error)) return false;
    UIGroup group;
    if (!ReadNumber(d, "alpha", group.Alpha, error) || !ReadBool(d, "blocksRaycasts", group.BlocksRaycasts, error) ||
        !ReadBool(d, "interactable", group.Interactable, error))
        return false;
    object.AddComponent<UIGroup>(group);
    return true;
}

}  // namespace

// The keys are the texts accepted as a component's "type". RegisterComponentReader writes to the
// same table, so registering one of these names replaces the built-in reader.
TemplateRegistry::TemplateRegistry(Engine& engine) : Engine_(engine) {
    Readers_["Renderer"] = &ReadRenderer;
    Readers_["Animator"] = &ReadAnimator;
    Readers_["UICanvas"] = &ReadUICanvas;
    Readers_["UIRect"] = &ReadUIRect;
    Readers_["UIImage"] = &ReadUIImage;
    Readers_["UIText"] = &ReadUIText;
    Readers_["UIGroup"] = &ReadUIGroup;
}

// Starts an empty template for code to fill in. A template already under the path is destroyed
// first, so references to the old root must not be used afterwards. Unlike LoadDescriptions, it
// does not check the path's extension.
SceneObject& TemplateRegistry::Create(const std::string& path, std::string rootName) {
    Remove(path);
    SceneObject& root = Engine_.NewObject(std::move(rootName), true);
    Templates_[path] = RefTo(&root);
    return root;
}

// Null when nothing is registered under the path.
SceneObject* TemplateRegistry::Find(std::string_view path) const {
    auto it = Templates_.find(path);
    return it != Templates_.end() ? it->second.Get() : nullptr;
}

std::vector<std::string> TemplateRegistry::Paths() const {
    std::vector<std::string> out;
    for (const auto& [path, root] : Templates_) out.push_back(path);
    return out;
}

bool TemplateRegistry::Remove(std::string_view path) {
    auto it = Templates_.find(path);
    if (it == Templates_.end()) return false;
    // The root is destroyed before the entry goes, because the entry holds the reference used to
    // reach it.
    Engine_.Destroy(it->second.Get());
    Templates_.erase(it);
    return true;
}

void TemplateRegistry::RegisterComponentReader(std::string typeName, ComponentReader reader) {
    Readers_[std::move(typeName)] = std::move(reader);
}

// Fills an object that already exists, and recurses for its children. On false the object keeps
// whatever was read up to then; cleaning up is left to the caller that made the root.
bool TemplateRegistry::ReadObject(const Json& d, SceneObject& object, int depth, std::string& error) {
    if (depth > kMaxDepth) return error = fmt::format("the tree is deeper than {} levels", kMaxDepth), false;
    if (!d.is_object()) return error = "an object description is not a JSON object", false;
    if (!CheckKeys(d, {"name", "active", "layer", "position", "rotation", "scale", "components", "children"}, error))
        return false;
    if (!d.contains("name") || !d["name"].is_string()) return error = "an object has no \"name\" text", false;
    object.SetName(d["name"].get<std::string>());
    // Built only once the name is known, so the messages above carry no object name. A message
    // from a child is passed up unchanged and names the child, not its ancestors.
    const std::string where = fmt::format("object \"{}\": ", object.Name());
    if (d.contains("active")) {
        if (!d["active"].is_boolean()) return error = where + "\"active\" is not true or false", false;
        object.SetActive(d["active"].get<bool>());
    }
    if (d.contains("layer")) {
        const Json& l = d["layer"];
        // Unsigned values are tested as uint64_t first: 18446744073709551615 read as int64_t would
        // turn into -1 and pass. Negative numbers are stored as signed and take the second test.
        if (!l.is_number_integer() || (l.is_number_unsigned() && l.get<uint64_t>() > INT32_MAX) ||
            (!l.is_number_unsigned() && (l.get<int64_t>() < INT32_MIN || l.get<int64_t>() > INT32_MAX)))
            return error = where + "\"layer\" is not a 32-bit integer", false;
        object.SetLayer(static_cast<int32_t>(l.get<int64_t>()));
    }
    Transform& t = object.GetTransform();
    float v3[3];
    float v4[4];
    if (d.contains("position")) {
        if (!ReadFloats(d["position"], v3)) return error = where + "\"position\" is not three floats", false;
        t.SetLocalPosition({v3[0], v3[1], v3[2]});
    }
    if (d.contains("rotation")) {
        if (!ReadFloats(d["rotation"], v4)) return error = where + "\"rotation\" is not four floats (x, y, z, w)", false;
        t.SetLocalRotation({v4[0], v4[1], v4[2], v4[3]});
    }
    if (d.contains("scale")) {
        if (!ReadFloats(d["scale"], v3)) return error = where + "\"scale\" is not three floats", false;
        t.SetLocalScale({v3[0], v3[1], v3[2]});
    }
    if (d.contains("components")) {
        if (!d["components"].is_array()) return error = where + "\"components\" is not a list", false;
        for (const Json& c : d["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return error = where + "a component has no \"type\" text", false;
            const std::string type = c["type"].get<std::string>();
            auto reader = Readers_.find(type);
            if (reader == Readers_.end()) return error = where + fmt::format("unknown component type \"{}\"", type), false;
            if (c.contains("enabled") && !c["enabled"].is_boolean())
                return error = where + fmt::format("{} \"enabled\" is not true or false", type), false;
            // Counted so that a reader's work can be checked: with two components before, there
            // must be three after it. This guards against registered readers that return true
            // without adding one, or add several.
            const size_t before = object.Components().size();
            std::string why;
            if (!reader->second(object, c, why)) return error = where + type + ": " + why, false;
            const auto after = object.Components();
            if (after.size() != before + 1)
                return error = where + fmt::format("the reader of {} did not add one component", type), false;
            // Components are listed in the order added, so the last one is the reader's. Without
            // "enabled" it is switched on.
            after.back()->SetEnabled(c.value("enabled", true));
        }
    }
    if (d.contains("children")) {
        if (!d["children"].is_array()) return error = where + "\"children\" is not a list", false;
        for (const Json& c : d["children"]) {
            // Created under this object with an empty name, which ReadObject then replaces.
            // Children are made in list order.
            SceneObject& child = Engine_.CreateObject(std::string(), &t);
            if (!ReadObject(c, child, depth + 1, error)) return false;
        }
    }
    return true;
}

// Returns how many templates were registered. Text that is not JSON or lacks the list gives 0,
// while a bad entry is logged and skipped without stopping the others. A path given twice counts
// twice, and the later entry is the one that stays.
size_t TemplateRegistry::LoadDescriptions(std::string_view text, std::string_view sourceName) {
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        EngineLog::Error(fmt::format("Template description {}: not JSON: {}", sourceName, e.what()));
        return 0;
    }
    if (!doc.is_object() || !doc.contains("templates") || !doc["templates"].is_array()) {
        EngineLog::Error(fmt::format("Template description {}: expected an object with a \"templates\" list", sourceName));
        return 0;
    }
    size_t added = 0;
    size_t index = 0;
    for (const Json& entry : doc["templates"]) {
        // Advanced before any check, so messages count entries from 1 and include the skipped
        // ones.
        ++index;
        std::string error;
        if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string()) {
            EngineLog::Error(fmt::format("Template description {}: template {} has no \"path\" text", sourceName, index));
            continue;
        }
        const std::string path = entry["path"].get<std::string>();
        if (!path.ends_with(kTemplateExtension)) {
            EngineLog::Error(fmt::format("Template description {}: template path \"{}\" does not end in \"{}\"",
                                         sourceName, path, kTemplateExtension));
            continue;
        }
        if (!CheckKeys(entry, {"path", "root"}, error) || !entry.contains("root")) {
            // An empty error here means the members were all known and the root was missing;
            // otherwise the message from CheckKeys is kept.
            if (error.empty()) error = "no \"root\"";
            EngineLog::Error(fmt::format("Template description {}: template \"{}\": {}", sourceName, path, error));
            continue;
        }
        // Built aside and registered only when it reads cleanly, so a bad entry replaces nothing.
        SceneObject& root = Engine_.NewObject(std::string(), true);
        if (!ReadObject(entry["root"], root, 0, error)) {
            EngineLog::Error(fmt::format("Template description {}: template \"{}\": {}", sourceName, path, error));
            Engine_.Destroy(&root);
            continue;
        }
        // Destroys the root held under this path before; assigning over the entry alone would not
        // destroy it.
        Remove(path);
        Templates_[path] = RefTo(&root);
        ++added;
    }
    return added;
}

size_t TemplateRegistry::LoadDescriptionFile(const std::string& filePath) {
    // Binary mode hands the parser the file's bytes without newline translation.
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        EngineLog::Error(fmt::format("Template description {}: cannot be opened", filePath));
        return 0;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadDescriptions(text.str(), filePath);
}

size_t TemplateRegistry::LoadDescriptionFolder(const std::string& folderPath) {
    std::error_code ec;
    std::vector<std::string> files;
    // The error_code forms report trouble through ec and do not throw. Subfolders are included,
    // and the extension must be exactly ".json".
    for (std::filesystem::recursive_directory_iterator it(folderPath, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path().string());
    // A walk that ends in an error loads nothing, not even the files found before it.
    if (ec) {
        EngineLog::Error(fmt::format("Template descriptions in {}: {}", folderPath, ec.message()));
        return 0;
    }
    // Directory order is unspecified, so sorting fixes which file wins when two describe the same
    // path: with a.json and b.json in one folder, the template from b.json stays.
    std::sort(files.begin(), files.end());
    size_t added = 0;
    for (const auto& f : files) added += LoadDescriptionFile(f);
    return added;
}

}  // namespace platform::engine
