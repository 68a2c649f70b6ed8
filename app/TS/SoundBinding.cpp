// Sound, SoundListenter and PcController for the scripts: music, ambience and effects by "Sound"
// row, the two volume factors, the advert mute, the listener's reverb zone, and the desktop
// controller's creation, rumble and pad family.
#include "app/Controller/PcController.h"
#include "app/Sound/Sound.h"
#include "app/Sound/SoundListenter.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::Marshal;
using platform::js::NativeCall;
using platform::js::ScriptValue;

namespace {

// Converts one argument and reports a failure under its one-based position: index 0 that does not
// convert gives "Sound.PlayMusic: argument 1: " and the reason. An empty result means Fail has
// already been called, so callers only skip their work.
template <typename T>
std::optional<T> ArgAt(NativeCall& call, size_t index, const char* where) {
    std::string error;
    std::optional<T> value = Marshal<T>::From(call.Arg(index), error);
    if (!value) call.Fail(std::string(where) + ": argument " + std::to_string(index + 1) + ": " + error);
    return value;
}

// PlayMusic (id, loop, tag) or PlayMusic (resource, name, loop, volume), told apart by the first
// argument's kind.
ScriptValue PlayMusic(NativeCall& call) {
    const char* where = "Sound.PlayMusic";
    // Only a text in the first place chooses the resource form; any other value, a missing one
    // included, goes on to the id form and is reported there if it does not convert.
    if (call.Arg(0).IsString()) {
        auto resource = ArgAt<std::string>(call, 0, where);
        // A null or missing name becomes an empty text, while loop and volume have no default here
        // and must convert. All four are read before the test, so nothing plays unless each one
        // converted.
        auto name = call.Arg(1).IsNullish() ? std::optional<std::string>("") : ArgAt<std::string>(call, 1, where);
        auto loop = ArgAt<bool>(call, 2, where);
        auto volume = ArgAt<float>(call, 3, where);
        if (resource && name && loop && volume) Sound::PlayMusic(*resource, *name, *loop, *volume);
        return {};
    }
    auto id = ArgAt<int32_t>(call, 0, where);
    auto loop = ArgAt<bool>(call, 1, where);
    if (id && loop) Sound::PlayMusic(*id, *loop, "");
    return {};
}

// Shared setter of the two volume properties: the assigned value arrives as argument 0 and goes to
// set without a range check here. When it does not convert, set is not called and the factor stays
// as it was.
ScriptValue SetFactor(NativeCall& call, void (*set)(float), const char* where) {
    if (auto value = ArgAt<float>(call, 0, where)) set(*value);
    return {};
}

}  // namespace

ClassBinding SoundBinding(platform::engine::Engine& engine) {
    ClassBinding b("Sound");
    b.Function("Init", 0,
               [&engine](NativeCall&) -> ScriptValue {
                   // The script passes no argument; the engine comes from the capture, which is a
                   // reference, so the engine has to outlive the installed table.
                   Sound::Init(engine);
                   return {};
               })
        .Function("PlayAudio", &Sound::PlayAudio)
        .Function("PlayLoop", &Sound::PlayLoop)
        .Function("StopLoop", &Sound::StopLoop)
        .Function("PlayMusic", 4, PlayMusic)
        .Function("StopMusic", &Sound::StopMusic)
        .Function("PauseMusic", &Sound::PauseMusic)
        .Function("PlayEnvironmentMusic", 3,
                  [](NativeCall& call) -> ScriptValue {
                      // Both arguments are converted before the test, so loop is checked even when
                      // id has failed; with either one empty nothing plays.
                      auto id = ArgAt<int32_t>(call, 0, "Sound.PlayEnvironmentMusic");
                      auto loop = ArgAt<bool>(call, 1, "Sound.PlayEnvironmentMusic");
                      if (id && loop) Sound::PlayEnvironmentMusic(*id, *loop, 0);
                      return {};
                  })
        .Function("StopEnvironmentMusic", &Sound::StopEnvironmentMusic)
        .Function("CloseSound", &Sound::CloseSound)
        .Function("OpenSound", &Sound::OpenSound)
        .Function("ClearAll", &Sound::ClearAll)
        .Property(
            "GlobalMusicVolume", [](NativeCall&) { return ScriptValue(Sound::GlobalMusicVolume()); },
            [](NativeCall& call) { return SetFactor(call, &Sound::SetGlobalMusicVolume, "Sound.GlobalMusicVolume"); })
        .Property(
            "GlobalAudioVolume", [](NativeCall&) { return ScriptValue(Sound::GlobalAudioVolume()); },
            [](NativeCall& call) { return SetFactor(call, &Sound::SetGlobalAudioVolume, "Sound.GlobalAudioVolume"); });
    return b;
}

ClassBinding SoundListenterBinding(platform::engine::Engine& engine) {
    ClassBinding b("SoundListenter");
    b.Function("Init", 0,
               [&engine](NativeCall&) -> ScriptValue {
                   SoundListenter::Init(engine);
                   return {};
               })
        .Function("EnabledReverbZone", &SoundListenter::EnabledReverbZone)
        .Function("ChangeReverbZoneType", &SoundListenter::ChangeReverbZoneType);
    return b;
}

ClassBinding PcControllerBinding() {
    ClassBinding b("PcController");
    b.Function("Init", &PcController::Init)
        .Function("Vibrate", &PcController::Vibrate)
        .Function("GetControllerType", 0, [](NativeCall&) -> ScriptValue {
            // The cast hands the scripts the enum's underlying value, so renumbering its members
            // changes what the scripts receive.
            return ScriptValue(static_cast<int32_t>(PcController::GetControllerType()));
        });
    return b;
}

}  // namespace app
