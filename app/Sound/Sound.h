// The process-wide sound player: background music, an ambience track, one-shot and looped effects,
// each addressed by the id of a "Sound" row, with the row's cool-down between two plays of an id.
// Sources are scene objects kept across scene changes ("SoundBgm", "SoundEnvironment",
// "SoundOneShot", "SoundLoop_<id>"), made on the engine that Init bound; before Init nothing plays.
// Clips are the files below the content root named by the rows' content paths, decoded by the
// installed audio device (the silent null device until the application installs another).
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/Sound/RecordingSoundBackend.h"
#include "app/Sound/SoundBackend.h"
#include "app/Sound/SoundSource.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/ObjectRef.h"

namespace platform::engine {
class Engine;
}

namespace app {

class Sound {
public:
    // The music's or the ambience's track: made on first use and kept.
    struct MusicAudioSource {
        platform::engine::Ref<SoundSource> AudioSource;
        // Paused by PauseMusic (not by CloseSound).
        bool InPause = false;
        // The volume factor of the current track.
        float Volume = 0;
    };

    static inline std::optional<MusicAudioSource> Music;
    static inline std::optional<MusicAudioSource> Environment;
    // Engine time (scaled) of the last accepted play per id.
    static inline std::map<int32_t, float> PrevPlayTime;
    // Clips of effects and loops by content path.
    static inline std::map<std::string, std::shared_ptr<platform::audio::AudioClip>, std::less<>> CachePool;

    // Once: binds the player to the engine its sources live in and makes the listener.
    static void Init(platform::engine::Engine& engine);

    static void PlayAudio(int32_t soundId);
    static void PlayLoop(int32_t soundId);
    static void StopLoop(int32_t soundId);
    // `tag` and `name` have no effect.
    static void PlayMusic(int32_t id, bool loop, const std::string& tag);
    static void PlayMusic(const std::string& resource, const std::string& name, bool loop, float volume);
    static void StopMusic();
    static void PauseMusic(bool b);
    // `fade` has no effect.
    static void PlayEnvironmentMusic(int32_t id, bool loop, float fade);
    static void StopEnvironmentMusic();

    // Factor for music and ambience; setting it applies to both tracks at once.
    static float GlobalMusicVolume() { return GlobalMusicVolume_; }
    static void SetGlobalMusicVolume(float value);
    // Factor for one-shots and loops; 0 or less refuses them. Applies to later plays only.
    static float GlobalAudioVolume() { return GlobalAudioVolume_; }
    static void SetGlobalAudioVolume(float value) { GlobalAudioVolume_ = value; }

    // Around an advert: mute effects and pause both tracks; restore the effect volume from the
    // user's setting and resume the tracks (music only when PauseMusic did not pause it).
    static void CloseSound();
    static void OpenSound();
    // Ends every loop, forgets the play times and empties the clip cache; the tracks and the
    // one-shot source stay.
    static void ClearAll();

    // The gate of one-shots and loops.
    static bool CheckCanPlay(int32_t soundId);
    // The clip at a content path (a path without an extension finds its ".wav" or ".ogg" file),
    // from the cache when there; "加载声音失败:" and null when it cannot be read.
    static std::shared_ptr<platform::audio::AudioClip> LoadSoundResourceImpl(const std::string& path, bool cache);
    // The loop source of an id, or null.
    static SoundSource* LoopSource(int32_t soundId);
    static SoundSource* OneShotSource();

    // The device that decodes clips and makes sources; the caller keeps it alive. Null puts the
    // silent null device back. Clips of the old device leave the cache. Returns the one before.
    static platform::audio::AudioDevice* SetDevice(platform::audio::AudioDevice* device);
    static platform::audio::AudioDevice& Device();

    // A test seam in front of the player for the battle's three calls: while installed, PlayAudio,
    // PlayLoop and StopLoop go only to it. Null (the start) plays. Returns the one before.
    static SoundBackend* SetBackend(SoundBackend* backend);

private:
    static std::shared_ptr<platform::audio::AudioClip> AcceptEffect(int32_t soundId, float& volume);
    static SoundSource* MakeSource(const std::string& name);
    static void DestroySource(platform::engine::Ref<SoundSource>& source);
    static void PlayTrack(MusicAudioSource& record, const char* name, std::shared_ptr<platform::audio::AudioClip> clip,
                          bool loop, float volume);

    static inline float GlobalMusicVolume_ = 1;
    static inline float GlobalAudioVolume_ = 1;
    static inline bool Init_ = false;
    static inline platform::engine::Ref<SoundSource> OneShot_;
    static inline std::map<int32_t, platform::engine::Ref<SoundSource>> LoopSources_;
};

}  // namespace app
