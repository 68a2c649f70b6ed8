/*
 * Plays a flip-book once by stepping the "_Frame" value of a material and destroys the scene
 * object after the last frame. OnCreate gives the renderer its own material, Update advances it by
 * the clock, and OnDestroy lets it go. With isLoop set, both OnCreate and Update do nothing. The
 * settings come from a template through the registered reader.
 */
#include "app/Resource/MaterialDetail.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"

namespace app {

namespace {

// A missing key is no error and leaves out at the caller's default; false means the value is there
// but unusable.
bool ReadInt32(const nlohmann::ordered_json& d, const char* key, int32_t& out, std::string& error) {
    if (!d.contains(key)) return true;
    const auto& v = d[key];
    // The unsigned test catches numbers too big for int64_t: 18446744073709551615 would read as -1
    // there and pass the range check.
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX ||
        (v.is_number_unsigned() && v.get<uint64_t>() > INT32_MAX)) {
        error = std::string("\"") + key + "\" is not a 32-bit integer";
        return false;
    }
    out = static_cast<int32_t>(v.get<int64_t>());
    return true;
}

bool ReadBool(const nlohmann::ordered_json& d, const char* key, bool& out, std::string& error) {
    if (!d.contains(key)) return true;
    if (!d[key].is_boolean()) {
        error = std::string("\"") + key + "\" is not true or false";
        return false;
    }
    out = d[key].get<bool>();
    return true;
}

}  // namespace

void MaterialDetail::OnCreate() {
    if (isLoop) return;
    platform::engine::Renderer* renderer = Object().GetComponent<platform::engine::Renderer>();
    if (renderer == nullptr || renderer->GetMaterial() == nullptr) return;
    // A copy, so that setting "_Frame" does not change other objects that share the material.
    _material = std::make_shared<platform::engine::Material>(*renderer->GetMaterial());
    renderer->SetMaterial(_material);
}

void MaterialDetail::Update() {
    if (isLoop) return;
    _passTime += GetEngine().Clock().DeltaTime();
    // A rate of 0 makes the step infinite: the flip-book stays on its frame.
    if (!(_passTime >= 1.0f / static_cast<float>(frameRate))) return;
    // Time beyond the step is dropped, so one Update advances at most one frame. At a rate of 10
    // the step is 0.1 s, and a 0.35 s update still moves one frame.
    _passTime = 0;
    ++_curFrame;
    // With maxFrame 4, frame 3 is the last one set; reaching 4 destroys the object, even if no
    // material was found.
    if (_curFrame < maxFrame) {
        if (_material) _material->SetFloat("_Frame", static_cast<float>(_curFrame));
    } else {
        GetEngine().Destroy(&Object());
    }
}

void MaterialDetail::OnDestroy() { _material.reset(); }

void MaterialDetail::RegisterTemplateReader(platform::engine::TemplateRegistry& registry) {
    registry.RegisterComponentReader(
        "MaterialDetail", [](platform::engine::SceneObject& object, const nlohmann::ordered_json& d, std::string& error) {
            for (const auto& [key, value] : d.items()) {
                (void)value;
                if (key != "type" && key != "enabled" && key != "maxFrame" && key != "isLoop" &&
                    key != "hybridRenderer" && key != "frameRate") {
                    error = "unknown key \"" + key + "\"";
                    return false;
                }
            }
            // Everything is read into locals first, so a bad value leaves the object without a
            // half-set component.
            int32_t maxFrame = 0, frameRate = 0;
            bool isLoop = false, hybridRenderer = false;
            if (!ReadInt32(d, "maxFrame", maxFrame, error) || !ReadBool(d, "isLoop", isLoop, error) ||
                !ReadBool(d, "hybridRenderer", hybridRenderer, error) || !ReadInt32(d, "frameRate", frameRate, error))
                return false;
            MaterialDetail& added = object.AddComponent<MaterialDetail>();
            added.maxFrame = maxFrame;
            added.isLoop = isLoop;
            added.hybridRenderer = hybridRenderer;
            added.frameRate = frameRate;
            return true;
        });
}

}  // namespace app
