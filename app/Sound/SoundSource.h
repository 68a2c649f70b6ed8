// A scene object's audio source: the player's music, ambience, one-shot and loop sources each live
// on an object of their own, kept across scene changes. The source stops when its object goes.
#pragma once

#include <memory>

#include "platform/audio/AudioDevice.h"
#include "platform/engine/Component.h"

namespace app {

class SoundSource : public platform::engine::Component {
public:
    explicit SoundSource(std::unique_ptr<platform::audio::AudioSource> source = nullptr) : Source_(std::move(source)) {}
    // A copy of a template holds no sound of its own.
    SoundSource(const SoundSource& other) : Component(other) {}

    // Null only on a copy.
    platform::audio::AudioSource* Source() const { return Source_.get(); }

protected:
    void OnDestroy() override {
        if (Source_) Source_->Stop();
        Source_.reset();
    }

private:
    std::unique_ptr<platform::audio::AudioSource> Source_;
};

}  // namespace app
