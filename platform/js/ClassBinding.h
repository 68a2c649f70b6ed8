// The table through which scripts reach one host class by name: its static operations and fields
// become the functions and properties of one global object named after the class. The class
// itself never sees the binding; its table is written next to the scripts' host.
#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/js/NativeCall.h"
#include "platform/js/ScriptMarshal.h"

namespace platform::js {

class ClassBinding {
public:
    struct FunctionEntry {
        std::string Name;
        unsigned Arity = 0;
        NativeFunction Fn;
    };
    // A property read and written through host functions; without Set it is read-only, and a
    // script assigning it fails with an error.
    struct PropertyEntry {
        std::string Name;
        NativeFunction Get;
        NativeFunction Set;
    };

    explicit ClassBinding(std::string name) : Name_(std::move(name)) {}

    // A host function working on the raw arguments (overloads by argument kind, optional tails).
    ClassBinding& Function(std::string name, unsigned arity, NativeFunction fn) {
        Functions_.push_back({std::move(name), arity, std::move(fn)});
        return *this;
    }

    // A host function with typed parameters; every argument is marshalled, and a wrong kind
    // fails the call with "<Class>.<name>: argument N: <reason>".
    template <typename R, typename... A>
    ClassBinding& Function(std::string name, R (*fn)(A...)) {
        std::string where = Name_ + "." + name;
        return Function(std::move(name), sizeof...(A), [fn, where](NativeCall& call) -> ScriptValue {
            return Invoke(where, fn, call, std::index_sequence_for<A...>{});
        });
    }

    ClassBinding& Property(std::string name, NativeFunction get, NativeFunction set = {}) {
        Properties_.push_back({std::move(name), std::move(get), std::move(set)});
        return *this;
    }

    // A static field, read and written by the scripts.
    template <typename T>
    ClassBinding& Field(std::string name, T& field) {
        std::string where = Name_ + "." + name;
        return Property(
            std::move(name), [&field](NativeCall&) -> ScriptValue { return Marshal<T>::To(field); },
            [&field, where](NativeCall& call) -> ScriptValue {
                std::string error;
                std::optional<T> value = Marshal<T>::From(call.Arg(0), error);
                if (!value) return call.Fail(where + ": " + error);
                field = std::move(*value);
                return {};
            });
    }

    template <typename T>
    ClassBinding& ReadOnlyField(std::string name, const T& field) {
        return Property(std::move(name), [&field](NativeCall&) -> ScriptValue { return Marshal<T>::To(field); });
    }

    ClassBinding& Constant(std::string name, ScriptValue value) {
        return Property(std::move(name), [value = std::move(value)](NativeCall&) { return value; });
    }

    const std::string& Name() const { return Name_; }
    const std::vector<FunctionEntry>& Functions() const { return Functions_; }
    const std::vector<PropertyEntry>& Properties() const { return Properties_; }

private:
    template <typename R, typename... A, size_t... I>
    static ScriptValue Invoke(const std::string& where, R (*fn)(A...), NativeCall& call, std::index_sequence<I...>) {
        std::string error;
        size_t failedAt = 0;
        std::tuple<std::optional<MarshalType<A>>...> args;
        bool ok = (ReadArg<MarshalType<A>>(call.Arg(I), std::get<I>(args), error, failedAt, I) && ...);
        if (!ok) return call.Fail(where + ": argument " + std::to_string(failedAt + 1) + ": " + error);
        if constexpr (std::is_void_v<R>) {
            fn(*std::get<I>(args)...);
            return {};
        } else {
            return Marshal<MarshalType<R>>::To(fn(*std::get<I>(args)...));
        }
    }

    template <typename T>
    static bool ReadArg(const ScriptValue& v, std::optional<T>& out, std::string& error, size_t& failedAt, size_t index) {
        out = Marshal<T>::From(v, error);
        if (!out) failedAt = index;
        return out.has_value();
    }

    std::string Name_;
    std::vector<FunctionEntry> Functions_;
    std::vector<PropertyEntry> Properties_;
};

}  // namespace platform::js
