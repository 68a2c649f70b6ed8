// XGameSetting for the scripts: the settings as properties (the volumes through their checks),
// the resolution steps as EnumResolution, and the resolution change on the running engine.
#include "app/Game/XGameSetting.h"
#include "app/TS/ScriptBindings.h"
#include "platform/engine/Engine.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::Marshal;
using platform::js::NativeCall;
using platform::js::ScriptValue;

namespace {

// The setter is a template argument, so one body serves both volumes. Only the conversion to float
// is checked here; any limit on the value is left to Set, which is not called when the conversion
// fails.
template <void (*Set)(float)>
ScriptValue SetVolume(NativeCall& call, const char* where) {
    std::string error;
    std::optional<float> value = Marshal<float>::From(call.Arg(0), error);
    // The property name goes in front of the conversion error, giving a message such as
    // "XGameSetting.AudioVolume: " followed by the reason.
    if (!value) return call.Fail(std::string(where) + ": " + error);
    Set(*value);
    return {};
}

// Any number is a resolution step; one without a name reads as the middle one, as the class does.
std::optional<EnumResolution> ResolutionArg(NativeCall& call, const char* where) {
    std::string error;
    std::optional<int32_t> value = Marshal<int32_t>::From(call.Arg(0), error);
    if (!value) {
        // The failure is reported on the call here, so a caller that gets nullopt has only to
        // return an empty value and must not report it again.
        call.Fail(std::string(where) + ": argument 1: " + error);
        return std::nullopt;
    }
    return static_cast<EnumResolution>(*value);
}

}  // namespace

// The lambdas that need the engine capture it by reference, so it must outlive the binding and
// every script call made through it.
ClassBinding XGameSettingBinding(platform::engine::Engine& engine) {
    ClassBinding b("XGameSetting");
    // These settings are bound straight to their variables, whereas the two volumes go through a
    // getter and a setter function.
    b.Field("FreeMoveJoystick", XGameSetting::FreeMoveJoystick)
        .Field("ShowJoystick", XGameSetting::ShowJoystick)
        .Field("CameraShake", XGameSetting::CameraShake)
        .Field("ControllerShake", XGameSetting::ControllerShake)
        .Field("ShowDamageNumber", XGameSetting::ShowDamageNumber)
        .Field("VFXAlpha", XGameSetting::VFXAlpha)
        .Property(
            "AudioVolume", [](NativeCall&) { return ScriptValue(XGameSetting::AudioVolume()); },
            [](NativeCall& call) { return SetVolume<&XGameSetting::SetAudioVolume>(call, "XGameSetting.AudioVolume"); })
        .Property(
            "MusicVolume", [](NativeCall&) { return ScriptValue(XGameSetting::MusicVolume()); },
            [](NativeCall& call) { return SetVolume<&XGameSetting::SetMusicVolume>(call, "XGameSetting.MusicVolume"); })
        .Function("GetXResolution", 1,
                  [](NativeCall& call) -> ScriptValue {
                      // An empty result means ResolutionArg has already failed the call, so the
                      // empty ScriptValue is no resolution answer.
                      std::optional<EnumResolution> r = ResolutionArg(call, "XGameSetting.GetXResolution");
                      return r ? ScriptValue(XGameSetting::GetXResolution(*r)) : ScriptValue();
                  })
        .Function("RefreshGameResolutions", 1,
                  [&engine](NativeCall& call) -> ScriptValue {
                      std::optional<EnumResolution> r = ResolutionArg(call, "XGameSetting.RefreshGameResolutions");
                      // With an unreadable argument the engine is left untouched.
                      if (r) XGameSetting::RefreshGameResolutions(engine, *r);
                      return {};
                  })
        .Function("GetSystemLanguage", 0,
                  [&engine](NativeCall&) { return ScriptValue(XGameSetting::GetSystemLanguage(engine)); });
    return b;
}

// The steps are listed by hand, not taken from EnumMembers as in UIEventToCSharpBinding, so a new
// step stays unknown to the scripts until it is added to this list.
ClassBinding EnumResolutionBinding() {
    ClassBinding b("EnumResolution");
    for (EnumResolution r : {EnumResolution::Low, EnumResolution::Mid, EnumResolution::High})
        b.Constant(std::string(EnumName(r)), static_cast<int32_t>(r));
    return b;
}

}  // namespace app
