// NetClient and NetClientInstance for the scripts. NetClientInstance.New() makes an object with
// the same operations over a connection of its own; it lives while the script holds it or its
// join is pending. Handlers get (typeFlag, data): "object" with the JSON text of a map or list,
// "value" with the value itself.
#include <cmath>
#include <limits>
#include <memory>

#include "app/Net/NetClient.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::CallOutcome;
using platform::js::ClassBinding;
using platform::js::NativeCall;
using platform::js::ScriptObject;
using platform::js::ScriptValue;

namespace {

// 7 crosses as a 32-bit integer, 3000000000 and 0.5 as doubles. Null, and a map or list that was
// not turned into text beforehand, crosses as null.
ScriptValue ToScript(const nlohmann::json& v) {
    if (v.is_string()) return ScriptValue(v.get<std::string>());
    if (v.is_boolean()) return ScriptValue(v.get<bool>());
    if (v.is_number_integer()) {
        // Unsigned values are capped at INT64_MAX before the cast, since a larger one would turn
        // negative: 18446744073709551615 would become -1.
        const int64_t i = v.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX))
                                                 : v.get<int64_t>();
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
            return ScriptValue(static_cast<int32_t>(i));
        // A double holds integers exactly up to 2^53; larger ones may be rounded.
        return ScriptValue(static_cast<double>(i));
    }
    if (v.is_number()) return ScriptValue(v.get<double>());
    return ScriptValue::Null();
}

// The closure holds its own copy of the function reference and hands the script's error text back
// to the connection; nullopt means there is nothing to report. What the script function returns is
// ignored.
NetClientInstance::MessageHandler Handler(const ScriptObject& fn) {
    return [fn](const std::string& typeFlag, const nlohmann::json& data) -> std::optional<std::string> {
        const ScriptValue args[] = {ScriptValue(typeFlag), ToScript(data)};
        CallOutcome outcome;
        fn.TryCall(args, outcome);
        // Once the function is no longer alive, a failed call is passed over instead of reported.
        if (!outcome.Ok && fn.IsAlive()) return outcome.Error;
        return std::nullopt;
    };
}

// The end function is optional: anything that cannot be called, undefined included, gives an empty
// one and no error.
NetClientInstance::EndFunc End(const ScriptValue& v) {
    if (!v.IsCallable()) return {};
    return [fn = *v.AsObject()](int32_t code, const std::string& text) {
        const ScriptValue args[] = {ScriptValue(code), ScriptValue(text)};
        fn.Call(args, "NetClient endFunc");
    };
}

// When this returns null it has already marked the call as failed, so callers just return. Index 0
// is reported as argument 1.
const std::string* Text(NativeCall& call, size_t index, const std::string& where) {
    const std::string* text = call.Arg(index).AsString();
    if (!text) call.Fail(where + ": argument " + std::to_string(index + 1) + ": expected a string");
    return text;
}

// The same four operations over whichever connection `get` names.
ClassBinding Operations(std::string name, std::function<NetClientInstance&()> get) {
    // The connection is looked up through get at each operation, not here. The functions keep
    // copies of get, so whatever it captures lives as long as they do.
    ClassBinding b(name);
    b.Function("Connect", 4,
               [get, name](NativeCall& call) -> ScriptValue {
                   // Each argument is read only if the one before it was a string, so one failure
                   // is reported, for the first bad argument, and a non-null options proves all
                   // three.
                   const std::string *endpoint = Text(call, 0, name + ".Connect"), *room = nullptr, *options = nullptr;
                   if (endpoint) room = Text(call, 1, name + ".Connect");
                   if (room) options = Text(call, 2, name + ".Connect");
                   if (!options) return {};
                   get().Connect(*endpoint, *room, *options, End(call.Arg(3)));
                   return {};
               })
        .Function("OnMessage", 2,
                  [get, name](NativeCall& call) -> ScriptValue {
                      const std::string* type = Text(call, 0, name + ".OnMessage");
                      if (!type) return {};
                      if (!call.Arg(1).IsCallable()) return call.Fail(name + ".OnMessage: argument 2: expected a function");
                      // The connection may refuse a handler; its reason becomes the call's
                      // failure.
                      if (auto error = get().OnMessage(*type, Handler(*call.Arg(1).AsObject())))
                          return call.Fail(name + ".OnMessage: " + *error);
                      return {};
                  })
        .Function("RpcCall", 3,
                  [get, name](NativeCall& call) -> ScriptValue {
                      const std::string* type = Text(call, 0, name + ".RpcCall");
                      const std::string* params = type ? Text(call, 1, name + ".RpcCall") : nullptr;
                      if (!params) return {};
                      if (!call.Arg(2).IsCallable()) return call.Fail(name + ".RpcCall: argument 3: expected a function");
                      get().RpcCall(*type, *params, Handler(*call.Arg(2).AsObject()));
                      return {};
                  })
        .Function("IsConnectOpen", 0, [get](NativeCall&) { return ScriptValue(get().IsConnectOpen()); });
    return b;
}

}  // namespace

ClassBinding NetClientBinding() {
    return Operations("NetClient", [] () -> NetClientInstance& { return NetClient::Shared(); });
}

ClassBinding NetClientInstanceBinding(platform::js::JsEnvironment& env) {
    ClassBinding b("NetClientInstance");
    b.Function("New", 0, [&env](NativeCall& call) -> ScriptValue {
        // The getter passed to Operations captures this pointer, so the new object's functions
        // keep the connection alive without another owner. env is held by reference and must
        // outlive this binding.
        auto instance = std::make_shared<NetClientInstance>();
        std::optional<ScriptObject> object =
            env.NewObject(Operations("NetClientInstance", [instance]() -> NetClientInstance& { return *instance; }));
        if (!object) return call.Fail("NetClientInstance.New: the object could not be made");
        return ScriptValue(*object);
    });
    return b;
}

}  // namespace app
