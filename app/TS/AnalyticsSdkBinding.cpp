// AnalyticsSdk for the scripts; a parameter text that is not a JSON object fails the call with
// the reader's error.
#include "app/Business/AnalyticsSdk.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::NativeCall;
using platform::js::ScriptValue;

ClassBinding AnalyticsSdkBinding() {
    ClassBinding b("AnalyticsSdk");
    b.Function("Init", &AnalyticsSdk::Init)
        .Function("TestLog", &AnalyticsSdk::TestLog)
        .Function("LogEvent", 2, [](NativeCall& call) -> ScriptValue {
            const std::string* name = call.Arg(0).AsString();
            const std::string* params = call.Arg(1).AsString();
            if (!name || !params) return call.Fail("AnalyticsSdk.LogEvent: expected (eventName, jsonParams) as strings");
            if (std::optional<std::string> error = AnalyticsSdk::LogEvent(*name, *params))
                return call.Fail("AnalyticsSdk.LogEvent: " + *error);
            return {};
        });
    return b;
}

}  // namespace app
