// A sound backend that plays nothing and keeps every call with its arguments, in order: what a
// headless battle would have sounded, for tests and the debug overlay.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Sound/SoundBackend.h"

namespace app {

struct SoundCall {
    enum class Kind : uint8_t { PlayAudio, PlayLoop, StopLoop };
    Kind Op = Kind::PlayAudio;
    int32_t SoundId = 0;
    friend bool operator==(const SoundCall&, const SoundCall&) = default;
};

class RecordingSoundBackend : public SoundBackend {
public:
    void PlayAudio(int32_t soundId) override { Calls_.push_back({SoundCall::Kind::PlayAudio, soundId}); }
    void PlayLoop(int32_t soundId) override { Calls_.push_back({SoundCall::Kind::PlayLoop, soundId}); }
    void StopLoop(int32_t soundId) override { Calls_.push_back({SoundCall::Kind::StopLoop, soundId}); }

    const std::vector<SoundCall>& Calls() const { return Calls_; }
    void Clear() { Calls_.clear(); }

private:
    std::vector<SoundCall> Calls_;
};

}  // namespace app
