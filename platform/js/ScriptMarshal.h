// Typed crossings between host values and script values: Marshal<T>::From reads a script value
// as T (nullopt with a reason when it is of another kind), Marshal<T>::To writes one. These give
// the callback types the host stores: ScriptFunction<R(A...)> calls a script function with
// marshalled arguments and reads its result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/SceneManager.h"
#include "platform/engine/VectorTypes.h"
#include "platform/js/ScriptValue.h"

namespace platform::js {

template <typename T>
struct Marshal;

template <>
struct Marshal<ScriptValue> {
    static std::optional<ScriptValue> From(const ScriptValue& v, std::string&) { return v; }
    static ScriptValue To(const ScriptValue& v) { return v; }
};

template <>
struct Marshal<bool> {
    static std::optional<bool> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(bool v) { return v; }
};

template <>
struct Marshal<int32_t> {
    static std::optional<int32_t> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(int32_t v) { return v; }
};

template <>
struct Marshal<float> {
    static std::optional<float> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(float v) { return v; }
};

template <>
struct Marshal<double> {
    static std::optional<double> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(double v) { return v; }
};

template <>
struct Marshal<std::string> {
    static std::optional<std::string> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(const std::string& v) { return v; }
};

// A list of strings: a script array whose elements are all strings.
template <>
struct Marshal<StringList> {
    static std::optional<StringList> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(const StringList& v) { return v; }
};

// A 3D vector: an object with numeric x, y and z.
template <>
struct Marshal<engine::float3> {
    static std::optional<engine::float3> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(engine::float3 v) {
        return NumberRecord{{"x", v.x}, {"y", v.y}, {"z", v.z}};
    }
};

// A colour: an object with numeric r, g and b, and a optional (1 when left out).
template <>
struct Marshal<engine::Color> {
    static std::optional<engine::Color> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(engine::Color c) {
        return NumberRecord{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
    }
};

// A scene: {handle, name}, handle the engine's scene id (0 for none) and name its full name.
template <>
struct Marshal<engine::SceneInfo> {
    static std::optional<engine::SceneInfo> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(const engine::SceneInfo& scene);
};

// A scene load mode: 0 (single) or 1 (additive).
template <>
struct Marshal<engine::SceneLoadMode> {
    static std::optional<engine::SceneLoadMode> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(engine::SceneLoadMode mode) { return static_cast<int32_t>(mode); }
};

// An asynchronous engine operation as the scripts see it when it is handed to them: a fresh
// record {isDone, progress, sceneName}, a snapshot taken at that moment. It only goes out; the
// scripts cannot hand one back.
template <>
struct Marshal<engine::SceneOperation> {
    static ScriptValue To(const engine::SceneOperation& operation);
};

template <>
struct Marshal<ScriptObject> {
    static std::optional<ScriptObject> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(const ScriptObject& v) { return v.IsAlive() ? ScriptValue(v) : ScriptValue::Null(); }
};

template <>
struct Marshal<JsonText> {
    static std::optional<JsonText> From(const ScriptValue& v, std::string& error);
    static ScriptValue To(const JsonText& v) { return v; }
};

// An optional argument: undefined and null read as nullopt.
template <typename T>
struct Marshal<std::optional<T>> {
    static std::optional<std::optional<T>> From(const ScriptValue& v, std::string& error) {
        if (v.IsNullish()) return std::optional<T>();
        std::optional<T> inner = Marshal<T>::From(v, error);
        if (!inner) return std::nullopt;
        return inner;
    }
    static ScriptValue To(const std::optional<T>& v) { return v ? Marshal<T>::To(*v) : ScriptValue::Null(); }
};

template <typename T>
using MarshalType = std::remove_cvref_t<T>;

// A script function the host calls with typed arguments. Empty until set; setting it from null or
// undefined empties it again. A call on an empty or dead function does nothing.
template <typename Signature>
class ScriptFunction;

template <typename R, typename... A>
class ScriptFunction<R(A...)> {
public:
    using Result = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;

    ScriptFunction() = default;
    explicit ScriptFunction(ScriptObject fn) : Fn_(std::move(fn)) {}

    explicit operator bool() const { return Fn_.IsAlive() && Fn_.IsCallable(); }
    const ScriptObject& Object() const { return Fn_; }
    void Reset() { Fn_ = ScriptObject(); }

    // void: true when the function ran without throwing. Otherwise the result, nullopt when the
    // function threw or gave a value of another type (both logged).
    Result operator()(const MarshalType<A>&... args) const {
        if (!*this) return Result{};
        const ScriptValue in[] = {ScriptValue(), Marshal<MarshalType<A>>::To(args)...};
        std::optional<ScriptValue> out = Fn_.Call(std::span<const ScriptValue>(in + 1, sizeof...(A)));
        if constexpr (std::is_void_v<R>) {
            return out.has_value();
        } else {
            if (!out) return std::nullopt;
            std::string error;
            std::optional<R> typed = Marshal<R>::From(*out, error);
            if (!typed) ReportResultType(error);
            return typed;
        }
    }

    friend bool operator==(const ScriptFunction& a, const ScriptFunction& b) { return a.Fn_ == b.Fn_; }

private:
    static void ReportResultType(const std::string& error);
    ScriptObject Fn_;
};

void ReportCallbackResult(const std::string& error);

template <typename R, typename... A>
void ScriptFunction<R(A...)>::ReportResultType(const std::string& error) {
    ReportCallbackResult(error);
}

template <typename Signature>
struct Marshal<ScriptFunction<Signature>> {
    static std::optional<ScriptFunction<Signature>> From(const ScriptValue& v, std::string& error) {
        if (v.IsNullish()) return ScriptFunction<Signature>();
        if (!v.IsCallable()) {
            error = "expected a function";
            return std::nullopt;
        }
        return ScriptFunction<Signature>(*v.AsObject());
    }
    static ScriptValue To(const ScriptFunction<Signature>& f) {
        return f ? ScriptValue(f.Object()) : ScriptValue::Null();
    }
};

}  // namespace platform::js
