/*
 * Plays effects and tracks through scene objects that each own one audio source. An effect id
 * passes from an installed backend, if there is one, or else through the gate, the play-time
 * record and the clip cache to a shared one-shot source or a loop source of its own. Music and
 * ambience skip the gate and the cache, and each new track gets a fresh source. All state is
 * static, and the engine is found through the listener object, so Init must run before anything
 * can sound.
 */
#include "app/Sound/Sound.h"

#include <filesystem>

#include "app/Debug/Dbg.h"
#include "app/Game/SoundDeploy.h"
#include "app/Game/XGameSetting.h"
#include "app/Sound/SoundListenter.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace app {

using platform::audio::AudioClip;
using platform::audio::AudioSource;

namespace {

platform::audio::NullAudioDevice& SilentDevice() {
    static platform::audio::NullAudioDevice device;
    return device;
}

// Returns a reference to the pointer so that SetDevice can assign through it. The pointer is never
// null, because it starts at the silent device and SetDevice swaps null for that device, so
// Device() dereferences it unchecked.
platform::audio::AudioDevice*& InstalledDevice() {
    static platform::audio::AudioDevice* device = &SilentDevice();
    return device;
}

SoundBackend*& InstalledBackend() {
    static SoundBackend* backend = nullptr;
    return backend;
}

// The engine the listener lives in: the one Init bound, while it lasts.
platform::engine::Engine* BoundEngine() {
    const platform::engine::SceneObject* listener = SoundListenter::Listener.Get();
    return listener != nullptr ? &listener->GetEngine() : nullptr;
}

float Now(const platform::engine::Engine& engine) { return static_cast<float>(engine.Clock().ElapsedTime()); }

// Null both when the ref is empty and when the component holds no source, so callers need a single
// check.
AudioSource* SourceOf(const platform::engine::Ref<SoundSource>& ref) {
    const SoundSource* source = ref.Get();
    return source != nullptr ? source->Source() : nullptr;
}

// Loose files below the content root until asset packages hold clips.
std::string ClipFile(const std::string& path) {
    namespace fs = std::filesystem;
    // The path must be relative, since joining an absolute path would replace the content root.
    const fs::path file = fs::path(platform::engine::AppFolders::ContentRoot()) / path;
    // Anything after a dot in the file name counts as an extension: "hit.v2" is returned as it is
    // and never tried as "hit.v2.wav".
    if (file.has_extension()) return file.string();
    std::error_code ec;
    // The order decides when both files exist: "bgm/main" gives "bgm/main.wav" before
    // "bgm/main.ogg". The error_code overload keeps a failed file check from throwing, so it just
    // counts as no match.
    for (const char* extension : {".wav", ".ogg"}) {
        fs::path candidate = file;
        candidate += extension;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return file.string();
}

}  // namespace

void Sound::Init(platform::engine::Engine& engine) {
    SoundListenter::Init(engine);
    Init_ = true;
}

platform::audio::AudioDevice& Sound::Device() { return *InstalledDevice(); }

// Cached clips were decoded by the old device, so they are dropped when the device really changes;
// installing the same one again keeps them. Sources made earlier are not rebuilt here.
platform::audio::AudioDevice* Sound::SetDevice(platform::audio::AudioDevice* device) {
    platform::audio::AudioDevice* previous = InstalledDevice();
    InstalledDevice() = device != nullptr ? device : &SilentDevice();
    if (InstalledDevice() != previous) CachePool.clear();
    return previous;
}

SoundBackend* Sound::SetBackend(SoundBackend* backend) { return std::exchange(InstalledBackend(), backend); }

// Only asks and records nothing; AcceptEffect stores the play time.
bool Sound::CheckCanPlay(int32_t soundId) {
    if (GlobalAudioVolume_ <= 0) return false;
    const platform::engine::Engine* engine = BoundEngine();
    if (engine == nullptr) return false;
    const std::shared_ptr<const SoundDeploy> row = SoundDeploy::GetDeploy(soundId);
    if (!row || row->resource.empty()) return false;
    const auto last = PrevPlayTime.find(soundId);
    if (last == PrevPlayTime.end()) return true;
    // With a cd of 0.5 and a last play at 10.0, a call at 10.3 is refused and one at 10.5 passes.
    // A cd of 0 lets an id repeat within the same frame.
    return !(Now(*engine) - last->second < row->cd);
}

// The cache is searched whatever `cache` says, so a track can reuse an effect's clip, but its own
// clip is not added. Failures are not remembered, and the next call tries the file again.
std::shared_ptr<AudioClip> Sound::LoadSoundResourceImpl(const std::string& path, bool cache) {
    if (const auto found = CachePool.find(path); found != CachePool.end()) return found->second;
    std::string error;
    std::shared_ptr<AudioClip> clip = Device().LoadClip(ClipFile(path), error);
    if (!clip) {
        Dbg::LogError("加载声音失败:{0}", path);
        return nullptr;
    }
    if (cache) CachePool.emplace(path, clip);
    return clip;
}

// The new component takes ownership of the device's source, and the object is kept alive so that a
// scene change does not cut the sound.
SoundSource* Sound::MakeSource(const std::string& name) {
    platform::engine::Engine* engine = BoundEngine();
    if (engine == nullptr) return nullptr;
    platform::engine::SceneObject& object = engine->CreateObject(name);
    object.SetKeptAlive(true);
    return &object.AddComponent<SoundSource>(Device().CreateSource());
}

// Accepts an empty ref. Clearing the ref at the end makes the source count as gone at once,
// although its object lasts until the end of the frame.
void Sound::DestroySource(platform::engine::Ref<SoundSource>& source) {
    if (SoundSource* s = source.Get()) {
        // At once: the object itself goes only at the end of the frame.
        if (AudioSource* audio = s->Source()) {
            audio->Stop();
            audio->SetClip(nullptr);
        }
        s->GetEngine().Destroy(&s->Object());
    }
    source = {};
}

SoundSource* Sound::OneShotSource() { return OneShot_.Get(); }

SoundSource* Sound::LoopSource(int32_t soundId) {
    const auto found = LoopSources_.find(soundId);
    return found != LoopSources_.end() ? found->second.Get() : nullptr;
}

// The shared steps of a one-shot and a loop: the gate, the play time (taken also when the clip
// then fails) and the cached clip. Null when nothing is to play.
std::shared_ptr<AudioClip> Sound::AcceptEffect(int32_t soundId, float& volume) {
    if (!CheckCanPlay(soundId)) return nullptr;
    const std::shared_ptr<const SoundDeploy> row = SoundDeploy::GetDeploy(soundId);
    // CheckCanPlay has just proved that the engine and the row exist, hence no checks here.
    // Storing the time before the load means that a missing file is tried and logged only once per
    // cool-down.
    PrevPlayTime[soundId] = Now(*BoundEngine());
    std::shared_ptr<AudioClip> clip = LoadSoundResourceImpl(row->resource, true);
    if (!clip) Dbg::LogError("The AudioClip[resource={0}] is null.", row->resource);
    volume = row->volume;
    return clip;
}

void Sound::PlayAudio(int32_t soundId) {
    // A backend receives every call, including those the gate would refuse, and no play time is
    // stored.
    if (SoundBackend* backend = InstalledBackend()) return backend->PlayAudio(soundId);
    float volume = 0;
    const std::shared_ptr<AudioClip> clip = AcceptEffect(soundId, volume);
    if (!clip) return;
    if (!OneShot_) OneShot_ = platform::engine::RefTo(MakeSource("SoundOneShot"));
    if (AudioSource* source = SourceOf(OneShot_)) source->PlayOneShot(clip, GlobalAudioVolume_ * volume);
}

void Sound::PlayLoop(int32_t soundId) {
    if (SoundBackend* backend = InstalledBackend()) return backend->PlayLoop(soundId);
    float volume = 0;
    const std::shared_ptr<AudioClip> clip = AcceptEffect(soundId, volume);
    if (!clip) return;
    // A refused call has returned by now, so a repeat within the cool-down leaves the running loop
    // untouched. An accepted repeat stops and reuses the id's source, which keeps it to one loop
    // per id.
    platform::engine::Ref<SoundSource>& loop = LoopSources_[soundId];
    if (AudioSource* running = SourceOf(loop)) running->Stop();
    else loop = platform::engine::RefTo(MakeSource("SoundLoop_" + std::to_string(soundId)));
    AudioSource* source = SourceOf(loop);
    if (source == nullptr) return;
    source->SetLoop(true);
    source->SetClip(clip);
    // Taken now: a later change of the effect volume leaves a running loop as it is.
    source->SetVolume(volume * GlobalAudioVolume_);
    source->Play();
}

void Sound::StopLoop(int32_t soundId) {
    if (SoundBackend* backend = InstalledBackend()) return backend->StopLoop(soundId);
    const auto found = LoopSources_.find(soundId);
    if (found == LoopSources_.end()) return;
    // Must come before the erase, because it works on the ref inside the map entry.
    DestroySource(found->second);
    // The play time stays: a new loop of the id waits out its cool-down.
    LoopSources_.erase(found);
}

// The record keeps the track's own factor apart from the global one: 0.5 global and 0.8 here play
// at 0.4, and raising the global volume to 1 later gives 0.8.
void Sound::PlayTrack(MusicAudioSource& record, const char* name, std::shared_ptr<AudioClip> clip, bool loop,
                      float volume) {
    DestroySource(record.AudioSource);
    record.AudioSource = platform::engine::RefTo(MakeSource(name));
    if (AudioSource* source = SourceOf(record.AudioSource)) {
        source->SetVolume(GlobalMusicVolume_ * volume);
        source->SetClip(std::move(clip));
        source->SetLoop(loop);
        source->Play();
    }
    record.Volume = volume;
}

void Sound::PlayMusic(int32_t id, bool loop, const std::string&) {
    const std::shared_ptr<const SoundDeploy> row = SoundDeploy::GetDeploy(id);
    if (!row) return;
    PlayMusic(row->resource, "", loop, row->volume);
}

void Sound::PlayMusic(const std::string& resource, const std::string&, bool loop, float volume) {
    if (BoundEngine() == nullptr) return;
    // Loaded before PlayTrack touches the old source, so a clip that fails to load leaves the
    // current track playing.
    std::shared_ptr<AudioClip> clip = LoadSoundResourceImpl(resource, false);
    if (!clip) return;
    if (!Music) Music = MusicAudioSource{};
    // The pause flag is left as it is: a new track plays, but OpenSound will not resume it.
    PlayTrack(*Music, "SoundBgm", std::move(clip), loop, volume);
}

void Sound::StopMusic() {
    if (Music && Music->AudioSource) DestroySource(Music->AudioSource);
}

// The flag changes only while a source exists; after StopMusic a call has no effect.
void Sound::PauseMusic(bool b) {
    if (!Music) return;
    AudioSource* source = SourceOf(Music->AudioSource);
    if (source == nullptr) return;
    if (b) source->Pause();
    else source->UnPause();
    Music->InPause = b;
}

void Sound::PlayEnvironmentMusic(int32_t id, bool loop, float) {
    if (BoundEngine() == nullptr) return;
    const std::shared_ptr<const SoundDeploy> row = SoundDeploy::GetDeploy(id);
    if (!row) return;
    std::shared_ptr<AudioClip> clip = LoadSoundResourceImpl(row->resource, false);
    if (!clip) return;
    if (!Environment) Environment = MusicAudioSource{};
    PlayTrack(*Environment, "SoundEnvironment", std::move(clip), loop, row->volume);
}

void Sound::StopEnvironmentMusic() {
    if (Environment && Environment->AudioSource) DestroySource(Environment->AudioSource);
}

void Sound::SetGlobalMusicVolume(float value) {
    GlobalMusicVolume_ = value;
    for (const std::optional<MusicAudioSource>* record : {&Music, &Environment})
        if (*record)
            if (AudioSource* source = SourceOf((*record)->AudioSource)) source->SetVolume(value * (*record)->Volume);
}

// A volume of 0 makes CheckCanPlay refuse new effects. InPause is left alone so that OpenSound can
// tell this pause from the user's.
void Sound::CloseSound() {
    GlobalAudioVolume_ = 0;
    for (const std::optional<MusicAudioSource>* record : {&Music, &Environment})
        if (*record)
            if (AudioSource* source = SourceOf((*record)->AudioSource)) source->Pause();
    Dbg::Log("CloseSound ad");
}

void Sound::OpenSound() {
    // Read from the setting, so a value given to SetGlobalAudioVolume earlier is not restored.
    GlobalAudioVolume_ = XGameSetting::AudioVolume();
    for (const std::optional<MusicAudioSource>* record : {&Music, &Environment})
        if (*record && !(*record)->InPause)
            if (AudioSource* source = SourceOf((*record)->AudioSource)) source->UnPause();
    Dbg::Log("OpenSound ad， GlobalAudioVolume：{0} globalMusic:{1}", GlobalAudioVolume_, GlobalMusicVolume_);
}

void Sound::ClearAll() {
    // The objects are destroyed before the map is cleared, since dropping a ref does not end its
    // object.
    for (auto& [id, loop] : LoopSources_) DestroySource(loop);
    LoopSources_.clear();
    PrevPlayTime.clear();
    CachePool.clear();
}

}  // namespace app
