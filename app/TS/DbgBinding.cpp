// Dbg for the scripts: the logging facade and its two flags.
#include "app/Debug/Dbg.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::Marshal;
using platform::js::NativeCall;
using platform::js::ScriptValue;

namespace {

// A thrown script error reads as its message followed by its stack.
std::string ExceptionText(const ScriptValue& ex) {
    std::string text = ex.ToText();
    if (const platform::js::ScriptObject* obj = ex.AsObject()) {
        ScriptValue stack = obj->Get("stack");
        // Only a non-empty string is appended, so an object without a usable stack, like a thrown
        // plain value, gives just its own text.
        if (stack.IsString() && !stack.AsString()->empty()) text += "\n" + *stack.AsString();
    }
    return text;
}

// The log function is a template parameter, so LogColor and LogColorDebug share one conversion of
// the colour and differ only in the function called and the name shown in errors.
template <void (*Log)(const std::string&, platform::engine::Color)>
ScriptValue LogWithColor(NativeCall& call, const char* where) {
    std::string error;
    std::optional<platform::engine::Color> color = Marshal<platform::engine::Color>::From(call.Arg(1), error);
    // The colour is checked before anything is logged, so a bad one fails the call without output.
    // The message counts arguments from 1, hence "argument 2" for Arg(1).
    if (!color) return call.Fail(std::string(where) + ": argument 2: " + error);
    Log(call.Arg(0).ToText(), *color);
    return {};
}

}  // namespace

ClassBinding DbgBinding() {
    ClassBinding b("Dbg");
    b.Field("IsDebugBuild", Dbg::IsDebugBuild)
        .Field("ShowDbg", Dbg::ShowDbg)
        .Function("Log", 1,
                  [](NativeCall& call) {
                      // The view points into a temporary string that lives until the end of this
                      // statement, which covers the whole call. The same holds for the other calls
                      // below that pass a string_view.
                      Dbg::Log(std::string_view(call.Arg(0).ToText()));
                      return ScriptValue();
                  })
        .Function("LogWarning", 1,
                  [](NativeCall& call) {
                      Dbg::LogWarning(std::string_view(call.Arg(0).ToText()));
                      return ScriptValue();
                  })
        .Function("LogError", 1,
                  [](NativeCall& call) {
                      Dbg::LogError(std::string_view(call.Arg(0).ToText()));
                      return ScriptValue();
                  })
        .Function("LogException", 1,
                  [](NativeCall& call) {
                      // Message and stack are joined into one text first, so they arrive as a
                      // single log entry.
                      Dbg::LogException(std::string_view(ExceptionText(call.Arg(0))));
                      return ScriptValue();
                  })
        .Function("LogColor", 2, [](NativeCall& call) { return LogWithColor<&Dbg::LogColor<std::string>>(call, "Dbg.LogColor"); })
        .Function("LogColorDebug", 2,
                  [](NativeCall& call) { return LogWithColor<&Dbg::LogColorDebug<std::string>>(call, "Dbg.LogColorDebug"); })
        .Function("InitDebugConsole", 0,
                  [](NativeCall&) {
                      Dbg::InitDebugConsole();
                      return ScriptValue();
                  })
        .Function("LogMemoryLog", 1, [](NativeCall& call) {
            // As with the other log functions, a value of any kind is accepted, since ToText turns
            // it into text rather than failing the call.
            Dbg::LogMemoryLog(call.Arg(0).ToText());
            return ScriptValue();
        });
    return b;
}

}  // namespace app
