/*
 * Converts script values into the host's C++ types, and some engine types back into script values.
 * Each From checks the value's kind before reading it; on a mismatch it returns nullopt with a
 * message in `error`, and on success it leaves `error` untouched. Composite types are read
 * property by property from a script object, while the To functions here build JSON text.
 */
#include "platform/js/ScriptMarshal.h"

#include <nlohmann/json.hpp>

#include "platform/engine/EngineLog.h"

namespace platform::js {

std::optional<bool> Marshal<bool>::From(const ScriptValue& v, std::string& error) {
    if (v.Kind() != ValueKind::Bool) {
        error = "expected a boolean";
        return std::nullopt;
    }
    return v.ToBool();
}

std::optional<int32_t> Marshal<int32_t>::From(const ScriptValue& v, std::string& error) {
    if (!v.IsNumber()) {
        error = "expected a number";
        return std::nullopt;
    }
    return v.ToInt32();
}

std::optional<float> Marshal<float>::From(const ScriptValue& v, std::string& error) {
    if (!v.IsNumber()) {
        error = "expected a number";
        return std::nullopt;
    }
    return v.ToFloat();
}

std::optional<double> Marshal<double>::From(const ScriptValue& v, std::string& error) {
    if (!v.IsNumber()) {
        error = "expected a number";
        return std::nullopt;
    }
    return v.ToNumber();
}

std::optional<std::string> Marshal<std::string>::From(const ScriptValue& v, std::string& error) {
    if (!v.IsString()) {
        error = "expected a string";
        return std::nullopt;
    }
    return *v.AsString();
}

std::optional<StringList> Marshal<StringList>::From(const ScriptValue& v, std::string& error) {
    // A value that already holds a string list is copied as it is; otherwise a script array is
    // read element by element. One element that is not a string refuses the whole array, and an
    // empty array gives an empty list.
    if (const StringList* list = v.AsStringList()) return *list;
    const ScriptObject* obj = v.AsObject();
    if (!obj || !obj->IsArray()) {
        error = "expected an array of strings";
        return std::nullopt;
    }
    StringList out;
    for (const ScriptValue& e : obj->Elements()) {
        if (!e.IsString()) {
            error = "expected an array of strings";
            return std::nullopt;
        }
        out.push_back(*e.AsString());
    }
    return out;
}

std::optional<engine::float3> Marshal<engine::float3>::From(const ScriptValue& v, std::string& error) {
    const ScriptObject* obj = v.AsObject();
    if (!obj) {
        error = "expected a vector {x, y, z}";
        return std::nullopt;
    }
    ScriptValue x = obj->Get("x"), y = obj->Get("y"), z = obj->Get("z");
    // All three components are required; a missing one is not taken as 0.
    if (!x.IsNumber() || !y.IsNumber() || !z.IsNumber()) {
        error = "expected a vector {x, y, z}";
        return std::nullopt;
    }
    return engine::float3(x.ToFloat(), y.ToFloat(), z.ToFloat());
}

std::optional<engine::SceneInfo> Marshal<engine::SceneInfo>::From(const ScriptValue& v, std::string& error) {
    const ScriptObject* obj = v.AsObject();
    // A value that is not an object leaves both of these undefined, so the single check below
    // covers that case too.
    const ScriptValue handle = obj ? obj->Get("handle") : ScriptValue();
    const ScriptValue name = obj ? obj->Get("name") : ScriptValue();
    // The kind checks come first because the later terms read the number. The handle must also
    // come back unchanged from SceneId: with an integral id type, 1.5 would return as 1 and be
    // refused.
    if (!handle.IsNumber() || !name.IsString() || handle.ToNumber() < 0 ||
        handle.ToNumber() != static_cast<double>(static_cast<engine::SceneId>(handle.ToNumber()))) {
        error = "expected a scene {handle, name}";
        return std::nullopt;
    }
    return engine::SceneInfo{static_cast<engine::SceneId>(handle.ToNumber()), *name.AsString()};
}

// By default dump throws on invalid UTF-8; the replace handler writes U+FFFD in its place. The -1
// keeps the text on one line.
ScriptValue Marshal<engine::SceneInfo>::To(const engine::SceneInfo& scene) {
    nlohmann::json j;
    j["handle"] = scene.Id;
    j["name"] = scene.Name;
    // Names are the content's; a stray byte must not stop the call.
    return JsonText{j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

std::optional<engine::SceneLoadMode> Marshal<engine::SceneLoadMode>::From(const ScriptValue& v, std::string& error) {
    const std::optional<int32_t> mode = Marshal<int32_t>::From(v, error);
    // Comparing with the original number refuses a fraction such as 1.5, whatever ToInt32 makes of
    // it.
    if (mode && (*mode == 0 || *mode == 1) && v.ToNumber() == *mode) return static_cast<engine::SceneLoadMode>(*mode);
    // Overwrites the message of the inner conversion, so each refusal names the two accepted
    // values.
    error = "expected 0 (single) or 1 (additive)";
    return std::nullopt;
}

// The text is a snapshot: isDone and progress hold the values of this moment, and the operation
// must be converted again to see it advance.
ScriptValue Marshal<engine::SceneOperation>::To(const engine::SceneOperation& operation) {
    nlohmann::json j;
    j["isDone"] = operation.IsDone();
    j["progress"] = operation.Progress();
    j["sceneName"] = operation.SceneName();
    // Names are the content's; a stray byte must not stop the call.
    return JsonText{j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

std::optional<engine::Color> Marshal<engine::Color>::From(const ScriptValue& v, std::string& error) {
    const ScriptObject* obj = v.AsObject();
    if (obj) {
        ScriptValue r = obj->Get("r"), g = obj->Get("g"), b = obj->Get("b"), a = obj->Get("a");
        // Alpha alone may be left out: {r: 1, g: 0, b: 0} gives an alpha of 1. An alpha that is
        // present but not a number refuses the colour.
        if (r.IsNumber() && g.IsNumber() && b.IsNumber() && (a.IsUndefined() || a.IsNumber()))
            return engine::Color{r.ToFloat(), g.ToFloat(), b.ToFloat(), a.IsUndefined() ? 1.0f : a.ToFloat()};
    }
    error = "expected a colour {r, g, b, a}";
    return std::nullopt;
}

std::optional<ScriptObject> Marshal<ScriptObject>::From(const ScriptValue& v, std::string& error) {
    // Null and undefined succeed with an empty handle, so callers must tell that apart from
    // nullopt, which means a wrong type.
    if (v.IsNullish()) return ScriptObject();
    if (!v.IsObject()) {
        error = "expected an object";
        return std::nullopt;
    }
    return *v.AsObject();
}

std::optional<JsonText> Marshal<JsonText>::From(const ScriptValue& v, std::string& error) {
    // Existing JSON text passes through, an object is serialised, and a plain string is taken to
    // be JSON text already, without being parsed here.
    if (const JsonText* json = v.AsJson()) return *json;
    if (v.IsObject()) {
        if (std::optional<std::string> text = v.AsObject()->ToJson()) return JsonText{*text};
        error = "the object cannot be written as JSON";
        return std::nullopt;
    }
    if (v.IsString()) return JsonText{*v.AsString()};
    error = "expected an object or JSON text";
    return std::nullopt;
}

void ReportCallbackResult(const std::string& error) {
    platform::engine::EngineLog::Exception("script callback returned a value of the wrong type: " + error);
}

}  // namespace platform::js
